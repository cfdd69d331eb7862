// The preferences dialog with the program's application object: its settings, the language entries of the language
// menu that the program's own action parser builds, the folder check that keeps the dialog open, the browse buttons.
#include "DialogRun.h"
#include "DialogWorld.h"
#include "RecordingDialogs.h"
#include "ShellFixture.h"

#include "Application.h"
#include "PreferencesDialog.h"

#include "Filesystem.h"
#include "settings/Settings.h"

#include "widget/MLabel.h"

#include "Korrin/App/ActionParser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>

namespace DialogTest {
namespace {

// Opens the preferences dialog on known settings and checks what it shows, what OK and Cancel
// write, and which language action gets triggered. The fixture first creates locale folders, lets
// the application's action parser fill a menu from them, and puts a signal spy on the resulting
// actions; the dialog is then built from those same actions. Tests that need a running dialog pass
// exec and a second function to drive, which edits fields and presses buttons while exec blocks.
// Folder choosers are answered from a queue, so the answers must be queued before a browse button
// is clicked.
class Preferences : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(root.isValid());
        // Three languages for the language menu, English in use.
        for (const char* key : { "de", "fr" })
            QDir().mkpath(ShellFixture::resourcesRoot() + "/resources/locales/" + key);
        languageMenu.setProperty("lafMenu", "locale");
        // The cast is unchecked, so the test process must have been started with an Application
        // object, not a plain QApplication.
        static_cast<Application*>(QCoreApplication::instance())->actionParser()->parseMenu(&languageMenu);
        for (QAction* action : languageMenu.actions())
            triggered[action->data().toString()] = std::make_unique<QSignalSpy>(action, &QAction::triggered);

        // The starting values are mixed on purpose of comparison: a test flips some and expects
        // the others to come through unchanged.
        Settings::setCheckForUpdates(true);
        Settings::setSendStatistics(false);
        Settings::setDontShowNewProjectDialog(true);
        Settings::setProjectPath(path("projects"));
        Settings::setExportPath(path("movies"));
        Settings::setAudioRecordPath(path("voice"));
    }

    // Cleaned in the same way as the folders the dialog writes, so that both sides of a comparison
    // have one spelling.
    QString path(const QString& relative) const { return QDir::cleanPath(root.filePath(relative)); }
    // Gives -1 for a key without a spy, so that expecting 0 fails when a language is missing from
    // the menu instead of passing unnoticed.
    int triggers(const QString& key) const
    {
        const auto spy = triggered.find(key);
        return spy == triggered.end() ? -1 : spy->second->count();
    }

    QTemporaryDir root;
    QMenu languageMenu;
    // Keyed by the action's data. An action without a key ends up under the empty string, which no
    // test asks for.
    std::map<QString, std::unique_ptr<QSignalSpy>> triggered;
    RecordingDialogs folders;
};

