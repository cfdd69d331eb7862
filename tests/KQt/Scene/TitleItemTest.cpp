/*
 * Drives a TitleItem in a real scene and view with mouse and key events, and checks editing,
 * selection, formats, pasting, geometry and the edit frame. The fixture puts one title on the
 * stage; tests start an edit by a double click or by setEditable and send keys to the view, which
 * passes them to the item in focus. Signal spies then tell what was reported and how often.
 * Character positions matter throughout: in "Hello bold world", "bold" covers 6 to 9 and "world"
 * 11 to 15.
 */
#include "KQt/Scene/TitleItem.h"

#include "DecoratorStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Both spans set their weight, since the document's default font follows the format at the cursor.
const QString twoFormats = "<span style=\"font-weight:700\">Bold</span>"
                           "<span style=\"font-weight:400; font-style:italic\">it</span>";

class TitleItemTest : public ::testing::Test
{
protected:
    TitleItemTest()
    {
        item = new TitleItem(QSizeF(400, 100), nullptr, nullptr);
        item->setTextWidth(400);
        item->setHtml("<p>Hello <b>bold</b> world</p>");
        item->setPos(50, 50);
        // The scene takes ownership of the item, so the fixture keeps a plain pointer and does not
        // delete it.
        stage.scene.addItem(item);
        stage.view.setFocus();
    }

    // A scene point on the given character of the text.
    QPointF onCharacter(int position) const
    {
        QTextCursor cursor(item->document());
        cursor.setPosition(position);
        const QTextBlock block = cursor.block();
        // Lines count positions from the start of their block, while the argument counts from the
        // start of the document.
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const qreal x = line.cursorToX(position - block.position());
        // cursorToX gives the edge before the character, so 2 is added to land on it, at half the
        // line's height. The block's own offset has to be added before mapping, because line
        // coordinates are relative to the block.
        return item->mapToScene(QPointF(x + 2, line.y() + line.height() / 2) + block.layout()->position());
    }
    // Keys go to the view and not to the item, so they reach the title only while it has the
    // scene's focus.
    void type(const QString& text) { QTest::keyClicks(&stage.view, text); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&stage.view, Qt::Key(key), modifiers);
    }

    DecoratorStage stage;
    TitleItem* item = nullptr;
};

TEST_F(TitleItemTest, IdleUntilDoubleClicked)
{
    EXPECT_FALSE(item->isEditable());
    EXPECT_FALSE(item->hasFocus());
    stage.doubleClick(onCharacter(14)); // in "world"
    EXPECT_TRUE(item->isEditable());
    EXPECT_TRUE(item->hasFocus());
    EXPECT_EQ(item->textCursor().selectedText(), "world"); // the cursor went to the clicked word
}

TEST_F(TitleItemTest, EndOfEditIsReportedOnceAndOnlyAfterAChange)
{
    QSignalSpy edited(item, &TitleItem::contentEdited);
    // setEditable takes a point in item coordinates, hence the mapping back from the scene. This
    // first round changes nothing and must therefore end without a report.
    item->setEditable(true, item->mapFromScene(onCharacter(3)));
    item->setEditable(false);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(item->isEditable());

    item->setEditable(true, item->mapFromScene(onCharacter(3)));
    type("xy");
    EXPECT_EQ(edited.count(), 0);
    stage.scene.setFocusItem(nullptr); // focus leaves the title
    EXPECT_EQ(edited.count(), 1);
    EXPECT_FALSE(item->isEditable());
    // The loss of focus has already ended the edit, so ending it again must not add a second
    // report.
    item->setEditable(false);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_TRUE(item->toPlainText().contains("xy"));
}

