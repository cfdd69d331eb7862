#include "TimelineProvider.h"

#include "Dialog.h"
#include "FileOpenHandler.h"
#include "ui_MainWindow.h"

#include "Action/Conditions.h"
#include "Action/ControlAvailabilityController.h"
#include "PlayerControlPanel.h"

#include "Types/String.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <utility>

using SaveLoad = State::SaveLoad<Timeline::Object>;
using UndoRedo = State::UndoRedo<Timeline::Object>;

MainWindow::TimelineProvider::TimelineProvider(MainWindow* window)
    : Message::Details::Agent("TimelineProvider", true)
    , QObject(window)
{
    compositionObserver = new CompositionObserver(this);
    loadStateObserver = new LoadStateObserver(this);
    fileOpenHandler = new FileOpenHandler(window);
    mainWindow = window;
    isLoading = false;

    // The timeline controller takes the new timeline and gives it its composition before the add returns.
    {
        Message::View<Timeline::Object>::SetterChain chain(this, nullptr, false);
        timeline = chain.value;
    }
    state = std::make_unique<StateRecord>();
    state->target = timeline;
    Message::View<StateRecord>::doAdd(state.get(), false);

    videoObserve(timeline);
    audioObserve(timeline);

    window->ui->playerControlPanel->setComposition(timeline->composition);
    window->availabilityController->setComposition(timeline->composition);
    compositionObserver->follow(timeline->composition);
    startInformationTimer();
    fileOpenHandler->setTimeline(timeline);
}

MainWindow::TimelineProvider::~TimelineProvider()
{
    // A load still running has no one left to answer it.
    if (isLoading)
        loadStateObserver->abort();
    if (activeLoop)
        activeLoop->quit();
    if (fileOpenHandler)
        fileOpenHandler->setTimeline(nullptr);
    audioForget(timeline);
    videoForget(timeline);
    Message::View<StateRecord>::doRemove(state.get());
    if (stateIsObserved(state.get()))
        stateForget(state.get());
    state.reset();
    // The clips go before the timeline, as they go for a new project: a step recorded for their going (each clip
    // archived for it) would go with the timeline unused.
    sendSaveLoad(SaveLoad::Close);
    Message::View<Timeline::Object>::doRemove(timeline);
}

