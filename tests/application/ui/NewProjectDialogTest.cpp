// The new project dialog over the project timeline of the real timeline controller: the presets that apply at once
// and mark their buttons, the advanced area, OK storing the last-used format, a chosen project file that ends the
// dialog storing nothing, and the last-used format given to a project.
#include "DialogRun.h"
#include "DialogWorld.h"
#include "RecordingDialogs.h"

#include "NewProjectDialog.h"
#include "ProjectSettingsWidget.h"

#include "Filesystem.h"
#include "settings/Settings.h"

#include "widget/MLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace DialogTest {
namespace {

// One format in the order width, height, resize mode, sample rate, channel layout. The same type
// holds the stored settings and the project's values, so both can be compared with one literal;
// the output operator makes a failed comparison readable.
struct LastUsed
{
    int width, height, resize, rate, layout;
    friend bool operator==(const LastUsed& a, const LastUsed& b)
    {
        return a.width == b.width && a.height == b.height && a.resize == b.resize && a.rate == b.rate
            && a.layout == b.layout;
    }
    friend std::ostream& operator<<(std::ostream& out, const LastUsed& l)
    {
        return out << l.width << "x" << l.height << " resize " << l.resize << " " << l.rate << " Hz layout "
                   << l.layout;
    }
};

// Read afresh from the settings on each call, so a test can see whether a step has stored
// something.
LastUsed stored()
{
    return { Settings::lastUsedVideoWidth(), Settings::lastUsedVideoHeight(), Settings::lastUsedVideoResize(),
        Settings::lastUsedAudioSampleRate(), Settings::lastUsedAudioChLayout() };
}

void store(const LastUsed& l)
{
    Settings::setLastUsedVideoWidth(l.width);
    Settings::setLastUsedVideoHeight(l.height);
    Settings::setLastUsedVideoResize(l.resize);
    Settings::setLastUsedAudioSampleRate(l.rate);
    Settings::setLastUsedAudioChLayout(l.layout);
}

// The settings are shared by the whole process, so SetUp puts back those the tests rely on. The
// members, the dialog among them, are built before SetUp runs.
class NewProject : public testing::Test
{
protected:
    void SetUp() override
    {
        Settings::setKeepVideoAspect(true);
        // With no recent project, the chooser has to fall back to the project path set below.
        Filesystem::saveRecentProjects({});
        Settings::setProjectPath(world.folder.path() + "/projects");
        // The stored format and the project's format differ from each other and from both presets,
        // so a check can tell where a value came from.
        store({ 320, 240, 1, 8000, 1 });
        world.setFormat(1024, 768, 2, 22050, 1);
    }

    // Reads the live timeline, so a preset shows here as soon as it is applied, without OK.
    LastUsed project() const
    {
        const Timeline::Object* t = world.timeline;
        return { t->width, t->height, t->resizeMode, t->sampleRate, t->channelLayout };
    }
    QToolButton* button(const char* name) const { return dialog.findChild<QToolButton*>(name); }

