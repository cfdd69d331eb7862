/*
 * Assembles the editor's main window around the one timeline its TimelineProvider supplies, and
 * hands that timeline to the panels, the inspector, the player and the export dialog. The
 * constructor wires them together, and deferredInit finishes the work once the event loop runs.
 * Signals from the timeline scene and the title editor switch controls on and off through the
 * availability controller. The player shows either the project or a preview, with editing off
 * during a preview. Two single-shot timers pace the save indicator and the project summary.
 */
#include "MainWindow.h"

#include "ClipPropertiesInspector.h"
#include "Dialog.h"
#include "EditPanel.h"
#include "ExportDialog.h"
#include "FileOpenHandler.h"
#include "Filesystem.h"
#include "Format.h"
#include "PreferencesDialog.h"
#include "PreviewProviders.h"
#include "Project.h"
#include "ProjectSettingsDialog.h"
#include "SlideshowMaster.h"
#include "TimelineProvider.h"
#include "TimelineScene.h"
#include "ui_MainWindow.h"

#include "Action/ControlAvailabilityController.h"
#include "Action/Parse.h"
#include "OverlayPresetEditor.h"
#include "PlayerControlPanel.h"
#include "PlayerSceneView.h"

#include "Application.h"
#include "settings/Customization.h"
#include "settings/Settings.h"
#include "util/Update.h"
#include "util/Workaround.h"

#include "Composition/Object.h"
#include "Composition/Range.h"
#include "KQt/Scene/SceneHelper.h"

#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/LinksActionHandler.h"
#include "Korrin/Util/UndoHandlerStack.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

