// The dialogs of the main window over the real window and controllers, answered by a script as a user would: each
// menu entry and button opens its dialog, and what the user does there reaches the project (the project settings,
// the new project's format or a chosen project, the clip inspector's edits, the slideshow), the export dialog (the
// project's name, playback stopped before it shows, the folders from the preferences).
#include "MainWindowStage.h"

#include "ClipPropertiesInspector.h"
#include "ExportDialog.h"
#include "NewProjectDialog.h"
#include "PreferencesDialog.h"
#include "ProjectSettingsDialog.h"
#include "ProjectSettingsWidget.h"
#include "SlideshowMaster.h"
#include "TimelineScene.h"

#include "../ui/DialogScript.h"
#include "Filesystem.h"
#include "settings/Settings.h"

#include "logic/Device/VideoImpl.h"
#include "logic/Transition/Registrator.h"

#include "Korrin/Gui/FileInfoDialog.h"
#include "Korrin/Player/VideoPlaybackOpenglWindow.h"
#include "Playback/Object.h"
#include "PlayerControlPanel.h"
#include "PlayerView.h"
#include "Timeline/View.h"

#include <QScreen>
#include <QWindow>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace MainWindowTest {
namespace {

using DialogTest::DialogScript;

// Clicks the button in the first button box that has it. When none has, it records a failure and
// rejects the dialog, so a modal dialog does not stay open and hold up the test.
void press(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    for (auto* box : dialog->findChildren<QDialogButtonBox*>()) {
        if (QPushButton* button = box->button(which)) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no such button in " << dialog->metaObject()->className();
    dialog->reject();
}

// The project's size and sample rate as one value, so that a single assertion compares all three
// fields and a failure prints through operator<<, for example as 1280x720 44100 Hz.
struct Format
{
    int width, height, sampleRate;
    friend bool operator==(const Format& a, const Format& b)
    {
        return a.width == b.width && a.height == b.height && a.sampleRate == b.sampleRate;
    }
    friend bool operator!=(const Format& a, const Format& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const Format& f)
    {
        return out << f.width << "x" << f.height << " " << f.sampleRate << " Hz";
    }
};

// The fixed 22050 Hz differs from the 44100 Hz the new-project preset has, so a project that ends
// up with 22050 must have taken its format from these settings.
void storeLastUsed(int width, int height)
{
    Settings::setLastUsedVideoWidth(width);
    Settings::setLastUsedVideoHeight(height);
    Settings::setLastUsedVideoResize(0);
    Settings::setLastUsedAudioSampleRate(22050);
    Settings::setLastUsedAudioChLayout(1);
}

// The window after its deferred start, with a movie of two clips (picture and sound) in its project.
struct DialogStage : WindowStage
{
    DialogStage()
    {
        // Both settings are written before the window shows, because the export dialog is waited
        // for after that and offers this folder as its first destination.
        Settings::setDontShowNewProjectDialog(false);
        Settings::setExportPath(path("movies"));
        window->show();
        // The export dialog's existence marks the end of the deferred start. EXPECT is used since
        // googletest's ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(runUntil([&] { return exportDialog() != nullptr; }));
    }

    // Gives null until the deferred start has made the dialog; from then on the one dialog stays a
    // child of the window, shown or hidden.
    ExportDialog* exportDialog() const { return window->findChild<ExportDialog*>(); }
    Format format() const { return { timeline().width, timeline().height, timeline().sampleRate }; }
    // Adds a copy of the movie under the stage's own path. The count given to addFiles is the
    // present one plus two, for the picture and the sound: 2 on an empty timeline.
    bool addMovie(const char* name = "dialogs-movie.mp4")
    {
        const QString copy = path(name);
        QFile::copy(movie(name, 1), copy);
        return addFiles({ copy }, timeline().clips.size() + 2);
    }
    // Takes the first match in the order of the clips container, or null when the track is empty,
    // so it suits tests with one clip on the track. The tests that change a clip ask again while
    // they wait for the result.
    const Timeline::Clip* clipOn(Timeline::TrackType track) const
    {
        for (const auto& entry : timeline().clips) {
            if (entry.second.track == track)
                return entry.first;
        }
        return nullptr;
    }
    // Clicks a button or triggers an action once the availability controller lets the user reach it.
    bool use(QObject* control) const
    {
        // QAction is not a QAbstractButton, hence the two casts. A null control fails both and
        // gives false, so a lookup that found nothing ends in the caller's assertion. The wait is
        // needed because trigger() and click() do nothing on a disabled control.
        if (auto* action = qobject_cast<QAction*>(control)) {
            if (!runUntil([&] { return action->isEnabled(); }, 5000))
                return false;
            action->trigger();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button || !runUntil([&] { return button->isEnabled(); }, 5000))
            return false;
        button->click();
        return true;
    }
};

TEST(MainWindowDialogs, EachEntryOpensItsDialog)
{
    DialogStage stage;
    ASSERT_TRUE(stage.addMovie());
    ASSERT_TRUE(stage.project().save(stage.path("entries.zvrj"))); // a new project then asks nothing before
    // The clip settings work on the selection, and use() gives up on a control that stays disabled
    // for 5 seconds.
    stage.form().timeline->selectAll();
    Ui_MainWindow& form = stage.form();
    const struct
    {
        const char* entry;
        QObject* control;
        const char* dialog;
    } cases[] = {
        { "project settings menu entry", form.actionProjectSettings, "ProjectSettingsDialog" },
        { "project settings button", form.projectSettingsButton, "ProjectSettingsDialog" },
        { "preferences menu entry", form.actionPreferences, "PreferencesDialog" },
        { "slideshow button", form.editPanel->findChild<QToolButton*>("slideShowButton"), "SlideshowMaster" },
        { "clip settings button", form.editPanel->findChild<QToolButton*>("settingsButton"),
            "ClipPropertiesInspector" },
        { "export menu entry", form.actionSaveMovieToMediaFile, "ExportDialog" },
        { "export button", form.exportButton, "ExportDialog" },
        // Last: it empties the project.
        { "new project menu entry", form.actionNewProject, "NewProjectDialog" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new script for each entry, so that seen holds just the dialogs this entry opened.
        DialogScript script;
        // Registered for the base class, so a wrong dialog is dismissed as well and shows up as a
        // different class name in the comparison below.
        script.on<QDialog>([](QDialog* shown) { shown->reject(); });
        ASSERT_TRUE(stage.use(c.control));
        // Waits for the modal dialog to be gone too, so that the next entry does not start while
        // this one is still closing.
        ASSERT_TRUE(runUntil([&] { return script.finished() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(script.seen, std::vector<std::string> { c.dialog });
    }
    // The dialogs of one use are gone; the inspector and the export dialog stay for the next.
    EXPECT_TRUE(stage.window->findChildren<ProjectSettingsDialog*>().isEmpty());
    EXPECT_TRUE(stage.window->findChildren<PreferencesDialog*>().isEmpty());
    EXPECT_TRUE(stage.window->findChildren<SlideshowMaster*>().isEmpty());
    EXPECT_TRUE(stage.window->findChildren<NewProjectDialog*>().isEmpty());
    EXPECT_EQ(stage.window->findChildren<ClipPropertiesInspector*>().size(), 1);
    EXPECT_EQ(stage.window->findChildren<ExportDialog*>().size(), 1);
}

TEST(MainWindowDialogs, ProjectSettingsOkChangesTheProjectsFormatAndCancelDoesNot)
{
    // Each answer gets its own stage; otherwise the Cancel run would start from the format the OK
    // run had set.
    for (const bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DialogStage stage;
        const Format before = stage.format();
        // The starting format must differ from the chosen one, or OK and Cancel could not be told
        // apart. The extra parentheses keep the macro from splitting the braces at their commas.
        ASSERT_NE(before, (Format { 1920, 1080, 48000 }));
        DialogScript script;
        script.on<ProjectSettingsDialog>([ok](ProjectSettingsDialog* shown) {
            shown->settingsWidget()->selectResolution(1920, 1080);
            shown->findChild<QComboBox*>("sampleRate")->setCurrentText("48000");
            press(shown, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        stage.window->showProjectSettings();
        EXPECT_TRUE(script.finished());
        const Format expected = ok ? Format { 1920, 1080, 48000 } : before;
        // Compared without waiting: the format has to be in the timeline by the time
        // showProjectSettings() returns, while the label below is given 2 seconds to catch up.
        EXPECT_EQ(stage.format(), expected);
        // The information line follows.
        const QString size = QString("%1x%2").arg(expected.width).arg(expected.height);
        EXPECT_TRUE(runUntil([&] { return stage.form().projectSettings->text().contains(size); }, 2000))
            << stage.form().projectSettings->text().toStdString();
    }
}

TEST(MainWindowDialogs, ANewProjectTakesTheDialogsFormatOrTheLastUsedOne)
{
    enum class Answer { FourToThree, CloseDontShowAgain };
    // The 4:3 button keeps the width of the 1280x720 preset, and 1280 * 3 / 4 gives the height of
    // 960; the preset's 44100 Hz stays. The second format is what storeLastUsed(1024, 768) writes,
    // with its 22050 Hz.
    const struct
    {
        const char* name;
        Answer answer;
        Format format;
        bool dontShowAfter;
    } cases[] = {
        // OK stores the applied format as the last-used one, which the project then takes.
        { "4:3 and OK", Answer::FourToThree, { 1280, 960, 44100 }, false },
        // Closing applies the last-used format stored before.
        { "closed, don't show again", Answer::CloseDontShowAgain, { 1024, 768, 22050 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogStage stage;
        storeLastUsed(1024, 768);
        ASSERT_TRUE(stage.addMovie());
        stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Flush); // nothing to ask before
        // Gives the project a save path, so that the empty path checked after newProject() shows
        // it was reset.
        ASSERT_TRUE(stage.project().save(stage.path("before.zvrj")));

        DialogScript script;
        script.on<NewProjectDialog>([&](NewProjectDialog* shown) {
            // The 16:9 preset is on the project before the dialog shows.
            EXPECT_EQ(stage.format(), (Format { 1280, 720, 44100 }));
            if (c.answer == Answer::FourToThree) {
                shown->findChild<QToolButton*>("stdScreenButton")->click();
                press(shown, QDialogButtonBox::Ok);
            } else {
                shown->findChild<QCheckBox*>("dontShowCheckBox")->setChecked(true);
                shown->close();
            }
        });
        stage.window->newProject();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(stage.format(), c.format);
        EXPECT_TRUE(stage.timeline().clips.empty());
        // Taking on a format must not count as an edit: the new project is saved in state though
        // it has no path yet.
        EXPECT_TRUE(stage.state().isSaved);
        EXPECT_TRUE(stage.project().savePath().isEmpty());
        EXPECT_EQ(Settings::dontShowNewProjectDialog(), c.dontShowAfter);

        // The next new project: the dialog again, or straight to the last-used format.
        storeLastUsed(640, 480);
        DialogScript next;
        next.on<NewProjectDialog>([](NewProjectDialog* shown) { shown->close(); });
        stage.window->newProject();
        // When no dialog is due there is no event to wait for, so a fixed pause gives one that
        // opens by mistake the time to reach the script.
        QTest::qWait(100);
        // A script whose dialog does not come stays unfinished, so finished() has to be the
        // opposite of the stored choice.
        EXPECT_EQ(next.finished(), !c.dontShowAfter);
        EXPECT_EQ(next.seen.empty(), c.dontShowAfter);
        // Both ways end in the same format, as closing the dialog applies the last-used one just
        // as skipping it does.
        EXPECT_EQ(stage.format(), (Format { 640, 480, 22050 }));
        EXPECT_TRUE(stage.state().isSaved);
    }
}

TEST(MainWindowDialogs, AProjectChosenInTheNewProjectDialogOpensAfterItCloses)
{
    DialogStage stage;
    const QString other = stage.path("other.zvrj");
    ASSERT_TRUE(stage.addMovie());
    ASSERT_TRUE(stage.project().save(other));
    // Prepare followed by Ready empties the timeline without going through the window. The
    // assertion below confirms it, so the two clips found at the end must come from the loaded
    // file.
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    ASSERT_TRUE(stage.timeline().clips.empty());
    storeLastUsed(1024, 768);

    QSignalSpy loads(stage.window, &MainWindow::projectLoaded);
    // Starts at -1 so that a handler that did not run cannot pass for a count of 0.
    int loadsWhileShown = -1;
    // The chooser's answer is set up before the click that opens the chooser.
    stage.choosers.answer({ other });
    DialogScript script;
    script.on<NewProjectDialog>([&](NewProjectDialog* shown) {
        loadsWhileShown = loads.count();
        shown->findChild<QToolButton*>("openButton")->click();
    });
    stage.window->newProject();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(loadsWhileShown, 0);
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(stage.project().savePath(), other);
    EXPECT_EQ(stage.timeline().clips.size(), 2u);
    EXPECT_EQ(Settings::lastUsedVideoWidth(), 1024) << "a chosen project stores no format";
}

TEST(MainWindowDialogs, AnOpenRequestWhileTheNewProjectDialogShowsClosesItAndOpensAfterwards)
{
    DialogStage stage;
    const QString other = stage.path("other.zvrj");
    ASSERT_TRUE(stage.addMovie());
    ASSERT_TRUE(stage.project().save(other));
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    storeLastUsed(1024, 768);

    DialogScript script;
    // This handler neither presses a button nor closes the dialog. If the request did not close
    // it, newProject() would stay in the modal dialog. The call is made by name and, within one
    // thread, runs directly inside the handler.
    script.on<NewProjectDialog>([&](NewProjectDialog*) {
        // The operating system asks to open a project while the dialog shows: the dialog closes by itself.
        QMetaObject::invokeMethod(stage.window, "openProject", Q_ARG(QString, other));
    });
    stage.window->newProject();
    EXPECT_TRUE(script.finished());
    // A dialog closed by the request must leave the choice as the stage set it.
    EXPECT_FALSE(Settings::dontShowNewProjectDialog());
    EXPECT_EQ(stage.project().savePath(), other);
    EXPECT_EQ(stage.timeline().clips.size(), 2u);
}

TEST(MainWindowDialogs, TheInspectorOpensFromTheTimelineAndItsEditIsOneUndoStep)
{
    DialogStage stage;
    ASSERT_TRUE(stage.addMovie());
    ASSERT_TRUE(runUntil([&] { return !stage.state().isSaved; }));
    const Timeline::Clip* video = stage.clipOn(Timeline::VideoTrack);
    const Timeline::Clip* sound = stage.clipOn(Timeline::VideoAudioTrack);
    ASSERT_TRUE(video && sound);
    // The known starting value, which the undo below has to bring back.
    ASSERT_EQ(sound->volume, 100);

    // The timeline's properties entry over the selected movie: the volume of its sound.
    stage.form().timeline->selectAll();
    QAction* properties = nullptr;
    // Finds the entry by its visible text and keeps null when there is none; if several carry the
    // text, the last one wins.
    for (QAction* action : stage.form().timeline->menuActions())
        properties = action->text() == "Properties" ? action : properties;
    ASSERT_NE(properties, nullptr);
    DialogScript script;
    script.on<ClipPropertiesInspector>([](ClipPropertiesInspector* shown) {
        shown->findChild<QSlider*>("volume")->setValue(40);
        press(shown, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(stage.use(properties));
    // Checked with no wait, so the inspector has to be answered and closed by the time the entry's
    // trigger() returns.
    EXPECT_TRUE(script.finished());
    ASSERT_TRUE(runUntil([&] { return stage.clipOn(Timeline::VideoAudioTrack)->volume == 40; }));
    // One undo must take the volume from 40 back to 100. If the slider and the OK button had each
    // stored a step, a single undo would not be enough.
    stage.window->executeUndo();
    ASSERT_TRUE(runUntil([&] { return stage.clipOn(Timeline::VideoAudioTrack)->volume == 100; }));

    // A transition's request opens the same inspector.
    DialogScript transition;
    transition.on<ClipPropertiesInspector>([](ClipPropertiesInspector* shown) { shown->reject(); });
    // Emits the scene's signal directly in place of a click on a transition. The script is checked
    // right after, so the window has to run the inspector within the emit.
    emit stage.form().timeline->timelineScene()->requestShowTransitionInspector(stage.clipOn(Timeline::VideoTrack));
    EXPECT_TRUE(transition.finished());
    EXPECT_EQ(transition.seen, std::vector<std::string> { "ClipPropertiesInspector" });
}

// The timeline's own menu and clips ask the window's panels for the work: the rotation of the selected clips, playback
// and a file's information.
TEST(MainWindowDialogs, TheTimelinesRequestsReachThePanelsThatDoTheWork)
{
    DialogStage stage;
    ASSERT_TRUE(stage.addMovie());
    stage.form().timeline->selectAll();
    // Returns null for a text that is not in the menu, which use() turns into a failed assertion.
    const auto entry = [&](const QString& text) {
        QAction* found = nullptr;
        for (QAction* action : stage.form().timeline->menuActions())
            found = action->text() == text ? action : found;
        return found;
    };
    ASSERT_TRUE(stage.use(entry("Rotate")));
    EXPECT_TRUE(runUntil([&] { return stage.clipOn(Timeline::VideoTrack)->angle == 90; }));

    // The spy is set up before the first toggle, so the first change of state is recorded. The
    // last signal's argument is the current state, and the list has to be non-empty before last()
    // may be read.
    QSignalSpy playing(stage.form().playerControlPanel, &PlayerControlPanel::playingStateChanged);
    ASSERT_TRUE(stage.use(entry("Play / Pause")));
    EXPECT_TRUE(runUntil([&] { return !playing.isEmpty() && playing.last().at(0).toBool(); }));
    // The same entry toggles, so its second use has to bring the state back to not playing.
    ASSERT_TRUE(stage.use(entry("Play / Pause")));
    EXPECT_TRUE(runUntil([&] { return !playing.last().at(0).toBool(); }));

    DialogScript info;
    info.on<Korrin::Gui::FileInfoDialog>([](Korrin::Gui::FileInfoDialog* shown) { shown->reject(); });
    emit stage.form().timeline->timelineScene()->fileInfoRequested(stage.clipOn(Timeline::VideoTrack)->file);
    EXPECT_TRUE(info.finished());
    EXPECT_EQ(info.seen, std::vector<std::string> { "Korrin::Gui::FileInfoDialog" });
}

TEST(MainWindowDialogs, TheExportDialogCarriesTheProjectsNameAndShowsOnceThePlayerStopped)
{
    DialogStage stage;
    ExportDialog* exporter = stage.exportDialog();
    // The dialog exists while hidden, so its name field can be followed before it is shown.
    auto* name = exporter->findChild<QLineEdit*>("name");
    EXPECT_EQ(name->text(), "New Project");
    ASSERT_TRUE(stage.addMovie());
    ASSERT_TRUE(stage.project().save(stage.path("My.Film.zvrj")));
    // Just the last suffix is dropped: My.Film.zvrj becomes My.Film, not My.
    ASSERT_TRUE(runUntil([&] { return name->text() == "My.Film"; }, 2000)) << name->text().toStdString();

    // Both spies start after the project is saved and before playback, so the count of stops
    // covers just the playback and the export below.
    QSignalSpy stops(stage.window, &MainWindow::stopAll);
    QSignalSpy playing(stage.form().playerControlPanel, &PlayerControlPanel::playingStateChanged);
    stage.form().playerControlPanel->start(true);
    ASSERT_TRUE(runUntil([&] { return !playing.isEmpty() && playing.last().at(0).toBool(); }));

    // As -1 is no possible count, a dialog that did not show fails the comparison with 1.
    int stopsWhenShown = -1;
    QString nameWhenShown;
    QString settingsWhenShown;
    DialogScript script;
    // The export dialog has two steps, one on each side of the project settings: the first opens
    // the settings from within the dialog, the last reads the label once they are applied. The
    // order of registration is the order expected in seen.
    script.on<ExportDialog>([&](ExportDialog* shown) {
        stopsWhenShown = stops.count();
        nameWhenShown = shown->findChild<QLineEdit*>("name")->text();
        // The project settings asked for from the export dialog reach the project, and the export dialog shows them.
        shown->findChild<QToolButton*>("projectSettingsButton")->click();
    });
    script.on<ProjectSettingsDialog>([](ProjectSettingsDialog* shown) {
        shown->settingsWidget()->selectResolution(1920, 1080);
        press(shown, QDialogButtonBox::Ok);
    });
    script.on<ExportDialog>([&](ExportDialog* shown) {
        settingsWhenShown = shown->findChild<QLabel*>("projectSettings")->text();
        shown->reject();
    });
    stage.window->exportToMediaFile();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.seen, (std::vector<std::string> { "ExportDialog", "ProjectSettingsDialog", "ExportDialog" }));
    // Exactly one stop had been sent when the export dialog showed, so the request to stop comes
    // before the dialog and is not repeated.
    EXPECT_EQ(stopsWhenShown, 1);
    EXPECT_EQ(nameWhenShown, "My.Film");
    EXPECT_TRUE(settingsWhenShown.contains("1920")) << settingsWhenShown.toStdString();
    // The new size stays in the project although the export dialog itself was rejected.
    EXPECT_EQ(stage.format().width, 1920);
    // Waited for, since the panel may report the stop later than the window asks for it.
    EXPECT_TRUE(runUntil([&] { return !playing.last().at(0).toBool(); }));
}

TEST(MainWindowDialogs, TheExportDialogOffersTheFolderLeftByThePreferences)
{
    // The two ways in which the export folder can change while the preferences are open: through
    // the dialog's own field, or directly in the settings with the dialog then cancelled. Both
    // must reach the export dialog's list.
    const struct
    {
        const char* name;
        bool ok;
    } cases[] = { { "typed in, OK", true }, { "set elsewhere meanwhile, Cancel", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogStage stage;
        auto* destination = stage.exportDialog()->findChild<QComboBox*>("destination");
        // The list shows cleaned paths, so the expected folder is cleaned in the same way. This
        // first check also fixes the starting value that the change has to replace.
        EXPECT_EQ(destination->itemText(0), Filesystem::cleanPath(stage.path("movies")));
        const QString folder = stage.path("elsewhere");
        DialogScript script;
        script.on<PreferencesDialog>([&](PreferencesDialog* shown) {
            if (c.ok) {
                shown->findChild<QLineEdit*>("videoSavePath")->setText(folder);
                press(shown, QDialogButtonBox::Ok);
            } else {
                // The setting changes while the dialog is open, so the list is right just when the
                // folder is read again after the dialog closes, even on Cancel.
                Settings::setExportPath(folder);
                press(shown, QDialogButtonBox::Cancel);
            }
        });
        stage.window->showPreferences();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(destination->itemText(0), Filesystem::cleanPath(folder));
    }
}

// Several files chosen at once in the Add Media File chooser: every one reaches the timeline, the movies with their
// picture and sound, the picture and the sound alone.
TEST(MainWindowDialogs, AddMediaFileWithSeveralChosenFilesPlacesEveryOne)
{
    DialogStage stage;
    // The order matters for the final comparison: 0 and 1 are the movies, 2 is the picture and 3
    // the sound.
    QStringList files;
    for (const char* name : { "add-one.mp4", "add-two.mp4" }) {
        files << stage.path(name);
        ASSERT_TRUE(QFile::copy(movie(name, 1), files.back()));
    }
    files << QString::fromStdString(
        MediaFixtures::Generate("add-red.png", { "-f", "lavfi", "-i", "color=red:size=160x120", "-frames:v", "1" }));
    files << QString::fromStdString(
        MediaFixtures::Generate("add-tone.wav", { "-f", "lavfi", "-i", "sine=frequency=1000:duration=1" }));
    stage.choosers.answer(files);
    ASSERT_TRUE(stage.use(stage.form().actionAddMediaFile));
    // One chooser call has to deliver the four files together.
    ASSERT_EQ(stage.choosers.calls().size(), 1u);
    EXPECT_EQ(stage.choosers.calls().front().caption, "Open Media Files");
    // Two movies with two clips each, plus one for the picture and one for the sound, make 6.
    ASSERT_TRUE(runUntil([&] { return stage.timeline().clips.size() == 6; }))
        << stage.timeline().clips.size() << " clips";
    std::map<QString, int> clipsOf;
    // A clip without a file or path is counted under the empty string. The expected map has no
    // such key, so the comparison fails instead of passing over the clip.
    for (const auto& entry : stage.timeline().clips)
        ++clipsOf[entry.first->file && entry.first->file->path ? QString(*entry.first->file->path) : QString()];
    EXPECT_EQ(clipsOf, (std::map<QString, int> { { files[0], 2 }, { files[1], 2 }, { files[2], 1 }, { files[3], 1 } }));
}

// Moves clips as the timeline's drags do: one change of the timeline.
struct Mover : Timeline::View
{
    // Agent is a virtual base here, so the most derived class has to construct it itself.
    Mover()
        : Message::Details::Agent("Mover", false)
    { }
    // The timeline comes in as const, and the callback works on the value the chain holds. Moves
    // that belong together go into one callback, so that picture and sound do not shift in
    // separate changes.
    void edit(const Timeline::Object* timeline, const std::function<void(Timeline::Object&)>& change)
    {
        auto chain = timelineChange(timeline);
        change(*chain.value);
    }
};

// Averages every fourth pixel of the middle half in both directions, so dark borders up to a
// quarter of the image wide do not count. A 160x120 image gives 20 * 15 = 300 samples. A null
// image, or one too small to give a sample, yields -1, which stays below the brightness limit used
// in the wait loops.
int meanGrey(const QImage& image)
{
    if (image.isNull())
        return -1;
    long long sum = 0;
    long long count = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 4, ++count)
            sum += qGray(image.pixel(x, y));
    return count ? int(sum / count) : -1;
}

// A clip dragged to the front rebuilds the project's composition; the preview shows the picture at the playhead
// again, not black.
TEST(MainWindowDialogs, AfterAClipIsDraggedThePreviewShowsThePictureAtThePlayhead)
{
    DialogStage stage;
    const QString one = stage.path("drag-one.mp4");
    const QString two = stage.path("drag-two.mp4");
    // The movies differ in length, 2 and 1 seconds, which sets the distances by which the clips
    // are moved below.
    ASSERT_TRUE(QFile::copy(movie("drag-one.mp4", 2), one));
    ASSERT_TRUE(QFile::copy(movie("drag-two.mp4", 1), two));
    ASSERT_TRUE(stage.addFiles({ one, two }, 4));
    PlayerControlPanel* panel = stage.form().playerControlPanel;
    PlayerView* view = stage.form().playerView;
    const Playback::Object* playback = panel->playback();
    QWindow* video = nullptr;
    // The renderer is looked up again on each try, because there may be none for the output yet;
    // the loop ends once it has a window.
    ASSERT_TRUE(runUntil([&] {
        auto* renderer = stage.controllers.deviceController.video().windowOf(view->videoOutput());
        video = renderer ? renderer->window() : nullptr;
        return video != nullptr;
    }));
    // Grabs the video window from the screen, so the test judges the picture that was presented
    // and not what the player reports. It reads the window found above and must not run before
    // that wait has succeeded.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return meanGrey(video->screen()->grabWindow(video->winId()).toImage().convertToFormat(QImage::Format_RGB32));
    };
    const auto settled = [&] { return !playback->isBusy && !playback->isWaiting; };
    // 500 ms lies inside the first movie now and inside the second, one-second movie after the
    // swap, so there is a picture at the playhead both times.
    panel->seekTo(500);
    // The mean runs from 0 to 255, and above 40 means clearly not black.
    ASSERT_TRUE(runUntil([&] { return settled() && view->currentPage() == PlayerView::VideoPage && shown() > 40; }))
        << "grey " << shown() << " page " << view->currentPage();

    Mover mover;
    mover.edit(&stage.timeline(), [&](Timeline::Object& timeline) {
        for (auto& [clip, timing] : timeline.clips) {
            const bool second = clip->file && clip->file->path && QString(*clip->file->path) == two;
            // Swaps the movies in one pass, picture and sound alike: the second goes from 2000 to
            // 0, the first from 0 to 1000, right behind the one-second movie.
            timing.timestamp = second ? timing.timestamp - 2000 : timing.timestamp + 1000;
        }
    });
    // Reads the stage's own timeline, not the edited value, so the test goes on after the change
    // has arrived there.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& [clip, timing] : stage.timeline().clips) {
            if (timing.track == Timeline::VideoTrack && timing.timestamp == 0)
                return clip->file && clip->file->path && QString(*clip->file->path) == two;
        }
        return false;
    })) << "the second movie leads";
    // A condition that stays false makes this a plain pause of 1.5 seconds, with the result
    // ignored. Without it the checks below could pass on the old picture before the rebuild has
    // begun.
    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(runUntil([&] { return settled() && view->currentPage() == PlayerView::VideoPage; }, 10000))
        << "page " << view->currentPage();
    // Checked apart from the page, so a failure tells a black picture from a player that did not
    // settle.
    EXPECT_TRUE(runUntil([&] { return shown() > 40; }, 10000))
        << "grey " << shown() << " at " << panel->currentPosition();
}

TEST(MainWindowDialogs, TheSlideshowGivesTheStillsTheirLengthAndTheVideoTrackItsTransitions)
{
    DialogStage stage;
    // Has to come before the dialog opens, so that the list has stock transitions to offer.
    Transition::Register();
    QStringList stills;
    for (const char* name : { "dialogs-still-1.png", "dialogs-still-2.png", "dialogs-still-3.png" })
        stills << QString::fromStdString(
            MediaFixtures::Generate(name, { "-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1" }));
    ASSERT_TRUE(stage.addFiles(stills, 3));
    int shownChoices = 0;
    DialogScript script;
    script.on<SlideshowMaster>([&](SlideshowMaster* shown) {
        auto* choices = shown->findChild<QComboBox*>("transitions");
        shownChoices = choices->count();
        choices->setCurrentIndex(3); // the first stock transition by name
        shown->findChild<QTimeEdit*>("slideDuration")->setTime(QTime(0, 0, 3));
        press(shown, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(stage.use(stage.form().editPanel->findChild<QToolButton*>("slideShowButton")));
    EXPECT_TRUE(script.finished());
    // Confirms that index 3 was there to choose, which takes at least four entries.
    ASSERT_GT(shownChoices, 3) << "the stock transitions are offered";
    // The transitions belong to the stills and add no clips of their own.
    ASSERT_EQ(stage.timeline().clips.size(), 3u);
    // Each still takes the slide length, and half of each transition at its ends on top.
    long long previousTransition = 0;
    // The calculation relies on the stills coming in track order, as each one uses the transition
    // of the one before. Nothing leads into the first, so it lasts 3000 + 1000 = 4000 ms; the
    // other two last 3000 + 1000 + 1000 = 5000 ms.
    for (const auto& placed : stage.timeline().trackTiming(Timeline::VideoTrack)) {
        const Timeline::ClipTiming& timing = stage.timeline().clips.at(placed.second);
        EXPECT_NE(placed.second->transition, nullptr);
        EXPECT_EQ(timing.transitionDuration, 2000);
        EXPECT_EQ(timing.duration - timing.transitionDuration / 2 - previousTransition / 2, 3000);
        previousTransition = timing.transitionDuration;
    }
}

} // namespace
} // namespace MainWindowTest