// A selection made while editing is highlighted for as long as the cursor holds it: leaving the text on the picture
// drops it, leaving it for the controls around the picture keeps it for them to format.
TEST_F(TitleItemTest, LeavingTheTextOnThePictureDropsTheSelection)
{
    struct Row
    {
        const char* how;
        std::function<void()> leave;
        bool kept;
    };
    // Declared before the rows because one of them holds a reference to it.
    QLineEdit control;
    const std::vector<Row> rows = {
        { "a click elsewhere on the picture",
            [this] {
                // A drag that ends where it began acts as a click. At x 560 it falls to the right
                // of the title, which is 400 wide and starts at 50.
                stage.drag({ 560, 380 }, { 560, 380 });
            },
            false },
        { "Escape", [this] { key(Qt::Key_Escape); }, false },
        { "editing turned off", [this] { item->setEditable(false); }, false },
        { "a control takes the focus",
            [&control] {
                control.show();
                // A widget gets the keyboard focus only when its window is active, so activation
                // comes first.
                QApplication::setActiveWindow(&control);
                control.setFocus();
            },
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        // A row may leave another window active, so each round first brings the view back. That
        // keeps the rows independent of their order.
        QApplication::setActiveWindow(&stage.view);
        stage.view.setFocus();
        QSignalSpy edited(item, &TitleItem::contentEdited);
        stage.doubleClick(onCharacter(14)); // selects "world"
        ASSERT_TRUE(item->isEditable());
        ASSERT_EQ(item->textCursor().selectedText(), "world");
        // Typing replaces the selected "world", which leaves the cursor at the end of the text.
        // Shift and Left then select one character, giving every row a selection to keep or drop.
        type("earth");
        key(Qt::Key_Left, Qt::ShiftModifier); // selects the "h"
        row.leave();
        EXPECT_FALSE(item->isEditable());
        EXPECT_EQ(edited.count(), 1);
        EXPECT_EQ(item->textCursor().hasSelection(), row.kept);
        EXPECT_EQ(item->toPlainText(), "Hello bold earth");
        // Restores the text so that position 14 lies in "world" again for the next row. The edit
        // count needs no reset, since each round has its own spy.
        item->setHtml("<p>Hello <b>bold</b> world</p>");
    }
}

TEST_F(TitleItemTest, FormatChangesAreSignalled)
{
    QSignalSpy formats(item, &TitleItem::currentCharFormatChanged);
    item->setEditable(true, item->mapFromScene(onCharacter(1)));
    key(Qt::Key_Right);
    // Counted after the first move, so that reports from starting the edit do not satisfy the
    // check below.
    const int before = formats.count();
    // The cursor starts near position 1, so one step and then six more bring it to about 8. A
    // cursor takes the format of the character before it, which there belongs to "bold".
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Right); // into "bold"
    ASSERT_GT(formats.count(), before);
    EXPECT_EQ(formats.last().at(0).value<QTextCharFormat>().fontWeight(), QFont::Bold);
    EXPECT_EQ(item->currentCharFormat().fontWeight(), QFont::Bold);
}

TEST_F(TitleItemTest, LayingOutForANewFontKeepsTheCursor)
{
    item->setHtml(twoFormats);
    item->setEditable(true, QPointF(5, 5));
    // End crosses from the bold span into the italic one, which changes the font. "Boldit" has six
    // characters, so a cursor that survives the new layout puts the Z last and stands at 7.
    key(Qt::Key_End); // a new format with another font: the text is laid out again
    type("Z");
    EXPECT_EQ(item->toPlainText(), "BolditZ");
    EXPECT_EQ(item->textCursor().position(), 7);
}

TEST_F(TitleItemTest, EmptiedTitleKeepsItsFormat)
{
    item->setHtml(twoFormats);
    QSignalSpy formats(item, &TitleItem::currentCharFormatChanged);
    item->setEditable(true, QPointF(5, 5));
    key(Qt::Key_End); // remembers the italic format
    // The count is taken while the title still has text, so a report made during or after the
    // deletion would show up as a difference.
    const int remembered = formats.count();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_TRUE(item->toPlainText().isEmpty());
    key(Qt::Key_Left);
    EXPECT_EQ(formats.count(), remembered); // nothing is reported while the title is empty
    type("x");
    EXPECT_EQ(item->toPlainText(), "x");
    QTextCursor cursor(item->document());
    // Position 1 is behind the "x", and the format read there is that of the character before it.
    cursor.setPosition(1);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
}

