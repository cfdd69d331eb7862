// The message boxes under the offscreen platform, driven from inside their modal loops: the outcome of every way out,
// the parent, outside text shown as it stands, and the words of the report of files that can't be used.
#include "Dialog.h"
#include "ModalDriver.h"

#include "Media/File.h"
#include "Types/String.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace DialogTest {
namespace {

// Sends the key to the dialog instead of naming a button, so the outcome depends on which button
// the box itself has assigned to Escape.
ModalDriver::Act escape()
{
    return [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}

// Return goes to the default button of the box, so this way out checks which one that is.
ModalDriver::Act enter()
{
    return [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); };
}

// Ends the box without any of its buttons.
ModalDriver::Act closeWithoutClick()
{
    // The Escape key makes a message box act as if its escape button had been clicked. A direct
    // reject() leaves it with no clicked button at all.
    return [](QDialog* dialog) { dialog->reject(); };
}

// Packs both results into one number so that it fits the table: 10 for going on, plus 1 for
// saving. Save gives 11, going on without saving gives 10, and cancelling gives 0.
int modifiedProject()
{
    // Starts as true, so the expected 10 and 0 also prove that the call clears the flag when the
    // answer is not to save.
    bool save = true;
    const bool go = Dialog::alertModifiedProject(save);
    return (go ? 10 : 0) + (save ? 1 : 0);
}

// One way out of one box. `run` opens the box and blocks until it is closed, while `act` supplies
// what closes it; the box's answer, often a bool, is compared as an int.
struct Outcome
{
    const char* name;
    std::function<int()> run;
    // A function that makes the action, so that the action is built when its test runs and not
    // while this static table is initialised.
    std::function<ModalDriver::Act()> act;
    int expected;
};

// The missing file box has three answers: 2 to browse, 1 to skip, 0 to abort. Ending it without a
// click counts as skipping, so that row expects 1 and not 0. For the yes or no boxes, Escape gives
// the same 0 as the refusing button.
const Outcome outcomes[] = {
    { "ModifiedProjectSave", modifiedProject, [] { return ModalDriver::click(QStringLiteral("Save")); }, 11 },
    { "ModifiedProjectDontSave", modifiedProject, [] { return ModalDriver::click(QStringLiteral("Don't save")); }, 10 },
    { "ModifiedProjectCancel", modifiedProject, [] { return ModalDriver::click(QStringLiteral("Cancel")); }, 0 },
    { "ModifiedProjectEscape", modifiedProject, escape, 0 },
    { "OverwriteYes", [] { return int(Dialog::alertOverwrite(QStringLiteral("/tmp/a.mp4"))); },
        [] { return ModalDriver::click(QStringLiteral("&Yes")); }, 1 },
    { "OverwriteNo", [] { return int(Dialog::alertOverwrite(QStringLiteral("/tmp/a.mp4"))); },
        [] { return ModalDriver::click(QStringLiteral("&No")); }, 0 },
    { "OverwriteEscape", [] { return int(Dialog::alertOverwrite(QStringLiteral("/tmp/a.mp4"))); }, escape, 0 },
    { "RestoreYes", [] { return int(Dialog::alertRestoreSession()); },
        [] { return ModalDriver::click(QStringLiteral("&Yes")); }, 1 },
    { "RestoreNo", [] { return int(Dialog::alertRestoreSession()); },
        [] { return ModalDriver::click(QStringLiteral("&No")); }, 0 },
    { "RestoreEnterTakesTheDefaultYes", [] { return int(Dialog::alertRestoreSession()); }, enter, 1 },
    { "RestoreEscape", [] { return int(Dialog::alertRestoreSession()); }, escape, 0 },
    { "MissingBrowse", [] { return Dialog::alertMissingFile(QStringLiteral("a.mp4"), QStringLiteral("/media")); },
        [] { return ModalDriver::click(QStringLiteral("Browse")); }, 2 },
    { "MissingSkip", [] { return Dialog::alertMissingFile(QStringLiteral("a.mp4"), QStringLiteral("/media")); },
        [] { return ModalDriver::click(QStringLiteral("Skip")); }, 1 },
    { "MissingAbort", [] { return Dialog::alertMissingFile(QStringLiteral("a.mp4"), QStringLiteral("/media")); },
        [] { return ModalDriver::click(QStringLiteral("Abort")); }, 0 },
    { "MissingEndedWithoutAClick",
        [] { return Dialog::alertMissingFile(QStringLiteral("a.mp4"), QStringLiteral("/media")); }, closeWithoutClick,
        1 },
    { "FailedFilesRemove", [] { return int(Dialog::showHasFailedFiles(true)); },
        [] { return ModalDriver::click(QStringLiteral("Remove")); }, 1 },
    { "FailedFilesKeep", [] { return int(Dialog::showHasFailedFiles(true)); },
        [] { return ModalDriver::click(QStringLiteral("Keep")); }, 0 },
    { "FailedFilesEscapeKeeps", [] { return int(Dialog::showHasFailedFiles(true)); }, escape, 0 },
    { "FailedFilesWithoutOfferOk", [] { return int(Dialog::showHasFailedFiles(false)); },
        [] { return ModalDriver::click(QStringLiteral("OK")); }, 0 },
};

class DialogOutcome : public testing::TestWithParam<Outcome>
{
};

TEST_P(DialogOutcome, IsTheValueOfTheWayOut)
{
    // The driver has to exist before the box opens, because run() does not return until something
    // inside the modal loop has closed it.
    ModalDriver driver(GetParam().act());
    EXPECT_EQ(GetParam().run(), GetParam().expected);
    // Many rows expect 0, which a call that never opened a box could return as well. This check
    // rules that out.
    EXPECT_TRUE(driver.shown().seen);
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boxes, DialogOutcome, testing::ValuesIn(outcomes),
    [](const testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST(Dialog, BoxesTakeTheActiveWindowAsParentOrNone)
{
    {
        // The inner scope ends this driver before the second one is made. No window is active yet,
        // so the box has no parent to take.
        ModalDriver driver(ModalDriver::click(QStringLiteral("&No")));
        Dialog::alertRestoreSession();
        EXPECT_EQ(driver.shown().parent, nullptr);
    }
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation may arrive only through the event loop. If it fails the test stops here, since
    // the parent check below would then say nothing about the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ModalDriver driver(ModalDriver::click(QStringLiteral("&No")));
    Dialog::alertRestoreSession();
    EXPECT_EQ(driver.shown().parent, &window);
}

TEST(Dialog, BoxesShowTheirFixedTexts)
{
    ModalDriver modified(ModalDriver::click(QStringLiteral("Cancel")));
    bool save = false;
    Dialog::alertModifiedProject(save);
    EXPECT_EQ(modified.shown().title, QStringLiteral("Save project"));
    EXPECT_EQ(
        modified.shown().text, QStringLiteral("Warning! Current project is not saved. Save project before operation?"));

    // Each driver is made right before its own box and keeps what it recorded, so the text, title
    // and buttons can be read after the box has closed.
    ModalDriver failed(ModalDriver::click(QStringLiteral("Keep")));
    Dialog::showHasFailedFiles(true);
    EXPECT_EQ(failed.shown().title, QStringLiteral("Can't open files"));
    EXPECT_EQ(failed.shown().text,
        QStringLiteral("Some of the files can't be opened.\nPlease choose:\nRemove unopened files from the project or "
                       "keep them?"));
    EXPECT_EQ(failed.shown().buttons.size(), 2);
    EXPECT_TRUE(failed.shown().modal);
    // Without a close button in the title bar the user has to answer through the box itself;
    // Escape, tried in the table above, counts as keeping the files.
    EXPECT_FALSE(failed.shown().flags.testFlag(Qt::WindowCloseButtonHint));

    ModalDriver plain(ModalDriver::click(QStringLiteral("OK")));
    Dialog::showHasFailedFiles(false);
    // When no removal is offered, the question is dropped along with the two choices, and a single
    // button remains.
    EXPECT_EQ(plain.shown().text, QStringLiteral("Some of the files can't be opened."));
    EXPECT_EQ(plain.shown().buttons, QStringList { QStringLiteral("OK") });
}

// The report names each file with why it can't be used, as it stands, and says how many more past the tenth.
TEST(Dialog, TheFailedFilesReportListsEachFileWithWhy)
{
    ModalDriver some(ModalDriver::click(QStringLiteral("Keep")));
    // The first name contains something that looks like a tag. It has to come back unchanged, with
    // the lines set off by blank lines from the sentence before and the question after.
    Dialog::showHasFailedFiles(true, { QStringLiteral("a<b>.png: it is damaged"), QStringLiteral("c.mp4: why") });
    EXPECT_EQ(some.shown().text,
        QStringLiteral("Some of the files can't be opened.\n\na<b>.png: it is damaged\nc.mp4: why\n\nPlease choose:\n"
                       "Remove unopened files from the project or keep them?"));

    // Thirteen lines, 1.mp4 to 13.mp4, go past the limit of ten by three.
    QStringList lines;
    for (int i = 1; i <= 13; ++i)
        lines << QString("%1.mp4: why").arg(i);
    ModalDriver many(ModalDriver::click(QStringLiteral("OK")));
    Dialog::showHasFailedFiles(false, lines);
    EXPECT_EQ(many.shown().text,
        QStringLiteral("Some of the files can't be opened.\n\n") + lines.mid(0, 10).join('\n')
            + QStringLiteral("\n... and 3 more"));
}

TEST(Dialog, AFailedFilesLineSaysWhyInTheProgramsWords)
{
    // The name holds a place marker on purpose: if it were inserted before a later arg() call, its
    // %2 could be replaced. It is declared outside the lambda because the file only points to it.
    const Types::String path(QStringLiteral("/media/take%2.jpg"));
    // Builds a file with the given state and returns its report line. The defaults describe a file
    // that failed to open, so most rows need to name only the failure.
    const auto line = [&](Media::OpenFailure failure, bool failed = true, int resolved = 3) {
        Media::File file;
        file.path = &path;
        file.isFailed = failed;
        file.failure = failure;
        return Dialog::failedFileLine(file, resolved).toStdString();
    };
    using Failure = Media::OpenFailure;
    EXPECT_EQ(line({ Failure::Missing }), "take%2.jpg: the file is not there");
    EXPECT_EQ(line({ Failure::NotAFile }), "take%2.jpg: it is not a file");
    EXPECT_EQ(line({ Failure::Unreadable }), "take%2.jpg: the file can't be read (no permission)");
    EXPECT_EQ(line({ Failure::NotMedia }), "take%2.jpg: it is not a media file");
    EXPECT_EQ(line({ Failure::Encrypted }), "take%2.jpg: it is encrypted");
    EXPECT_EQ(line({ Failure::NoUsableTrack }), "take%2.jpg: it has no picture or sound that can be used");
    EXPECT_EQ(line({ Failure::Damaged }), "take%2.jpg: it is damaged and can't be decoded");
    // The first pair is the size of the picture, the second the largest size allowed. Both pairs
    // must reach the sentence in this order.
    EXPECT_EQ(line({ Failure::PictureTooLarge, 16384, 16384, 16255, 16255 }),
        "take%2.jpg: the picture is too large: 16384 x 16384 pixels, where at most 16255 x 16255 can be opened");
    EXPECT_EQ(line({ Failure::Changed }), "take%2.jpg: it changed since it was opened");
    // A failure left at its default still gives a full sentence, only without a particular reason.
    EXPECT_EQ(line({}), "take%2.jpg: it can't be opened");
    // The file itself did not fail here, so the reason comes from the last argument: 1 yields the
    // missing picture, 2 the missing sound.
    EXPECT_EQ(line({}, false, 1), "take%2.jpg: it has no picture for its video clip");
    EXPECT_EQ(line({}, false, 2), "take%2.jpg: it has no sound for its audio clip");
}

// File names with markup characters read literally in every box that shows them.
TEST(Dialog, OutsideTextIsShownAsItStands)
{
    // Each name would change if it were read as markup: the tags would vanish or turn into an
    // image, and the entity would shrink to a plain ampersand.
    const QString names[]
        = { QStringLiteral("a<b>.mp4"), QStringLiteral("<img src=/etc/hosts>.png"), QStringLiteral("x&amp;y.mov") };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ModalDriver overwrite(ModalDriver::click(QStringLiteral("&No")));
        Dialog::alertOverwrite(QStringLiteral("/media/") + name);
        EXPECT_TRUE(overwrite.shown().text.contains(QStringLiteral("\"/media/") + name + QStringLiteral("\"")));

        ModalDriver missing(ModalDriver::click(QStringLiteral("Skip")));
        // The name is passed twice, alone and inside the location, and both places must show it
        // unchanged.
        Dialog::alertMissingFile(name, QStringLiteral("/media/") + name);
        EXPECT_TRUE(missing.shown().text.startsWith(QStringLiteral("Could not find the file ") + name
            + QStringLiteral(" at the specified location: /media/") + name + QStringLiteral(".")));

        // The warning renders markup: its callers escape what they did not write.
        ModalDriver warning(ModalDriver::click(QStringLiteral("OK")));
        Dialog::showWarning(QStringLiteral("Error"), QStringLiteral("<b>Cannot open</b> ") + name.toHtmlEscaped());
        // The bold tags written by the caller are gone from the recorded text, while the escaped
        // name reads as it was. For example, x&amp;y.mov is escaped to x&amp;amp;y.mov and
        // displayed as x&amp;y.mov again.
        EXPECT_EQ(warning.shown().text, QStringLiteral("Cannot open ") + name);
    }
}

TEST(Dialog, PlaceholdersInsideAMissingFileNameStayAsTheyAre)
{
    ModalDriver driver(ModalDriver::click(QStringLiteral("Skip")));
    // Filling the sentence by chained arg() calls would go wrong here: once the name is in, its
    // own %2 would also be replaced by the location. Both markers must survive in the text.
    Dialog::alertMissingFile(QStringLiteral("take%2.mp4"), QStringLiteral("/films%1"));
    EXPECT_TRUE(driver.shown().text.startsWith(
        QStringLiteral("Could not find the file take%2.mp4 at the specified location: /films%1.")));
}

} // namespace
} // namespace DialogTest