    // Declared first, so the world is built before the dialog and outlives it.
    DialogWorld world;
    RecordingDialogs files;
    NewProjectDialog dialog;
};

TEST_F(NewProject, SourcesTakeTheWideScreenPresetBeforeShowing)
{
    EXPECT_EQ(dialog.windowTitle(), "New project");
    EXPECT_EQ(dialog.height(), 220);
    dialog.setSources(world.video(), world.audio());
    EXPECT_FALSE(dialog.isVisible());
    // The preset replaces the whole format that SetUp gave the project, sound included, not just
    // the picture size.
    EXPECT_EQ(project(), (LastUsed { 1280, 720, 0, 44100, 2 }));
    EXPECT_TRUE(button("wideScreenButton")->isChecked());
    EXPECT_FALSE(button("stdScreenButton")->isChecked());
    EXPECT_EQ(button("stdScreenButton")->toolTip(), "4:3");
    EXPECT_EQ(stored(), (LastUsed { 320, 240, 1, 8000, 1 })); // a preset stores nothing

    // 4:3 applies at once and swaps the buttons; clicking it again keeps it on.
    button("stdScreenButton")->click();
    // The width stays and the height follows the ratio: 1280 * 3 / 4 = 960.
    EXPECT_EQ(project(), (LastUsed { 1280, 960, 0, 44100, 2 }));
    EXPECT_FALSE(button("wideScreenButton")->isChecked());
    EXPECT_TRUE(button("stdScreenButton")->isChecked());
    button("stdScreenButton")->click();
    EXPECT_TRUE(button("stdScreenButton")->isChecked());
}

TEST_F(NewProject, TheAdvancedAreaMarksPresetsAndAppliesOnlyOnOk)
{
    dialog.setSources(world.video(), world.audio());
    // exec() blocks until the dialog ends, so the steps in the second function run from inside its
    // event loop and must end the dialog themselves.
    const Shown shown = drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            EXPECT_FALSE(running->findChild<QFrame*>("settingsFrame")->isVisible());
            QTest::mouseClick(running->findChild<MLabel*>("advancedSettingsLabel"), Qt::LeftButton);
            QTest::qWait(500); // the label clicks the toggle with an animation
            EXPECT_TRUE(running->findChild<QFrame*>("settingsFrame")->isVisible());
            // Opening the area makes the dialog 200 pixels taller than the 220 it starts with.
            EXPECT_EQ(running->height(), 420);
            auto* geometry = running->findChild<QComboBox*>("geometry");
            // Choosing a size here marks the button of the matching ratio but leaves the project
            // as the preset set it, which the check after the two choices shows.
            geometry->setCurrentText("1920x1080 (16:9)");
            EXPECT_TRUE(button("wideScreenButton")->isChecked());
            geometry->setCurrentText("640x480 (4:3)");
            EXPECT_TRUE(button("stdScreenButton")->isChecked());
            EXPECT_FALSE(button("wideScreenButton")->isChecked());
            EXPECT_EQ(project(), (LastUsed { 1280, 720, 0, 44100, 2 }));
            geometry->setCurrentText("Custom");
            // 1000x1000 is neither 16:9 nor 4:3, so neither button may stay marked.
            dialog.settingsWidget()->selectResolution(1000, 1000);
            EXPECT_FALSE(button("stdScreenButton")->isChecked());
            EXPECT_FALSE(button("wideScreenButton")->isChecked());
            running->findChild<QComboBox*>("sampleRate")->setCurrentText("48000");
            press(running, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(shown.title, "New project");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.selectedProjectPath().isEmpty());
    // Size and sample rate come from the advanced area; resize mode 0 and layout 2 are still those
    // of the preset.
    EXPECT_EQ(project(), (LastUsed { 1000, 1000, 0, 48000, 2 }));
    EXPECT_EQ(stored(), (LastUsed { 1000, 1000, 0, 48000, 2 }));
}

TEST_F(NewProject, OkStoresTheFiveLastUsedValues)
{
    dialog.setSources(world.video(), world.audio());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            // Clicked after setSources has applied 16:9, so OK has to store the later choice,
            // 1280x960, and not 1280x720.
            button("stdScreenButton")->click();
            press(running, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(stored(), (LastUsed { 1280, 960, 0, 44100, 2 }));
    // As the main window goes on: the last-used format is the one just chosen.
    dialog.loadLastUsed();
    EXPECT_EQ(project(), (LastUsed { 1280, 960, 0, 44100, 2 }));
}

TEST_F(NewProject, ClosingStoresNothingAndLoadLastUsedRestoresTheStoredFormat)
{
    dialog.setSources(world.video(), world.audio());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            // The preset has already changed the project to 1280x960 when the dialog closes.
            // Closing does not undo that; the loadLastUsed call below brings the project to the
            // stored format.
            button("stdScreenButton")->click();
            running->close();
        });
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), (LastUsed { 320, 240, 1, 8000, 1 }));
    dialog.loadLastUsed();
    EXPECT_EQ(project(), (LastUsed { 320, 240, 1, 8000, 1 }));
}

