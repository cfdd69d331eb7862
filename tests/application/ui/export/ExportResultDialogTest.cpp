// The export result dialog: its two pages, the file sentence shown as it stands, the support line, and the "Open
// output folder" choice kept only when the dialog is closed with OK.
#include "DialogScript.h"
#include "ExportFixture.h"

#include "ExportResultDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

using DialogTest::DialogScript;

// Checks the result dialog partly by reading its widgets without showing it and partly by running
// it modally with a script that closes it. setResult() picks the page and title, while
// setErrorDescription() and setOutputFileName() fill the labels, the first as rich text and the
// second as plain text. The tick box starts from the stored setting and is written back only on
// some ways of closing, so the tests share that setting and the fixture sets it to true before
// each one.
QCheckBox* openOutput(ExportResultDialog& dialog)
{
    return dialog.findChild<QCheckBox*>("openOutputCheckBox");
}
QString textOf(ExportResultDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name)->text();
}
// Asks whether the page itself was hidden, which also works for a dialog that was never shown;
// isVisible() would be false for both pages there.
bool pageShown(ExportResultDialog& dialog, const char* name)
{
    return !dialog.findChild<QWidget*>(name)->isHidden();
}

class ExportResultDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Settings::setOpenOutputAfterExport(true); }
};

TEST_F(ExportResultDialogTest, EachResultShowsItsPageAndTitle)
{
    ExportResultDialog dialog;
    // Until a result is set neither page is hidden, so setResult() has to be called before the
    // dialog is displayed.
    EXPECT_TRUE(pageShown(dialog, "successPage"));
    EXPECT_TRUE(pageShown(dialog, "failurePage"));
    EXPECT_TRUE(openOutput(dialog)->isChecked());
    EXPECT_EQ("Please contact <a href=\"mailto:help@example.org\">help@example.org</a> to solve your problem.",
        textOf(dialog, "supportInfo"));
    EXPECT_EQ("Error has occured while exporting project.", textOf(dialog, "errorMessage"));

    dialog.setResult(ExportResultDialog::Failure);
    EXPECT_EQ("Failure", dialog.windowTitle());
    EXPECT_FALSE(pageShown(dialog, "successPage"));
    EXPECT_TRUE(pageShown(dialog, "failurePage"));
    EXPECT_FALSE(dialog.openDirectorySelected()); // ticked, but a failure reveals nothing

    dialog.setResult(ExportResultDialog::Success);
    EXPECT_EQ("Success", dialog.windowTitle());
    EXPECT_TRUE(pageShown(dialog, "successPage"));
    EXPECT_FALSE(pageShown(dialog, "failurePage"));
    EXPECT_TRUE(dialog.openDirectorySelected());
    // On the success page the answer follows the tick box at once, without the dialog being
    // closed.
    openOutput(dialog)->setChecked(false);
    EXPECT_FALSE(dialog.openDirectorySelected());

    dialog.setErrorDescription("Can not <a href='x'>create</a>");
    EXPECT_EQ("Can not <a href='x'>create</a>", textOf(dialog, "errorDescription"));
}

// The export's texts carry links, some after a line break: the user reads the link as a link on its own line, never
// its markup.
TEST_F(ExportResultDialogTest, TheErrorTextShowsItsLinksAndLineBreaks)
{
    const struct
    {
        QString text;
        QString shown; // as the label lays it out
    } cases[] = {
        { "An unknown error has occurred while exporting the file.\nYou can contact support for help at <a "
          "href='mailto:help@example.org'>help@example.org</a>",
            "An unknown error has occurred while exporting the file.\nYou can contact support for help at "
            "help@example.org" },
        { "Please follow the <a href='https://example.org/mp3'>link</a>.", "Please follow the link." },
        { "Can not create output file", "Can not create output file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ExportResultDialog dialog;
        dialog.setErrorDescription(c.text);
        const QLabel* label = dialog.findChild<QLabel*>("errorDescription");
        // Rich text can be set outright or be detected by Qt from the text. The last row has no
        // markup to detect, so it passes only if the label's format is set outright.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        ASSERT_TRUE(rich);
        // Laying out the same HTML in a document drops the tags and turns line breaks into
        // newlines, which gives the text as the user reads it.
        QTextDocument document;
        document.setHtml(label->text());
        EXPECT_EQ(c.shown, document.toPlainText());
        EXPECT_TRUE(label->openExternalLinks());
    }
}

TEST_F(ExportResultDialogTest, TheFileNameIsShownAsItStands)
{
    // Names that would change if treated as anything but plain text: tags and an image would be
    // rendered, "&amp;" would shrink to "&", and "%1" could be taken for a placeholder by a later
    // arg() call.
    for (const QString name : { "a<b>.mp4", "x&amp;y.mov", "<img src=/etc/hosts>.png", "100%1.mp4" }) {
        ExportResultDialog dialog;
        dialog.setOutputFileName(name);
        auto* label = dialog.findChild<QLabel*>("description");
        EXPECT_EQ("Your file '" + name + "' has been saved successfully.", label->text());
        EXPECT_EQ(Qt::PlainText, label->textFormat());
    }
}

TEST_F(ExportResultDialogTest, TheChoiceIsKeptOnlyWhenClosedWithOk)
{
    {
        // Each block destroys its dialog before the next is created, and the blocks build on each
        // other: the setting left by one is what the next dialog reads.
        ExportResultDialog dialog;
        dialog.setResult(ExportResultDialog::Success);
        DialogScript script;
        script.on<ExportResultDialog>([](ExportResultDialog* shown) {
            openOutput(*shown)->setChecked(false);
            shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(QDialog::Accepted, dialog.exec());
        EXPECT_FALSE(Settings::openOutputAfterExport());
    }
    {
        ExportResultDialog dialog;
        dialog.setResult(ExportResultDialog::Success);
        // The new dialog starts unticked because the first one stored false when it was closed
        // with OK.
        EXPECT_FALSE(openOutput(dialog)->isChecked());
        DialogScript script;
        script.on<ExportResultDialog>([](ExportResultDialog* shown) {
            openOutput(*shown)->setChecked(true);
            shown->reject(); // Escape or the window's close button
        });
        EXPECT_EQ(QDialog::Rejected, dialog.exec());
        // The box was ticked, but rejecting the dialog drops the change and the stored false
        // stays.
        EXPECT_FALSE(Settings::openOutputAfterExport());
    }
    {
        // The failure page keeps the hidden, unchanged choice too.
        Settings::setOpenOutputAfterExport(true);
        ExportResultDialog dialog;
        dialog.setResult(ExportResultDialog::Failure);
        DialogScript script;
        script.on<ExportResultDialog>([](ExportResultDialog* shown) { shown->accept(); });
        dialog.exec();
        EXPECT_TRUE(Settings::openOutputAfterExport());
    }
}

TEST_F(ExportResultDialogTest, ALongTextWrapsAndTheShownDialogKeepsItsSize)
{
    ExportResultDialog dialog;
    dialog.setResult(ExportResultDialog::Failure);
    // A thousand characters with spaces to break at, far too long for a single line.
    dialog.setErrorDescription(QString("word ").repeated(200));
    dialog.show();
    // Lets the pending show and layout events run, so that the sizes read below are the final
    // ones.
    QApplication::processEvents();
    EXPECT_GE(dialog.width(), 400);
    // Equal minimum, maximum and current sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    EXPECT_EQ(dialog.size(), dialog.maximumSize());
    dialog.hide();
}

} // namespace
} // namespace ExportTest