TEST_F(Preferences, ShowsTheSettingsAndTheLanguagesByKey)
{
    PreferencesDialog dialog(languageMenu.actions());
    auto* languages = dialog.findChild<QComboBox*>("languageComboBox");
    // Fatal, because the checks below rely on three rows.
    ASSERT_EQ(languages->count(), 3); // the menu's note about more languages carries no key
    QStringList keys;
    for (int i = 0; i < languages->count(); ++i)
        keys << languages->itemData(i).toString();
    EXPECT_EQ(keys, (QStringList { "de", "en", "fr" }));
    EXPECT_EQ(languages->currentData().toString(), "en");
    // Combo box and menu share one order, so index 1 is English in both. Other tests use the same
    // index to switch back to English.
    EXPECT_EQ(languages->currentText(), languageMenu.actions()[1]->text());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("checkForUpdatesCheckBox")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("statisticsCheckBox")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("newProjectCheckBox")->isChecked()); // the negation of the flag
    EXPECT_EQ(dialog.findChild<QLineEdit*>("projectSavePath")->text(), path("projects"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("videoSavePath")->text(), path("movies"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("audioRecordPath")->text(), path("voice"));
}

TEST_F(Preferences, OkWritesEverythingAndTriggersTheLanguageEvenIfCurrent)
{
    PreferencesDialog dialog(languageMenu.actions());
    const Shown shown = drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            // Equal minimum and maximum sizes mean that the user can't resize the dialog.
            EXPECT_EQ(running->minimumSize(), running->maximumSize());
            // Clicking a check box's text toggles it.
            QTest::mouseClick(running->findChild<MLabel*>("statisticsLabel"), Qt::LeftButton);
            QTest::qWait(500);
            running->findChild<QCheckBox*>("newProjectCheckBox")->setChecked(true);
            // The double slash collapses and "new/.." cancels out, so "movies//new/../final/" must
            // be stored as "movies/final".
            running->findChild<QLineEdit*>("videoSavePath")->setText(path("movies") + "//new/../final/");
            press(running, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(shown.title, "Preferences");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Settings::sendStatistics());
    EXPECT_FALSE(Settings::dontShowNewProjectDialog());
    EXPECT_TRUE(Settings::checkForUpdates());
    EXPECT_EQ(Settings::exportPath(), path("movies/final"));
    // English was already in use and the combo box was not touched, yet its action fires once.
    EXPECT_EQ(triggers("en"), 1);
    EXPECT_EQ(triggers("de"), 0);
}

TEST_F(Preferences, UnsupportedFoldersKeepTheDialogOpenAndWriteNothing)
{
    PreferencesDialog dialog(languageMenu.actions());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            // A widget reports focus only while its window is the active one, which the hasFocus
            // checks below depend on.
            QApplication::setActiveWindow(running);
            auto* project = running->findChild<QLineEdit*>("projectSavePath");
            auto* movies = running->findChild<QLineEdit*>("videoSavePath");
            auto* voice = running->findChild<QLineEdit*>("audioRecordPath");
            // A valid change made next to the bad folders. It must stay unwritten as long as OK is
            // refused.
            running->findChild<QCheckBox*>("checkForUpdatesCheckBox")->setChecked(false);
            // The project and export folders are both bad, but only the first one is reported: it
            // gets the focus, its text is selected and the tool tip shows the error.
            project->setText(path("my:folder"));
            movies->setText(path("a|b"));
            voice->setText(path("rec?rd"));
            press(running, QDialogButtonBox::Ok);
            EXPECT_TRUE(running->isVisible());
            EXPECT_TRUE(project->hasFocus());
            EXPECT_EQ(project->selectedText(), project->text());
            EXPECT_EQ(QToolTip::text(), "Unsupported symbols");
            EXPECT_EQ(Settings::projectPath(), path("projects"));
            EXPECT_TRUE(Settings::checkForUpdates());
            EXPECT_EQ(triggers("en"), 0);

            // Corrected: the export folder is refused next.
            project->setText(path("projects2"));
            press(running, QDialogButtonBox::Ok);
            EXPECT_TRUE(running->isVisible());
            EXPECT_TRUE(movies->hasFocus());
            // The project folder is valid by now and still not stored, so both folders are checked
            // before the first write.
            EXPECT_EQ(Settings::projectPath(), path("projects"));

            // The recording folder is written as it is, cleaned.
            movies->setText(path("movies2"));
            // Row 0 is German. Its action may fire only on the OK that is accepted, and English
            // must not fire at all.
            running->findChild<QComboBox*>("languageComboBox")->setCurrentIndex(0);
            press(running, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Settings::projectPath(), path("projects2"));
    EXPECT_EQ(Settings::exportPath(), path("movies2"));
    EXPECT_EQ(Settings::audioRecordPath(), path("rec?rd"));
    EXPECT_FALSE(Settings::checkForUpdates());
    EXPECT_EQ(triggers("de"), 1);
    EXPECT_EQ(triggers("en"), 0);
    // Back to English for the tests that follow.
    languageMenu.actions()[1]->trigger();
}

TEST_F(Preferences, CancelWritesNothingAndBrowsingFillsTheFolder)
{
    PreferencesDialog dialog(languageMenu.actions());
    // Answers are used up in the order they are queued, one for each click on the browse button.
    folders.answer({}); // cancelled: the edit stays
    folders.answer({ path("chosen") });
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            auto* voice = running->findChild<QLineEdit*>("audioRecordPath");
            running->findChild<QToolButton*>("audioRecordPathButton")->click();
            EXPECT_EQ(voice->text(), path("voice"));
            running->findChild<QToolButton*>("audioRecordPathButton")->click();
            EXPECT_EQ(voice->text(), path("chosen"));
            running->findChild<QCheckBox*>("checkForUpdatesCheckBox")->setChecked(false);
            press(running, QDialogButtonBox::Cancel);
        });
    // Fatal, since the next line indexes into the list of calls.
    ASSERT_EQ(folders.calls().size(), 2u);
    EXPECT_EQ(folders.calls()[0].function, "getExistingDirectory");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Settings::audioRecordPath(), path("voice"));
    EXPECT_TRUE(Settings::checkForUpdates());
    EXPECT_EQ(triggers("en"), 0);
}

TEST_F(Preferences, AnEmptiedFolderIsWrittenAndReadsAsTheDefault)
{
    PreferencesDialog dialog(languageMenu.actions());
    dialog.findChild<QLineEdit*>("projectSavePath")->clear();
    // Called without exec: accept does the checking and writing itself. The emptied folder gets
    // through because an empty path counts as valid.
    dialog.accept();
    EXPECT_EQ(Settings::projectPath(), Settings::defaultProjectPath());
    // With no language entries nothing is triggered.
    PreferencesDialog bare({});
    bare.accept();
    EXPECT_EQ(bare.result(), QDialog::Accepted);
}

} // namespace
} // namespace DialogTest