namespace {

// Set by the first window whose first paint follows the restoring of its settings: the project starts once a run.
bool firstProjectScheduled = false;

// Null when the running application object is of another class, so callers test the result.
Application* application()
{
    return qobject_cast<Application*>(qApp);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui_MainWindow>())
    , undoHandlerStack(std::make_unique<Korrin::Util::UndoHandlerStack>())
    , availabilityController(std::make_unique<Action::ControlAvailabilityController>(undoHandlerStack.get()))
{
    saveStateTimer = new QTimer(this);
    projectInfoTimer = new QTimer(this);
    settingsRestored = false;
    inspector = new ClipPropertiesInspector(this);

    // Creates the widgets behind ui, so nothing above this line may touch them.
    ui->setupUi(this);
    Workaround::Ui::apply(this);

    // Registers the type under this name so that queued connections can carry it as an argument.
    qRegisterMetaType<Timeline::ClipSet>("Timeline::ClipSet");

    // The player view and the workspace share the control panel's playback.
    ui->playerView->setPlayback(ui->playerControlPanel->playback());
    ui->workspaceWidget->setPlayback(ui->playerControlPanel->playback());

    audioCaptureObserver = new AudioCaptureObserver(this);

    // One scene helper serves both the player's scene view and the title editor, so both work on
    // the same scene.
    auto* sceneHelper = new SceneHelper(new QGraphicsScene(), this);
    PlayerSceneView* sceneView = ui->playerView->sceneView();
    sceneView->setSceneHelper(sceneHelper);
    // The view's style sheet gives the frames and handles of the edited title items their pens.
    sceneHelper->setStylingObject(sceneView);
    ui->playerView->overlayEditor()->setSceneHelper(sceneHelper);
    // The title editor gets the window's own undo stack; executeUndo and executeRedo turn to that
    // stack before the project's history.
    ui->playerView->overlayEditor()->setUndoHandlerStack(undoHandlerStack.get());

    timelineProvider = new TimelineProvider(this);
    const Timeline::Object* timeline = timelineProvider->timeline;
    // The previews come after the project, so they go after it (children go in the order they came): each change of a
    // preview's ranges rewrites the stream providers' relations of every range they list, the project's included.
    transitionPreviewProvider = new TransitionPreviewProvider(this);
    overlayPreviewProvider = new OverlayPreviewProvider(this);
    // Only a session that a run which ended badly left behind is offered by the start; open requests wait for that
    // question alone, never for a start that has nothing to offer.
    sessionOffered = timelineProvider->autoSavePath().isEmpty();

    ui->timeline->setTimeline(timeline);
    ui->timeline->setSupportedFileExtensions(Filesystem::supportedClipFileExtensions());

    ui->workspaceWidget->setTransitionPreview(transitionPreviewProvider->record());
    ui->workspaceWidget->setOverlayPreview(overlayPreviewProvider->record());

    ui->editPanel->setTimeline(timeline);
    inspector->setTimeline(timeline);
    availabilityController->setTimeline(timeline);
    ui->workspaceWidget->setTimeline(timeline);
    sceneView->setVideo(timeline);

    connect(ui->editPanel, &EditPanel::requestShowInspector, inspector, &ClipPropertiesInspector::showInspector);
    // The timeline's clips and their menu ask for these through the scene.
    TimelineScene* timelineScene = ui->timeline->timelineScene();
    connect(timelineScene, &TimelineScene::requestShowInspector, inspector, &ClipPropertiesInspector::showInspector);
    connect(timelineScene, &TimelineScene::requestShowTransitionInspector, inspector,
        &ClipPropertiesInspector::showTransitionInspector);
    connect(timelineScene, &TimelineScene::requestEditOverlay, this, &MainWindow::editOverlay);
    connect(timelineScene, &TimelineScene::fileInfoRequested, this, &MainWindow::showFileInfo);
    connect(timelineScene, &TimelineScene::splitRequested, ui->editPanel, &EditPanel::splitCurrent);
    connect(timelineScene, &TimelineScene::rotateRequested, ui->editPanel, &EditPanel::rotateSelected);
    connect(timelineScene, &TimelineScene::playbackStopRequested, ui->playerControlPanel, &PlayerControlPanel::stop);
    connect(timelineScene, &TimelineScene::playbackToggleRequested, ui->playerControlPanel,
        &PlayerControlPanel::togglePlaying);
    connect(
        timelineScene, &TimelineScene::playbackPlayAllRequested, ui->playerControlPanel, &PlayerControlPanel::start);
    Action::ControlAvailabilityController* availability = availabilityController.get();
    // While an edit runs in the scene, both editing and the project actions are off; the handler
    // of editFinished turns them on again.
    connect(timelineScene, &TimelineScene::editStarted, this, [availability] {
        availability->setEditingEnabled(false);
        availability->setProjectActionsEnabled(false);
    });
    connect(timelineScene, &TimelineScene::editFinished, this, [availability] {
        availability->setEditingEnabled(true);
        availability->setProjectActionsEnabled(true);
    });
    OverlayPresetEditor* titleEditor = ui->playerView->overlayEditor();
    connect(titleEditor, &OverlayPresetEditor::editStarted, this,
        [availability] { availability->setTitleEditInProgress(true); });
    connect(titleEditor, &OverlayPresetEditor::editFinished, this, [this, availability] {
        availability->setTitleEditInProgress(false);
        emit ui->timeline->focusRequested();
    });
    connect(ui->workspaceWidget, &WorkspaceWidget::currentPageChanged, ui->editPanel, &EditPanel::clearHighlight);
    connect(ui->workspaceWidget, &WorkspaceWidget::transitionsPageOpened, ui->editPanel,
        &EditPanel::highlightSlideshowButton);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui->action_About, &QAction::triggered, this, &MainWindow::showAbout);

    ui->playerControlPanel->setVideoDevice(ui->playerView->videoOutput());

    // The slider's values are scale indexes, so they end at count minus one. The range is set
    // first because a slider clamps its value to the range in force.
    ui->scaleSlider->setRange(0, ui->timeline->scalesCount() - 1);
    ui->scaleSlider->setValue(ui->timeline->defaultScale());

    Action::parse(ui->menubar);
    Action::parse(ui->timeline->menuActions());
    Update::autoCheck(this);
    // The update check opens the product's home page: without one the entries say so instead of doing nothing.
    for (QAction* action : { ui->actionCheckForUpdates, ui->action_CheckForUpdates })
        Korrin::App::ShowAddressUnavailable(action, !Update::available());