QString MainWindow::TimelineProvider::projectName() const
{
    const QString path = savePath();
    if (path.isEmpty())
        return QString();
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString MainWindow::TimelineProvider::savePath() const
{
    return state && state->savePath ? QString(*state->savePath) : QString();
}

QString MainWindow::TimelineProvider::autoSavePath() const
{
    return state && state->autoSavePath ? QString(*state->autoSavePath) : QString();
}

void MainWindow::TimelineProvider::sendSaveLoad(int operation, const QString* path)
{
    const Types::String text(path ? *path : QString());
    State::View<Timeline::Object>::publish(SaveLoad(timeline, operation, path ? &text : nullptr));
    // The project before went: once its streams and decoders have gone too, the memory kept for their pictures to come
    // and what the C library keeps of the memory they freed go back to the system (the library keeps freed blocks in
    // the arenas of the threads that used them).
    if (operation == SaveLoad::Ready || operation == SaveLoad::Load)
        QTimer::singleShot(5000, this, [this] { memoryReturn.request(); });
}

void MainWindow::TimelineProvider::sendUndoRedo(int operation)
{
    State::View<Timeline::Object>::publish(UndoRedo(timeline, operation));
}

void MainWindow::TimelineProvider::startInformationTimer()
{
    if (mainWindow)
        mainWindow->startProjectInfoTimer();
}

namespace {

// Why a project file could not be saved, with the system's reason when there is one.
QWidget* warnSaveFailure(const QString& path, const Types::String* reason, QWidget* notice)
{
    const QString title = QCoreApplication::translate("QMainWindow", "Can't save project file");
    QString text
        = QCoreApplication::translate("QMainWindow", "Cannot save the project file '%1'.").arg(path.toHtmlEscaped());
    if (reason && !reason->isEmpty())
        text += QLatin1Char(' ') + reason->toHtmlEscaped();
    if (notice)
        return Dialog::showNotice(title, text, notice);
    Dialog::showWarning(title, text);
    return nullptr;
}

} // namespace

bool MainWindow::TimelineProvider::save(QString path)
{
    if (path.isEmpty())
        return false;
    sendSaveLoad(SaveLoad::Save, &path);
    const bool saved = state->isSaved && savePath() == path;
    if (state->isSaved && mainWindow) {
        mainWindow->showSaveStatePage(SaveStateSaving);
        mainWindow->saveStateTimer->start();
        mainWindow->setWindowModified(!state->isSaved);
    }
    startInformationTimer();
    if (!saved) {
        // One box tells of a disk that refuses: the save's, in place of the autosave's notice of the same refusal,
        // and no notice while it shows.
        if (autoSaveNotice)
            autoSaveNotice->close();
        QPointer<TimelineProvider> self(this);
        warningSaveFailure = true;
        warnSaveFailure(path, state->saveFailure, nullptr);
        if (self)
            warningSaveFailure = false;
    }
    return saved;
}

bool MainWindow::TimelineProvider::load(QString path)
{
    lastLoadFailed = false;
    const quint64 serial = ++loadSerial;
    sendSaveLoad(SaveLoad::Load, &path);
    startInformationTimer();
    // The state controller publishes a load state for every load it starts, a failed one included; without one there
    // is nothing to wait for.
    if (!loadStateObserver->hasLoadOf(timeline))
        return true;
    isLoading = true;
    QPointer<TimelineProvider> self(this);
    // The loop lives in this call, so that it outlives a provider destroyed while it runs. The window answers while
    // the project is read, so another load may start meanwhile: its loop runs inside this one.
    QEventLoop loop;
    QEventLoop* outer = std::exchange(activeLoop, &loop);
    loop.exec();
    if (!self) {
        if (outer)
            outer->quit();
        return false;
    }
    activeLoop = outer;
    // The end of the last load ends the waits of the loads it took the place of.
    if (!isLoading)
        quitLoadLoop();
    return serial == loadSerial;
}

bool MainWindow::TimelineProvider::loadAutoSave()
{
    return load(autoSavePath());
}

QString MainWindow::TimelineProvider::pathResolve(const QString& path)
{
    return mainWindow ? mainWindow->askProjectPathResolve(path) : QString();
}

void MainWindow::TimelineProvider::loadFailed(const QString& path, LoadFailure why)
{
    lastLoadFailed = true;
    QPointer<TimelineProvider> self(this);
    if (mainWindow) {
        switch (why) {
        case LoadFailure::Older:
            mainWindow->showProjectLoadObsoleteError(path);
            break;
        case LoadFailure::Newer:
            mainWindow->showProjectLoadNewerError(path);
            break;
        case LoadFailure::Unreadable:
            mainWindow->showProjectLoadError(path);
            break;
        case LoadFailure::Missing:
            mainWindow->showProjectMissingError(path);
            break;
        }
    }
    if (self)
        quitLoadLoop();
}

void MainWindow::TimelineProvider::quitLoadLoop()
{
    if (activeLoop)
        activeLoop->quit();
}

void MainWindow::TimelineProvider::videoChanged(const Media::Video*)
{
    startInformationTimer();
}

void MainWindow::TimelineProvider::audioChanged(const Media::Audio*)
{
    startInformationTimer();
}

void MainWindow::TimelineProvider::clipAdded(const Timeline::Clip* clip)
{
    Timeline::View::clipAdded(clip);
    // Clips on the timeline make it the project, whatever road brought them.
    if (mainWindow)
        mainWindow->projectMade();
}

void MainWindow::TimelineProvider::clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old)
{
    Timeline::View::clipChanged(clip, old);
    if (clip->broken != old->broken)
        startInformationTimer();
}

void MainWindow::TimelineProvider::timelineChanged(
    const Timeline::Object* object, const Timeline::Object* old, const Timeline::Object* now)
{
    Timeline::View::timelineChanged(object, old, now);
    if (!mainWindow)
        return;
    if (old->composition != now->composition) {
        // The total time and Export follow at once, for the paint that shows the clips: the first build of the
        // streams of a large project, which the player's composition sets off, holds the window for seconds.
        mainWindow->updateProjectInfo();
        mainWindow->availabilityController->markAsDirty({ Action::COND_EXPORT }, true);
        mainWindow->ui->playerControlPanel->setComposition(now->composition);
        mainWindow->availabilityController->setComposition(object->composition);
        compositionObserver->follow(now->composition);
    }
    bool videoClip = false;
    for (const auto& entry : now->clips) {
        if (entry.second.track == Timeline::VideoTrack) {
            videoClip = true;
            break;
        }
    }
    if (!videoClip)
        mainWindow->ui->workspaceWidget->restorePage();
}

void MainWindow::TimelineProvider::stateChanged(const StateRecord* now, const StateRecord* old)
{
    startInformationTimer();
    const bool saving = now->isSaved && !old->isSaved;
    const bool autoSaving = now->isAutoSaved && !old->isAutoSaved;
    // The modified mark follows the project's state at every change of it. A project that becomes unsaved shows it at
    // once, not only at its next autosave: a project restored from its autosave has no autosave to come.
    const bool unsaved = old->isSaved && !now->isSaved;
    if ((saving || autoSaving || unsaved) && mainWindow)
        mainWindow->updateSaveState(saving, autoSaving);
    // An autosave that cannot be written is told once, without stopping the work; nothing was lost.
    if (now->autoSaveFailure && !old->autoSaveFailure && now->autoSaveFailurePath && mainWindow && !warningSaveFailure)
        autoSaveNotice = warnSaveFailure(*now->autoSaveFailurePath, now->autoSaveFailure, mainWindow);
}

