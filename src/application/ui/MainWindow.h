// The application's one main window: its form (menus, workspace, edit panel, player, timeline and information bar),
// the project it holds through its timeline provider, the two preview providers and the voice-over observer, the
// availability controller over the title editor's undo handler stack, and the wiring between the panels. It keeps the
// title, the project information line and the save-state indicator up to date, routes undo and redo, switches the
// workspace pages and runs the project roads (new, open, save, restore, close, add files).
//
// Every handler may run inside a nested event loop of another (a modal box, a project load, the title-edit wait), so
// the slots that run such a loop hold a guarded pointer to the window and stop when it is gone afterwards.
// GUI thread only.
#pragma once

#include "Timeline/ClipSet.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class ClipPropertiesInspector;
class ExportDialog;
class QTimer;
class Ui_MainWindow;
class Waiter;

namespace Action {
class ControlAvailabilityController;
} // namespace Action
namespace Composition {
class Object;
} // namespace Composition
namespace Korrin {
namespace Util {
class UndoHandlerStack;
} // namespace Util
} // namespace Korrin
namespace Media {
class File;
} // namespace Media
namespace Timeline {
class Object;
} // namespace Timeline

class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor)

public:
    class TimelineProvider;
    class TransitionPreviewProvider;
    class OverlayPreviewProvider;
    class AudioCaptureObserver;

    // The pages of the save-state indicator, in stack order.
    enum SaveStatePage { SaveStateEmpty = 0, SaveStateSaved = 1, SaveStateSaving = 2, SaveStateAutoSaving = 3 };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void restoreSettings();
    void saveSettings();
    void updateWindowTitle();
    void retranslate();

    QColor linkColor() const;
    void setLinkColor(const QColor& color);

    // What the window holds, for its neighbours and tests.
    Ui_MainWindow& form() const { return *ui; }
    TimelineProvider* project() const { return timelineProvider; }
    const Timeline::Object* projectTimeline() const;
    TransitionPreviewProvider* transitionPreview() const { return transitionPreviewProvider; }
    OverlayPreviewProvider* overlayPreview() const { return overlayPreviewProvider; }
    Action::ControlAvailabilityController* availability() const { return availabilityController.get(); }
    Korrin::Util::UndoHandlerStack* undoHandlers() const { return undoHandlerStack.get(); }
    // The composition the player shows.
    const Composition::Object* shownComposition() const;

public slots:
    void openProject(QString path = QString());
    void addFile(QString path);
    void deferredInit();
    void start();
    void openAddFilesDialog();
    void openAddDirectoryDialog();
    void openAddStockAudioDialog();
    void exportToMediaFile();
    void showProjectSettings();
    void newProject();
    void saveProject();
    void saveProjectAs();
    void restoreProject();
    void executeUndo();
    void executeRedo();
    void showPreferences();
    void checkForUpdates();
    void showProjectLoadError(QString path);
    void showProjectLoadObsoleteError(QString path);
    void showProjectLoadNewerError(QString path);
    void showProjectMissingError(QString path);
    QString askProjectPathResolve(QString path);
    void showFileInfo(const Media::File* file);
    void showProjectComposition();
    void showTransitionComposition();
    void showOverlayComposition();
    void showTimelineScale(QString text);
    void showSlideshowMaster();
    void updateFocus();
    void gotoAddMediaPage();
    void gotoTransitionsPage();
    void gotoTitlesPage();
    void gotoVoiceOverPage(bool open);
    void playerFullscreenChanged(bool fullScreen);
    void updateProjectInfo();
    void updateSaveState(bool isSaving, bool isAutoSaving);
    void updateSaveStateDelayed();

signals:
    void stopAll();
    void projectLoaded(QString path);
    void windowReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void showAbout();

private:
    // Marks a road that may run nested event loops. A window closed meanwhile is deleted only once the outermost
    // road has returned, never under a loop or a box of its own.
    class Road
    {
    public:
        explicit Road(MainWindow* window);
        ~Road();

    private:
        MainWindow* window;
    };

    // Marks a question about which project to have on the screen (the restore question, a load's refusal). While one
    // shows before the window has a project, the information line shows no format: the one it would show is nobody's.
    class ProjectQuestion
    {
    public:
        explicit ProjectQuestion(MainWindow* window);
        ~ProjectQuestion();

    private:
        QPointer<MainWindow> window;
    };

    // The window has a project: a new one was made, one was loaded, or it was found opened at the start or edited.
    void projectMade();

    void loadProject(QString path);
    // Keeps an open request for when the road that asks the user something has ended; false when none asks.
    bool deferOpen(const QString& path);
    // Keeps an open request that comes before the start has offered back the session a run that ended badly left
    // (its autosave): opening first would drop that autosave unasked. False when there is nothing to offer.
    bool holdForRestore(const QString& path);
    void editOverlay(const Timeline::Clip* clip);
    // The player and the availability controller follow `composition`.
    void showComposition(const Composition::Object* composition, bool editing);
    void showPreviewComposition(const Composition::Object* preview);
    // Asks whether to save a modified project; false when the road must stop (Cancel, or a save that did not
    // happen). `saved` tells whether the project was saved on the way.
    bool settleModifiedProject(bool* saved);
    void showSaveStatePage(SaveStatePage page);
    SaveStatePage saveStatePage() const;
    void startProjectInfoTimer();
    bool isProjectSaved() const;
    // The project's name, or the default name of a project without one.
    QString projectNameOrDefault() const;

    std::unique_ptr<Ui_MainWindow> ui;
    QPointer<ExportDialog> exportDialog; // made by the deferred initialisation
    TimelineProvider* timelineProvider = nullptr;
    TransitionPreviewProvider* transitionPreviewProvider = nullptr;
    OverlayPreviewProvider* overlayPreviewProvider = nullptr;
    AudioCaptureObserver* audioCaptureObserver = nullptr;
    std::unique_ptr<Korrin::Util::UndoHandlerStack> undoHandlerStack;
    std::unique_ptr<Action::ControlAvailabilityController> availabilityController;
    QTimer* saveStateTimer = nullptr;
    QTimer* projectInfoTimer = nullptr;
    bool settingsRestored = false;
    ClipPropertiesInspector* inspector = nullptr;
    std::function<void()> lastPage;
    QPointer<Waiter> waiter;
    bool sessionOffered = false; // the start has asked about the session left behind, or found none
    QStringList heldOpens; // open requests kept for that question's answer
    // The start found a load running in place of its new project: a load that brings no project makes that one.
    bool newProjectAfterLoad = false;
    int roads = 0;
    bool deleteWhenIdle = false;
    bool hasProject = false;
    int projectQuestions = 0;
};