    availabilityController->parse(static_cast<QWidget*>(this));
    availabilityController->parse(ui->menubar);
    availabilityController->parse(ui->timeline->menuActions());
    availabilityController->setEditingEnabled(true);

    Project::registerProjectLoader<Application>(this, &MainWindow::openProject);

    // Queued, so it runs only after the constructor has returned and events are processed. Until
    // then there is no export dialog, which is why its users test for it.
    QMetaObject::invokeMethod(this, &MainWindow::deferredInit, Qt::QueuedConnection);

    // How long a page of the save indicator stays before updateSaveStateDelayed moves on.
    saveStateTimer->setInterval(500);
    saveStateTimer->setSingleShot(true);
    connect(saveStateTimer, &QTimer::timeout, this, &MainWindow::updateSaveStateDelayed);
    // Its timeout is connected in deferredInit, so a tick before that updates nothing.
    projectInfoTimer->setInterval(100);
    projectInfoTimer->setSingleShot(true);

    updateWindowTitle();

    if (Application* app = application()) {
        if (auto customization = app->GetCustomizationManager())
            customization->UpdateControls(this);
    }

    // Gives gotoVoiceOverPage a page to return to even if no page was chosen before.
    lastPage = [this] { gotoAddMediaPage(); };
}

// The provider is told first, while the widgets' form and the controllers still exist. The
// availability controller was given a plain pointer to the undo stack, so it has to go before the
// stack. Child objects of the window are deleted later, by the base class.
MainWindow::~MainWindow()
{
    timelineProvider->windowGone();
    ui.reset();
    waiter.clear();
    lastPage = nullptr;
    availabilityController.reset();
    undoHandlerStack.reset();
}

const Timeline::Object* MainWindow::projectTimeline() const
{
    return timelineProvider->timeline;
}

const Composition::Object* MainWindow::shownComposition() const
{
    return ui->playerControlPanel->composition();
}

bool MainWindow::isProjectSaved() const
{
    return timelineProvider->isSaved();
}

// An unnamed project goes by the default name from the settings, in the title as in the export
// dialog.
QString MainWindow::projectNameOrDefault() const
{
    const QString name = timelineProvider->projectName();
    return name.isEmpty() ? Settings::projectNameDefault() : name;
}

// Second half of the construction, run from the event loop. The timeline is observed three times
// because it serves the export dialog as timeline, audio record and video record at once.
void MainWindow::deferredInit()
{
    ui->workspaceWidget->init();
    const Timeline::Object* timeline = timelineProvider->timeline;
    exportDialog = new ExportDialog(this);
    exportDialog->timelineObserve(timeline);
    exportDialog->audioObserve(timeline);
    exportDialog->videoObserve(timeline);
    exportDialog->setProjectName(projectNameOrDefault());
    connect(exportDialog, &ExportDialog::projectSettingsRequested, this, &MainWindow::showProjectSettings);
    // UniqueConnection keeps a repeated call from updating the summary twice per tick.
    connect(projectInfoTimer, &QTimer::timeout, this, &MainWindow::updateProjectInfo, Qt::UniqueConnection);
}

// Painting is the sign that the window is on screen. The start is posted half a second later
// instead of being run inside the paint event.
void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (settingsRestored && !firstProjectScheduled) {
        firstProjectScheduled = true;
        QTimer::singleShot(500, this, &MainWindow::start);
    }
}

// The "[*]" is Qt's placeholder for the modified mark: setWindowModified needs it in the title to
// show unsaved changes.
void MainWindow::updateWindowTitle()
{
    setWindowTitle(QCoreApplication::translate("QMainWindow", "%1 - %2 [*]")
                       .arg(Customization::applicationName(), projectNameOrDefault()));
}

// A running timer is left alone, so a steady stream of requests still gets an update 100 ms after
// the first one instead of pushing it back each time.
void MainWindow::startProjectInfoTimer()
{
    if (!projectInfoTimer->isActive())
        projectInfoTimer->start();
}