// The load state observer.

MainWindow::TimelineProvider::LoadStateObserver::LoadStateObserver(TimelineProvider* provider)
    : Message::Details::Agent("TimelineProvider", false)
    , QObject(provider)
    , provider(provider)
    , scheduler(this, &LoadStateObserver::resolve, 0)
{
    Message::View<Record>::observeAllNewObjects(true);
}

MainWindow::TimelineProvider::LoadStateObserver::~LoadStateObserver()
{
    Message::View<Record>::observeAllNewObjects(false);
}

bool MainWindow::TimelineProvider::LoadStateObserver::hasLoadOf(const Timeline::Object* timeline) const
{
    for (const auto& entry : knownObjects()) {
        if (entry.first->target == timeline)
            return true;
    }
    return false;
}

void MainWindow::TimelineProvider::LoadStateObserver::loadStateChanged(
    const Record*, const Record* old, const Record* now)
{
    if (!old->isStarted && now->isStarted)
        scheduler.post();
}

void MainWindow::TimelineProvider::LoadStateObserver::loadStateRemoved(const Record* object)
{
    // A failed load ends its loop before its record goes; the record may then go while the next load runs.
    for (const auto& entry : knownObjects()) {
        if (entry.first != object && entry.first->target == provider->timeline)
            return;
    }
    provider->isLoading = false;
    provider->quitLoadLoop();
}

void MainWindow::TimelineProvider::LoadStateObserver::resolve()
{
    QPointer<LoadStateObserver> self(this);
    std::vector<const Record*> records;
    for (const auto& entry : knownObjects())
        records.push_back(entry.first);
    for (const Record* record : records) {
        // A record comes before its file is read, and stays a moment after it was answered.
        if (!loadStateIsObserved(record) || !record->isStarted || record->isFinished || record->isAborted)
            continue;
        const QString path = record->path ? QString(*record->path) : QString();
        if (record->isFailed) {
            provider->loadFailed(path,
                record->isObsolete                                ? LoadFailure::Older
                    : record->isNewer                             ? LoadFailure::Newer
                    : !path.isEmpty() && !QFileInfo::exists(path) ? LoadFailure::Missing
                                                                  : LoadFailure::Unreadable);
            if (!self)
                return;
        } else {
            QSet<QString> missing;
            for (const auto& entry : record->invalidPath2updatedPath) {
                if (entry.first)
                    missing.insert(*entry.first);
            }
            for (const QString& key : missing) {
                const Types::String answer(provider->pathResolve(key));
                if (!self)
                    return;
                if (!loadStateIsObserved(record) || record->isFailed || record->isAborted)
                    break;
                const Types::String keyText(key);
                auto chain = loadStateChange(record);
                chain.value->invalidPath2updatedPath.clear();
                chain.value->invalidPath2updatedPath[&keyText] = &answer;
            }
        }
        if (loadStateIsObserved(record)) {
            auto chain = loadStateChange(record);
            chain.value->isFinished = true;
        }
    }
}

void MainWindow::TimelineProvider::LoadStateObserver::abort()
{
    std::vector<const Record*> records;
    for (const auto& entry : knownObjects())
        records.push_back(entry.first);
    for (const Record* record : records) {
        if (!loadStateIsObserved(record) || record->isAborted)
            continue;
        auto chain = loadStateChange(record);
        chain.value->isAborted = true;
    }
}

// The composition observer.

MainWindow::TimelineProvider::CompositionObserver::CompositionObserver(TimelineProvider* provider)
    : Message::Details::Agent("TimelineProvider::CompositionObserver", true)
    , QObject(provider)
    , provider(provider)
{ }

MainWindow::TimelineProvider::CompositionObserver::~CompositionObserver() = default;

const Composition::Object* MainWindow::TimelineProvider::CompositionObserver::observed() const
{
    const auto& known = Message::View<Composition::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void MainWindow::TimelineProvider::CompositionObserver::follow(const Composition::Object* composition)
{
    const Composition::Object* previous = observed();
    if (previous && previous != composition)
        compositionForget(previous);
    if (composition && !compositionIsObserved(composition))
        compositionObserve(composition);
}

void MainWindow::TimelineProvider::CompositionObserver::restorePosition()
{
    const Composition::Object* composition = observed();
    if (!composition || !composition->marker)
        return;
    auto chain = markerChange(composition->marker);
    chain.value->position = savedPosition;
    chain.value->user = true;
}

void MainWindow::TimelineProvider::CompositionObserver::rangeChanged(const Composition::Object*)
{
    provider->startInformationTimer();
}

void MainWindow::TimelineProvider::CompositionObserver::compositionChanged()
{
    provider->startInformationTimer();
}