TEST_F(NewProject, AChosenProjectEndsTheDialogStoringNothing)
{
    dialog.setSources(world.video(), world.audio());
    const QString chosen = world.folder.path() + "/older/film.zvrj";
    // The answers are used up in order, one for each click on the open button.
    files.answer({}); // the first choice is cancelled: the dialog stays open
    files.answer({ chosen });
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            button("openButton")->click();
            EXPECT_TRUE(running->isVisible());
            EXPECT_TRUE(dialog.selectedProjectPath().isEmpty());
            // Changed between the two clicks, so that the last check can show that choosing a
            // project drops what was set in the advanced area.
            running->findChild<QComboBox*>("sampleRate")->setCurrentText("48000");
            button("openButton")->click();
        });
    // An assertion rather than an expectation, because the list is indexed right after it.
    ASSERT_EQ(files.calls().size(), 2u);
    // No recent project: the chooser starts in the projects folder.
    EXPECT_EQ(QDir::cleanPath(files.calls()[0].dir), QDir::cleanPath(world.folder.path() + "/projects"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedProjectPath(), chosen);
    EXPECT_EQ(stored(), (LastUsed { 320, 240, 1, 8000, 1 }));
    EXPECT_EQ(project().rate, 44100); // the advanced area was not applied
}

TEST_F(NewProject, TheChooserStartsBesideTheMostRecentProject)
{
    const QString recent = world.folder.path() + "/films/last.zvrj";
    // The first entry counts as the most recent, so the chooser must start in "films" and not in
    // "other".
    Filesystem::saveRecentProjects({ recent, world.folder.path() + "/other/older.zvrj" });
    dialog.setSources(world.video(), world.audio());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            button("openButton")->click();
            // Ends the dialog from the act, as this test is about the folder the chooser was given
            // and not about a choice.
            running->reject();
        });
    ASSERT_EQ(files.calls().size(), 1u);
    EXPECT_EQ(QDir::cleanPath(files.calls()[0].dir), QDir::cleanPath(world.folder.path() + "/films"));
}

TEST_F(NewProject, FirstUseGivesTheDefaultFormat)
{
    // Values of another type read as the key's default, as on a machine that stored none.
    for (const char* key : { "lastUsedVideoWidth", "lastUsedVideoHeight", "lastUsedVideoResize",
             "lastUsedAudioSampleRate", "lastUsedAudioChLayout" })
        Settings::write(key, std::string("none"), false);
    // These defaults equal the wide-screen preset, so the preset alone would make the final check
    // pass.
    EXPECT_EQ(stored(), (LastUsed { 1280, 720, 0, 44100, 2 }));
    dialog.setSources(world.video(), world.audio());
    // Moves all five values away from the defaults after the preset was applied; the final check
    // then holds only if loadLastUsed wrote each of them.
    world.setFormat(640, 480, 1, 8000, 1);
    dialog.loadLastUsed();
    EXPECT_EQ(project(), (LastUsed { 1280, 720, 0, 44100, 2 }));
}

TEST_F(NewProject, TheDontShowLabelTogglesItsBox)
{
    dialog.setSources(world.video(), world.audio());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            EXPECT_FALSE(dialog.isDontShowAgainChecked());
            QTest::mouseClick(running->findChild<MLabel*>("dontShowLabel"), Qt::LeftButton);
            // Gives the label's animated click time to reach the box before its state is read.
            QTest::qWait(500);
            EXPECT_TRUE(dialog.isDontShowAgainChecked());
            running->reject();
        });
    // The choice can still be read after the dialog has ended, even when it was rejected.
    EXPECT_TRUE(dialog.isDontShowAgainChecked());
}

} // namespace
} // namespace DialogTest