// Rewrites everything derived from the project: the export dialog's name, the total time, the
// format summary and the title. Without a composition or a range the time is "00:00".
void MainWindow::updateProjectInfo()
{
    if (exportDialog)
        exportDialog->setProjectName(projectNameOrDefault());
    const Timeline::Object* timeline = timelineProvider->timeline;
    int seconds = 0;
    if (timeline && timeline->composition && timeline->composition->range) {
        const Composition::Range* range = timeline->composition->range;
        // The range is in milliseconds and the rest is cut off: 90500 gives 90 seconds, shown as
        // "01:30".
        seconds = static_cast<int>((range->to - range->from) / 1000);
    }
    ui->totalTime->setText(Format::time(seconds));
    // The format stays blank while hasProject is unset and projectQuestions is not zero.
    const bool shown = timeline && (hasProject || projectQuestions == 0);
    // The timeline is passed twice because it is both the video and the audio record.
    ui->projectSettings->setText(shown ? Format::projectSettings(timeline, timeline) : QString());
    updateWindowTitle();
}

// The enum values double as page indexes of the stacked widget, so their order must match the
// form's pages.
void MainWindow::showSaveStatePage(SaveStatePage page)
{
    ui->stackedSaveState->setCurrentIndex(page);
}

MainWindow::SaveStatePage MainWindow::saveStatePage() const
{
    return static_cast<SaveStatePage>(ui->stackedSaveState->currentIndex());
}

// An automatic save is shown only when the indicator is empty, so it never replaces the page of a
// save by the user. An ordinary save takes over whatever page is showing. Either one restarts the
// timer.
void MainWindow::updateSaveState(bool isSaving, bool isAutoSaving)
{
    if (saveStatePage() == SaveStateEmpty && isAutoSaving) {
        showSaveStatePage(SaveStateAutoSaving);
        saveStateTimer->start();
    }
    if (isSaving) {
        showSaveStatePage(SaveStateSaving);
        saveStateTimer->start();
    }
    setWindowModified(!isProjectSaved());
}

// Moves on by time, not by the save's end: "saving" turns into "saved" after 500 ms and clears
// after another 500, while the automatic save's page clears directly.
void MainWindow::updateSaveStateDelayed()
{
    if (saveStatePage() == SaveStateSaving) {
        showSaveStatePage(SaveStateSaved);
        saveStateTimer->start();
    } else {
        showSaveStatePage(SaveStateEmpty);
    }
}

// Entries on the window's undo stack come before the project's history; only when that stack is
// empty does the request go to the timeline.
void MainWindow::executeUndo()
{
    if (!undoHandlerStack->empty())
        undoHandlerStack->undo();
    else
        timelineProvider->sendUndoRedo(State::UndoRedo<Timeline::Object>::Undo);
}

// Uses the same test as executeUndo, so both act on the same history as long as the stack's state
// does not change between them.
void MainWindow::executeRedo()
{
    if (!undoHandlerStack->empty())
        undoHandlerStack->redo();
    else
        timelineProvider->sendUndoRedo(State::UndoRedo<Timeline::Object>::Redo);
}

// Opens the title editor on the clip, lets events run for half a second, then stops the player and
// returns it to where it stood.
void MainWindow::editOverlay(const Timeline::Clip* clip)
{
    Road road(this);
    QPointer<MainWindow> self(this);
    // Read before the editor opens, so that whatever moves the player afterwards does not alter
    // the position to return to.
    const qint64 position = ui->playerControlPanel->currentPosition();
    ui->playerView->overlayEditor()->edit(clip);
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
    // The local loop handles any event, the closing of the window included, so members may be used
    // only if the window still exists.
    if (!self)
        return;
    ui->playerControlPanel->stop();
    ui->playerControlPanel->seekTo(position);
}

void MainWindow::gotoAddMediaPage()
{
    // Each of the three page methods records itself here, which lets gotoVoiceOverPage return to
    // the page that was open before.
    lastPage = [this] { gotoAddMediaPage(); };
    ui->mediaButton->setChecked(true);
    ui->transitionsButton->setChecked(false);
    ui->titlesButton->setChecked(false);
    ui->workspaceWidget->gotoAddMediaPage();
}

