// The project as the main window holds it: the project timeline (owned by the timeline controller) and its state
// record (kept in step by the state controller), the observer that answers a running load, the observer of the
// project composition and the file analysis progress. The provider never edits the project itself: it sends the state
// requests and follows what the controllers publish. Once the window has told it that it is gone, its hooks leave the
// window alone. GUI thread only, but for the return of a replaced project's memory, which runs on a thread of its own.
#pragma once

#include "MainWindow.h"

#include "Composition/View.h"
#include "Media/View.h"
#include "State/View.h"
#include "Timeline/View.h"

#include "util/MemoryReturn.h"

#include "Korrin/Util/Scheduler.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

class FileOpenHandler;

namespace Types {
class String;
} // namespace Types

class MainWindow::TimelineProvider : public QObject,
                                     public Timeline::View,
                                     public State::View<Timeline::Object>,
                                     public Media::View<Media::Video>,
                                     public Media::View<Media::Audio>
{
public:
    class LoadStateObserver;
    class CompositionObserver;
    using StateRecord = State::Object<Timeline::Object>;

    explicit TimelineProvider(MainWindow* window);
    ~TimelineProvider() override;

    // The save file's name up to its last "."; empty without a save path.
    QString projectName() const;
    // Saves the project to `path` and tells whether the project is now saved there; a failed write is reported.
    bool save(QString path);
    // Loads `path`; returns when the load has ended: false when a load asked for meanwhile took its place (or the
    // provider went).
    bool load(QString path);
    bool loadAutoSave();
    QString pathResolve(const QString& path);
    // Why a project file could not be loaded: each reason has its own warning.
    enum class LoadFailure {
        Unreadable, // damaged, or no project file at all
        Older, // the old format no version reads any more
        Newer, // written by a later version of the program
        Missing, // no file at the path
    };
    void loadFailed(const QString& path, LoadFailure why);

    // The save path, or empty.
    QString savePath() const;
    QString autoSavePath() const;
    bool isSaved() const { return state->isSaved; }
    bool loading() const { return isLoading; }
    // Sends a state request about the project timeline (save, load, prepare, ready, flush).
    void sendSaveLoad(int operation, const QString* path = nullptr);
    void sendUndoRedo(int operation);
    void startInformationTimer();
    // The window is gone: no hook touches it any more.
    void windowGone() { mainWindow = nullptr; }

    const Timeline::Object* timeline = nullptr;
    std::unique_ptr<StateRecord> state;
    CompositionObserver* compositionObserver = nullptr;
    LoadStateObserver* loadStateObserver = nullptr;
    FileOpenHandler* fileOpenHandler = nullptr;
    MainWindow* mainWindow = nullptr;
    // The nested loop of the innermost running load; it lives in load(), so that a provider destroyed meanwhile only
    // quits it (and that load quits the loops of the loads outside it).
    QEventLoop* activeLoop = nullptr;
    bool isLoading = false;
    quint64 loadSerial = 0; // of the last load asked for
    // The last load ended in a refusal: no project came of it.
    bool lastLoadFailed = false;
    // The notice of a failed autosave while it shows, and whether the box of a failed save shows: one of them at once.
    QPointer<QWidget> autoSaveNotice;
    bool warningSaveFailure = false;
    // Gives back what a project left once it is replaced; destroyed with the provider, it waits for a return under way.
    MemoryReturn memoryReturn;

    void quitLoadLoop();

protected:
    bool followsSelection() const override { return false; }
    void videoChanged(const Media::Video* video) override;
    void audioChanged(const Media::Audio* audio) override;
    void clipAdded(const Timeline::Clip* clip) override;
    void clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old) override;
    void timelineChanged(
        const Timeline::Object* object, const Timeline::Object* old, const Timeline::Object* now) override;
    void stateChanged(const StateRecord* now, const StateRecord* old) override;
    using Media::View<Media::Video>::videoChanged;
    using Media::View<Media::Audio>::audioChanged;
    using Timeline::View::clipAdded;
    using Timeline::View::clipChanged;
    using Timeline::View::timelineChanged;
    using State::View<Timeline::Object>::stateChanged;
};

// Answers the questions of a running load (missing media files) and ends the window's load loop when the load ends.
class MainWindow::TimelineProvider::LoadStateObserver : public QObject, public State::LoadStateView<Timeline::Object>
{
public:
    using Record = State::LoadState<Timeline::Object>;

    explicit LoadStateObserver(TimelineProvider* provider);
    ~LoadStateObserver() override;

    // Whether a load of the project timeline is running.
    bool hasLoadOf(const Timeline::Object* timeline) const;
    void resolve();
    void abort();

protected:
    void loadStateChanged(const Record* object, const Record* old, const Record* now) override;
    void loadStateRemoved(const Record* object) override;
    using State::LoadStateView<Timeline::Object>::loadStateChanged;
    using State::LoadStateView<Timeline::Object>::loadStateRemoved;

private:
    TimelineProvider* provider;
    Korrin::Util::Scheduler<LoadStateObserver> scheduler;
};

// Follows the project composition: refreshes the project information and keeps the playhead while a preview shows.
class MainWindow::TimelineProvider::CompositionObserver : public QObject, public Composition::View
{
public:
    explicit CompositionObserver(TimelineProvider* provider);
    ~CompositionObserver() override;

    // The composition observed, or null.
    const Composition::Object* observed() const;
    // Observes `composition` (null: none) in place of the one observed so far.
    void follow(const Composition::Object* composition);
    // Seeks the observed composition's position marker back to `savedPosition`, as a user seek.
    void restorePosition();

    long long savedPosition = 0;

protected:
    void rangeChanged(const Composition::Object* composition) override;
    void compositionChanged() override;
    using Composition::View::compositionChanged;
    using Composition::View::rangeChanged;

private:
    TimelineProvider* provider;
};