TEST_F(TitleItemTest, RefusedRichTextPastesPlainTextAndKeepsTheClipboard)
{
    // The clipboard takes ownership of the data, so it is not deleted here. Offering both HTML and
    // plain text lets the test tell which of the two was pasted.
    auto* data = new QMimeData;
    data->setHtml("<span style=\"color:#ff0000\">Rich</span>");
    data->setText("Rich");
    QApplication::clipboard()->setMimeData(data);

    item->setAcceptRichText(false);
    item->setEditable(true, item->mapFromScene(onCharacter(0)));
    key(Qt::Key_Home);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(item->toPlainText().startsWith("RichHello"));
    EXPECT_FALSE(item->toHtml().contains("#ff0000"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml()); // the user's clipboard is left alone
}

TEST_F(TitleItemTest, PastingOverTheWholeTextGivesItTheRememberedFormat)
{
    item->setHtml(twoFormats);
    QApplication::clipboard()->setText("plain");
    item->setAcceptRichText(false);
    item->setEditable(true, QPointF(5, 5));
    key(Qt::Key_End); // remembers the italic format
    // With everything selected, the paste removes all characters that carried a format, and only
    // the remembered one can supply the italic.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(item->toPlainText(), "plain");
    QTextCursor cursor(item->document());
    cursor.setPosition(3);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    // Not bold as well as italic means that the format came from the second span and not from the
    // first, where the replaced text began.
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(TitleItemTest, GeometryFollowsTheText)
{
    QSignalSpy geometry(item, &TitleItem::geometryChanged);
    const qreal height = item->boundingRect().height();
    item->setEditable(true, item->mapFromScene(onCharacter(3)));
    key(Qt::Key_End);
    key(Qt::Key_Return);
    type("second line");
    // Only that a change was signalled is checked, as the number of signals is left open.
    EXPECT_GT(geometry.count(), 0);
    EXPECT_GT(item->boundingRect().height(), height);

    // The width is taken over, but a height of 10 is less than the text needs and does not limit
    // the item.
    item->setSize(QSizeF(120, 10));
    EXPECT_EQ(item->textWidth(), 120);
    EXPECT_GT(item->boundingRect().height(), 10); // the height is the text's
}

TEST_F(TitleItemTest, EditableOnlyWithExactlyTheEditorInteraction)
{
    // The editor interaction combines selection by mouse, selection by keyboard and editing. The
    // first two sets hold just a part of it, the browser set lacks editing, and the last adds link
    // access to the full set. That last one shows that the flags must be equal, so testing for the
    // editing bit alone would not do.
    for (Qt::TextInteractionFlags flags : { Qt::TextInteractionFlags(Qt::TextSelectableByMouse),
             Qt::TextInteractionFlags(Qt::TextEditable), Qt::TextInteractionFlags(Qt::TextBrowserInteraction),
             Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse }) {
        item->setTextInteractionFlags(flags);
        EXPECT_FALSE(item->isEditable());
    }
    item->setTextInteractionFlags(Qt::TextEditorInteraction);
    EXPECT_TRUE(item->isEditable());
}

TEST_F(TitleItemTest, EditFrameUsesTheStylingPens)
{
    QObject styling;
    // The pens are looked up by these property names on the styling object.
    styling.setProperty("decoratorPen", QPen(Qt::green, 1));
    styling.setProperty("decoratorSelectedPen", QPen(Qt::yellow, 1));
    item->stylingObject = &styling;
    auto frame = [&] {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Source and target are the same rectangle, so one scene unit is one pixel. The point 0,
        // 10 of the item, which stands at 50, 50, is therefore read at pixel 50, 60, on the left
        // edge of the frame.
        stage.scene.render(&painter, QRectF(0, 0, 600, 400), QRectF(0, 0, 600, 400));
        painter.end();
        return QColor::fromRgba(image.pixel(item->mapToScene(QPointF(0, 10)).toPoint()));
    };
    EXPECT_EQ(frame(), QColor(Qt::green));
    // Highlighting alone switches the frame from the normal pen to the selected one; no edit is
    // started.
    item->setHighlight(true);
    EXPECT_EQ(frame(), QColor(Qt::yellow));
}

} // namespace