void MainWindow::gotoTransitionsPage()
{
    lastPage = [this] { gotoTransitionsPage(); };
    ui->mediaButton->setChecked(false);
    ui->transitionsButton->setChecked(true);
    ui->titlesButton->setChecked(false);
    ui->workspaceWidget->gotoTransitionsPage();
}

void MainWindow::gotoTitlesPage()
{
    lastPage = [this] { gotoTitlesPage(); };
    ui->mediaButton->setChecked(false);
    ui->transitionsButton->setChecked(false);
    ui->titlesButton->setChecked(true);
    ui->workspaceWidget->gotoTitlesPage();
}

// Does not record itself in lastPage: closing the voice-over page leads back to the page before
// it. None of the three buttons stays checked while it is open.
void MainWindow::gotoVoiceOverPage(bool open)
{
    if (open) {
        ui->mediaButton->setChecked(false);
        ui->transitionsButton->setChecked(false);
        ui->titlesButton->setChecked(false);
        ui->workspaceWidget->gotoVoiceOverPage();
    } else if (lastPage) {
        lastPage();
    }
}

// Editing and project actions are off in full screen and come back together on leaving it.
void MainWindow::playerFullscreenChanged(bool fullScreen)
{
    availabilityController->setEditingEnabled(!fullScreen);
    availabilityController->setProjectActionsEnabled(!fullScreen);
}

// Meant as a slot: sender is null on a direct call, and then nothing happens.
void MainWindow::updateFocus()
{
    if (auto* widget = qobject_cast<QWidget*>(sender()))
        widget->setFocus(Qt::MouseFocusReason);
}

// Stores the layout that restoreSettings reads back; a splitter added to one of the two has to be
// added to the other.
void MainWindow::saveSettings()
{
    Settings::setMainWindowGeometry(saveGeometry());
    // The 0 is the state's version. restoreState refuses a state saved under another number, so
    // both calls must agree.
    Settings::setMainWindowState(saveState(0));
    Settings::setSplitterMainGeometry(ui->splitterMain->saveGeometry());
    Settings::setSplitterMainState(ui->splitterMain->saveState());
    Settings::setSplitterTopPanelGeometry(ui->splitterTopPanel->saveGeometry());
    Settings::setSplitterTopPanelState(ui->splitterTopPanel->saveState());
}

// Values that were never stored are empty and skipped, which leaves the form's own layout in
// place, as on a first run.
void MainWindow::restoreSettings()
{
    const QByteArray geometry = Settings::mainWindowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = Settings::mainWindowState();
    if (!state.isEmpty())
        restoreState(state, 0);
    const QByteArray mainGeometry = Settings::splitterMainGeometry();
    if (!mainGeometry.isEmpty())
        ui->splitterMain->restoreGeometry(mainGeometry);
    const QByteArray mainState = Settings::splitterMainState();
    if (!mainState.isEmpty())
        ui->splitterMain->restoreState(mainState);
    const QByteArray topGeometry = Settings::splitterTopPanelGeometry();
    if (!topGeometry.isEmpty())
        ui->splitterTopPanel->restoreGeometry(topGeometry);
    const QByteArray topState = Settings::splitterTopPanelState();
    if (!topState.isEmpty())
        ui->splitterTopPanel->restoreState(topState);
    // Set even if nothing was stored, because paintEvent waits for it before it schedules the
    // start.
    settingsRestored = true;
}

void MainWindow::showProjectSettings()
{
    Road road(this);
    const Timeline::Object* timeline = timelineProvider->timeline;
    ProjectSettingsDialog dialog(this);
    // The timeline stands for both the video and the audio source.
    dialog.setSources(timeline, timeline);
    dialog.exec();
}

void MainWindow::showPreferences()
{
    Road road(this);
    QPointer<MainWindow> self(this);
    {
        // The language menu's actions go into the dialog, so it works with the same entries as the
        // menu.
        PreferencesDialog dialog(ui->menuLanguage->actions(), this);
        if (Application* app = application()) {
            if (auto customization = app->GetCustomizationManager())
                customization->UpdateControls(&dialog);
        }
        dialog.exec();
    }
    // Lets the export dialog take up what the preferences may have changed. The window is checked
    // first because exec ran a nested loop.
    if (self && exportDialog)
        exportDialog->updateSettings();
}

