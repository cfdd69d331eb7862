// The project roads of the main window: start and restore, new, open and load, save and save as, close, add files.
#include "MainWindow.h"

#include "Dialog.h"
#include "Filesystem.h"
#include "NewProjectDialog.h"
#include "Project.h"
#include "TimelineProvider.h"
#include "Waiter.h"
#include "ui_MainWindow.h"

#include "Action/Parse.h"

#include "Application.h"
#include "settings/Settings.h"

#include "Korrin/App/CustomizationManager.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <utility>

namespace {

using SaveLoad = State::SaveLoad<Timeline::Object>;

QString windowText(const char* text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

// A text whose %1 and %2 name the maker and the program, as the customization calls them.
QString withProductName(const QString& text)
{
    // Both names stay empty when the application object is not an Application, and the maker's
    // name alone stays empty without a customization manager, so the text then shows blanks in
    // their place.
    QString organization;
    QString name;
    if (auto* app = qobject_cast<Application*>(qApp)) {
        if (auto customization = app->GetCustomizationManager())
            organization = QString::fromStdString(customization->GetOrganizationName());
        name = app->ApplicationName();
    }
    // Passing both names in one call fills %1 and %2 in a single pass, so a percent sequence
    // inside the first name is not taken for a placeholder.
    return text.arg(organization.toHtmlEscaped(), name.toHtmlEscaped());
}

} // namespace

MainWindow::Road::Road(MainWindow* window)
    : window(window)
{
    // Roads nest, so they are counted rather than flagged: openProject calling loadProject takes
    // the count to 2, then back to 1 and 0.
    ++window->roads;
}

MainWindow::Road::~Road()
{
    // Only the outermost road brings the count to zero. The deletion is posted, not done here,
    // because the method that owns this road is still on the stack. The plain pointer requires the
    // window to outlive the road.
    if (--window->roads == 0 && window->deleteWhenIdle)
        window->deleteLater();
}

MainWindow::ProjectQuestion::ProjectQuestion(MainWindow* window)
    : window(window)
{
    // The count goes up before the refresh, so that the information line is already drawn with the
    // question in mind.
    ++window->projectQuestions;
    window->updateProjectInfo();
}

MainWindow::ProjectQuestion::~ProjectQuestion()
{
    // The box shown during the question runs an event loop, and the window may have gone in it.
    if (!window)
        return;
    --window->projectQuestions;
    window->startProjectInfoTimer();
}

void MainWindow::projectMade()
{
    // Several roads may report a project. Only the first report starts the timer, since the flag
    // never goes back to false here.
    if (std::exchange(hasProject, true))
        return;
    startProjectInfoTimer();
}

bool MainWindow::deferOpen(const QString& path)
{
    // The waiter lives on the stack of restoreProject or newProject; the guarded pointer turns
    // null when that method returns, and opening then goes ahead at once.
    if (!waiter || !waiter->isActive)
        return false;
    waiter->callbacks.append([self = QPointer<MainWindow>(this), path] {
        if (self)
            self->openProject(path);
    });
    // The flag and the signal cover different moments of newProject: the flag is read once its
    // save question is answered, while the signal closes its dialog if that is already open.
    waiter->isCancelled = true;
    emit waiter->cancelled();
    return true;
}

bool MainWindow::holdForRestore(const QString& path)
{
    // Once the question has been put, or there is no autosave to lose, the request is not held.
    // What is held here is taken up by restoreProject.
    if (sessionOffered || timelineProvider->autoSavePath().isEmpty())
        return false;
    heldOpens.append(path);
    return true;
}

bool MainWindow::settleModifiedProject(bool* saved)
{
    *saved = false;
    // An unmodified project lets the road go on with `saved` false, because nothing was written on
    // the way.
    if (isProjectSaved())
        return true;
    bool save = false;
    QPointer<MainWindow> self(this);
    if (!Dialog::alertModifiedProject(save) || !self)
        return false;
    if (save) {
        saveProject();
        // saveProject returns no result, so the project's state is the test: a file dialog that
        // was cancelled leaves it modified and stops the road.
        if (!self || !isProjectSaved())
            return false;
        *saved = true;
    }
    return true;
}

void MainWindow::start()
{
    Road road(this);
    QPointer<MainWindow> self(this);
    // Set before the branches, since each may run an event loop in which an open request arrives;
    // from here on holdForRestore lets it through.
    sessionOffered = true;
    if (!timelineProvider->autoSavePath().isEmpty())
        restoreProject();
    else if (!timelineProvider->savePath().isEmpty())
        projectMade(); // a project opened before the start stays
    else if (!timelineProvider->loading())
        newProject();
    else
        newProjectAfterLoad = true;
    // The branch taken may have run a box during which the window was destroyed.
    if (self)
        emit windowReady();
}

void MainWindow::restoreProject()
{
    Road road(this);
    QPointer<MainWindow> self(this);
    sessionOffered = true;
    // The list is emptied before the question is shown. Requests that arrive during the question
    // go to the waiter instead, which keeps the two groups apart for the ordering at the end.
    const QStringList held = std::exchange(heldOpens, QStringList());
    Waiter local;
    waiter = &local;
    bool restore = false;
    {
        // The inner block ends the question as soon as it is answered, before the load or the new
        // project starts.
        ProjectQuestion question(this);
        restore = Dialog::alertRestoreSession();
    }
    if (!self)
        return;
    if (restore) {
        // The result is false when another project opened in place of this one; a load that ended
        // may still have failed, so both are checked before the window counts as having a project.
        const bool ended = timelineProvider->loadAutoSave();
        if (self && ended && !timelineProvider->lastLoadFailed)
            projectMade();
    } else if (held.isEmpty())
        newProject(); // a project asked for meanwhile opens in its place
    if (!self)
        return;
    // The projects asked for before the question open once it is answered, ahead of those asked for during it; the
    // restored project itself is not opened again, since its autosave holds its latest state.
    const QString restored = restore ? Filesystem::cleanPath(timelineProvider->savePath()) : QString();
    // With the answer no, `restored` is empty and every held path is opened.
    QList<std::function<void()>> opens;
    for (const QString& path : held) {
        if (restored.isEmpty() || Filesystem::cleanPath(path) != restored)
            opens.append([self, path] {
                if (self)
                    self->openProject(path);
            });
    }
    // Held requests go in front. With A and B held, C asked for during the question and B
    // restored, the list becomes A, C.
    local.callbacks = opens + local.callbacks;
}

void MainWindow::newProject()
{
    Road road(this);
    QPointer<MainWindow> self(this);
    // While this waiter is active, deferOpen adds open requests to it instead of running them
    // inside the dialogs below.
    Waiter local;
    waiter = &local;
    bool save = false;
    if (!isProjectSaved()) {
        if (!Dialog::alertModifiedProject(save) || !self)
            return;
    }
    // An open request came during the save question. It replaces the new project, so the road
    // stops before anything is flushed or prepared.
    if (local.isCancelled)
        return;
    if (save) {
        saveProject();
        if (!self || !isProjectSaved())
            return;
    } else {
        // Flush is sent only on the way without a save, as in closeEvent.
        timelineProvider->sendSaveLoad(SaveLoad::Flush);
    }
    // Prepare comes before the dialog works on the timeline and Ready after it, whether the dialog
    // was shown or skipped.
    timelineProvider->sendSaveLoad(SaveLoad::Prepare);

    QString selected;
    {
        const Timeline::Object* timeline = timelineProvider->timeline;
        NewProjectDialog dialog(this);
        dialog.setSources(timeline, timeline);
        // A deferred open request closes the dialog, which makes exec return and lets this road
        // end.
        connect(&local, &Waiter::cancelled, &dialog, &QWidget::close);
        if (!Settings::dontShowNewProjectDialog()) {
            dialog.exec();
            if (!self)
                return;
            selected = dialog.selectedProjectPath();
            Settings::setDontShowNewProjectDialog(dialog.isDontShowAgainChecked());
        }
        // The path is also empty when the setting skips the dialog, so the last used values are
        // loaded in that case too.
        if (selected.isEmpty())
            dialog.loadLastUsed();
    }
    timelineProvider->sendSaveLoad(SaveLoad::Ready);
    // The new project counts as made before a chosen one is loaded. This method's waiter still
    // exists at that point, so while it is active loadProject defers the path through deferOpen.
    projectMade();
    if (!selected.isEmpty())
        loadProject(selected);
}

// An empty path means the user is to choose a file. The modified project is settled first, so a
// Cancel there spares the user the file dialog.
void MainWindow::openProject(QString path)
{
    // A request that arrives while a road asks the user something waits for that road, question included.
    if (!path.isEmpty() && (deferOpen(path) || holdForRestore(path)))
        return;
    Road road(this);
    QPointer<MainWindow> self(this);
    bool saved = false;
    if (!settleModifiedProject(&saved) || !self)
        return;
    if (path.isEmpty())
        path = Filesystem::openProject(QString());
    if (!self || path.isEmpty())
        return;
    loadProject(path);
}

void MainWindow::loadProject(QString path)
{
    // Checked here as well as in openProject, because newProject calls this method directly.
    if (deferOpen(path))
        return;
    Road road(this);
    QPointer<MainWindow> self(this);
    timelineProvider->sendSaveLoad(SaveLoad::Flush);
    const bool ended = timelineProvider->load(path);
    // A project asked for while this one was read opened in its place, and has done all that follows.
    if (!self || !ended)
        return;
    if (!timelineProvider->lastLoadFailed)
        projectMade();
    Project::addToRecent(path);
    Action::update();
    ui->timeline->scrollToBegin();
    // A receiver may destroy the window, hence the check of `self` next. The exchange clears the
    // flag at the first load that ends, whether or not it brought a project.
    emit projectLoaded(timelineProvider->savePath());
    // A project refused at the start leaves what a start without it gives.
    if (self && std::exchange(newProjectAfterLoad, false) && timelineProvider->savePath().isEmpty())
        newProject();
}

void MainWindow::saveProject()
{
    Road road(this);
    const QString path = timelineProvider->savePath();
    // A project without a path, or whose path lacks the project extension with its dot, is not
    // written in place but goes through the file dialog.
    if (!path.isEmpty() && path.endsWith(QLatin1String(".") + Settings::projectFileExtension))
        timelineProvider->save(path);
    else
        saveProjectAs();
}

void MainWindow::saveProjectAs()
{
    Road road(this);
    QPointer<MainWindow> self(this);
    // A failed save asks for a path again; an empty path, meaning the user gave up, ends the loop
    // without saving.
    for (;;) {
        const QString path = Filesystem::saveProject(timelineProvider->savePath());
        if (!self || path.isEmpty())
            return;
        if (timelineProvider->save(path)) {
            Project::addToRecent(timelineProvider->savePath());
            Action::update();
            return;
        }
        if (!self)
            return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignored first, so that an early return leaves the window open. The base handler at the end
    // accepts the event.
    event->ignore();
    bool saved = false;
    if (!settleModifiedProject(&saved))
        return;
    if (!saved)
        timelineProvider->sendSaveLoad(SaveLoad::Flush);
    // Nobody is left to answer a load that is still asking.
    if (timelineProvider->loading())
        timelineProvider->loadStateObserver->abort();
    saveSettings();
    // Roads are still running below this call on the stack. Clearing the attribute stops Qt from
    // deleting the window on close, and the last Road does it instead.
    if (roads > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenIdle = true;
    }
    QWidget::closeEvent(event);
}

QString MainWindow::askProjectPathResolve(QString path)
{
    QPointer<MainWindow> self(this);
    const QFileInfo info(path);
    for (;;) {
        const int answer = Dialog::alertMissingFile(info.fileName(), info.absolutePath());
        if (!self)
            return QString();
        // Answer 2 browses for the file, 1 keeps the path as it is and 0 aborts the load. A browse
        // that finds nothing asks the question again.
        if (answer == 2) {
            const QString found = Filesystem::findMissingFile(path);
            if (!self)
                return QString();
            if (!found.isEmpty())
                return found;
        } else if (answer == 1) {
            return path;
        } else if (answer == 0) {
            timelineProvider->loadStateObserver->abort();
            return QString();
        }
    }
}

void MainWindow::showProjectLoadError(QString path)
{
    ProjectQuestion question(this);
    Dialog::showWarning(windowText("Can't load project file"),
        windowText("Cannot open the project file '%1'. Wrong format or corrupted file.").arg(path.toHtmlEscaped()));
}

void MainWindow::showProjectMissingError(QString path)
{
    ProjectQuestion question(this);
    // The words of the missing media question, less its offer to browse, which a project to open does not make.
    const QFileInfo info(path);
    // Both parts are filled in one call, so a file name that itself contains "%2" is shown
    // unchanged.
    Dialog::showWarning(windowText("Can't load project file"),
        windowText("Could not find the file %1 at the specified location: %2. The file may have been moved or deleted.")
            .arg(info.fileName().toHtmlEscaped(), info.absolutePath().toHtmlEscaped()));
}

void MainWindow::showProjectLoadObsoleteError(QString)
{
    ProjectQuestion question(this);
    Dialog::showWarning(windowText("Can't load project file"),
        withProductName(windowText(
            "This project was created using an older version of %1 %2 and cannot be opened in the current version.")));
}

void MainWindow::showProjectLoadNewerError(QString)
{
    ProjectQuestion question(this);
    Dialog::showWarning(windowText("Can't load project file"),
        withProductName(windowText(
            "This project was created using a newer version of %1 %2 and cannot be opened in the current version.")));
}

void MainWindow::addFile(QString path)
{
    ui->timeline->addFiles(QStringList { path });
}

void MainWindow::openAddFilesDialog()
{
    // The road puts off the deletion that closing the window during the dialog would bring, so the
    // timeline can still be reached afterwards.
    Road road(this);
    const QStringList files = Filesystem::openFiles();
    if (!files.isEmpty())
        ui->timeline->addFiles(files);
}

void MainWindow::openAddDirectoryDialog()
{
    Road road(this);
    const QStringList files = Filesystem::openDirectory();
    if (!files.isEmpty())
        ui->timeline->addFiles(files);
}

void MainWindow::openAddStockAudioDialog()
{
    Road road(this);
    const QStringList files = Filesystem::openStockedAudioFiles(Settings::stockMusicPath());
    if (!files.isEmpty())
        ui->timeline->addFiles(files);
}