void MainWindow::showSlideshowMaster()
{
    Road road(this);
    SlideshowMaster wizard(this);
    wizard.setTimeline(timelineProvider->timeline);
    wizard.exec();
}

void MainWindow::showFileInfo(const Media::File* file)
{
    Dialog::showFileInfo(file);
}

void MainWindow::checkForUpdates()
{
    Update::check(this);
}

void MainWindow::showTimelineScale(QString text)
{
    ui->scaleSlider->setToolTip(text);
}

// Without a composition there is nothing to export. stopAll goes out before the dialog opens, so
// its receivers hear of it before the export can begin.
void MainWindow::exportToMediaFile()
{
    if (!timelineProvider->timeline->composition)
        return;
    Road road(this);
    emit stopAll();
    if (exportDialog)
        exportDialog->exec();
}

// With another application class, Qt's application name serves as both title and text.
void MainWindow::showAbout()
{
    QString title;
    QString text;
    if (Application* app = application()) {
        title = app->ApplicationName();
        text = app->GetFullApplicationName();
    } else {
        title = text = QCoreApplication::applicationName();
    }
    QMessageBox::about(this, title, text);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The generated retranslateUi puts the form's own texts back, so the texts computed at run time
// have to be written after it. updateProjectInfo also renews the title.
void MainWindow::retranslate()
{
    ui->retranslateUi(this);
    updateProjectInfo();
    setWindowModified(!isProjectSaved());
    timelineProvider->fileOpenHandler->retranslate();
}

QColor MainWindow::linkColor() const
{
    return QPalette().brush(QPalette::Link).color();
}

// Changes the palette of the whole application, with visited links in the same colour as new ones.
// The property carries the colour as a style text such as "color: #0000ff".
void MainWindow::setLinkColor(const QColor& color)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Link, QBrush(color));
    palette.setBrush(QPalette::All, QPalette::LinkVisited, QBrush(color));
    QApplication::setPalette(palette);
    qApp->setProperty("linkStyle", QStringLiteral("color: %1").arg(color.name()));
}

// Switching the player between the project and the previews.

void MainWindow::showComposition(const Composition::Object* composition, bool editing)
{
    ui->playerControlPanel->setComposition(composition);
    // Done after the player has received the composition, so the saved position applies to the one
    // now shown.
    if (editing)
        timelineProvider->compositionObserver->restorePosition();
    availabilityController->setComposition(composition);
    availabilityController->setEditingEnabled(editing);
}

// Puts a preview into the player and starts it, with editing off until showProjectComposition
// brings the project back.
void MainWindow::showPreviewComposition(const Composition::Object* preview)
{
    const Composition::Object* project = timelineProvider->timeline->composition;
    TimelineProvider::CompositionObserver* observer = timelineProvider->compositionObserver;
    // The position is saved only when leaving the project. Going from one preview to another keeps
    // the project's position instead of overwriting it with a preview's.
    if (shownComposition() == project) {
        const Composition::Object* observed = observer->observed();
        if (observed && observed->marker)
            observer->savedPosition = observed->marker->position;
    }
    ui->playerControlPanel->setComposition(preview);
    ui->playerControlPanel->start(false);
    availabilityController->setComposition(preview);
    availabilityController->setEditingEnabled(false);
}

// The composition is read from the provider's record at each call, so the player gets the current
// one.
void MainWindow::showTransitionComposition()
{
    showPreviewComposition(transitionPreviewProvider->record()->composition);
}

void MainWindow::showOverlayComposition()
{
    showPreviewComposition(overlayPreviewProvider->record()->composition);
}

// Returns early if the project is already shown; otherwise restoring the saved position would move
// the player away from where the user is now.
void MainWindow::showProjectComposition()
{
    const Composition::Object* project = timelineProvider->timeline->composition;
    if (shownComposition() == project)
        return;
    showComposition(project, true);
}

#include "moc_MainWindow.cpp"
