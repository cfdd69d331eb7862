// The item editors of text and SVG title items on a shown view of the player's scene: the scene items they build,
// their pages, the controls, and the way back into the 1280 x 720 title space.
#include "EditorStage.h"

#include "SvgColorPanelForm.h"
#include "SvgEditor.h"
#include "TitleColorPanelForm.h"
#include "TitleEditor.h"
#include "TitleTextPanelForm.h"

#include "KQt/Scene/Decorator/FocusHandler.h"
#include "KQt/Scene/Decorator/ResizeDecorator.h"
#include "KQt/Scene/Decorator/ResizeHandleItem.h"
#include "KQt/Scene/SceneUtilities.h"
#include "logic/Overlay/TitleBuilders.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using namespace TitleEditorTest;

// An item editor of nothing, to reach the guard the real ones share.
class BareEditor : public AbstractItemEditor
{
public:
    // This editor builds no scene items and has no pages, so the checks that use it exercise only
    // the base class: its guard, its change signal and the calls that edit() makes.
    QGraphicsItem* editorItem() override { return nullptr; }
    QGraphicsObject* decorator() override { return nullptr; }
    void retranslate() override { }
    void load(const Overlay::Item&) override { ++loads; }
    // Hands back the item the base class keeps, since there is no scene item to read a changed
    // text or transform from.
    Overlay::Item store() override { return item(); }
    QWidget* textSettingsPage() const override { return nullptr; }
    QWidget* colorSettingsPage() const override { return nullptr; }
    void reset() override { ++resets; }
    // Opens up the protected guard so that a test can step its depth by hand.
    LoadGuard& guard() { return m_guard; }
    int loads = 0;
    // Counted apart from loads because edit() resets even when there is nothing to load
    // afterwards.
    int resets = 0;
};

// The tolerance applies only to the four scale and rotation terms, where a small error is
// multiplied by the item's size. The translation is in scene units and has its own fixed bound of
// 1e-4. The perspective terms are not compared.
void expectSameTransform(const QTransform& a, const QTransform& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.m11(), b.m11(), tolerance);
    EXPECT_NEAR(a.m12(), b.m12(), tolerance);
    EXPECT_NEAR(a.m21(), b.m21(), tolerance);
    EXPECT_NEAR(a.m22(), b.m22(), tolerance);
    EXPECT_NEAR(a.dx(), b.dx(), 1e-4);
    EXPECT_NEAR(a.dy(), b.dy(), 1e-4);
}

// Collects the handles a user could grab at the moment. Only direct children of the decorator are
// looked at, so pass the ResizeDecorator itself and not the RotateDecorator around it.
std::vector<ResizeHandleItem*> visibleHandles(QGraphicsItem* decorator)
{
    std::vector<ResizeHandleItem*> handles;
    // The cast drops children of other kinds, such as the focus handlers, and the visibility test
    // drops handles that exist but are not shown.
    for (QGraphicsItem* child : decorator->childItems())
        if (auto* handle = dynamic_cast<ResizeHandleItem*>(child); handle && handle->isVisible())
            handles.push_back(handle);
    return handles;
}

// The guard is a counter, not a flag, so nested loads can each enter and leave it, and changes
// stay silent until the outermost one has left.
TEST(AbstractItemEditor, LoadGuardCountsDepthAndSilencesChanges)
{
    BareEditor editor;
    QSignalSpy changed(&editor, &AbstractItemEditor::changed);
    LoadGuard& guard = editor.guard();
    // The depth goes 1, 2, 1 here, then 0 at the next leave. The surplus leave must stay at 0: at
    // -1, a later enter would only reach 0 and leave a load unguarded.
    guard.enter();
    guard.enter();
    guard.leave();
    EXPECT_TRUE(guard.isSet()) << "entered twice, left once";
    editor.sendChanged();
    EXPECT_EQ(changed.count(), 0);
    guard.leave();
    guard.leave(); // one too many changes nothing
    EXPECT_FALSE(guard.isSet());
    EXPECT_EQ(guard.depth(), 0);
    // With the guard clear, two calls give two signals; the editor itself does not merge them.
    editor.sendChanged();
    editor.sendChanged();
    ASSERT_EQ(changed.count(), 2);
    // The signal carries the editor that changed, so one receiver can serve several editors.
    EXPECT_EQ(changed.front().front().value<AbstractItemEditor*>(), &editor);

    Overlay::Item item = textItem("x", { 0, 0 });
    editor.edit(&item);
    EXPECT_EQ(editor.loads, 1);
    EXPECT_EQ(editor.item().text, item.text);
    editor.edit(nullptr);
    // One reset came from edit(&item), before its load, and one from edit(nullptr). Whatever the
    // previous item left behind is cleared in both cases.
    EXPECT_EQ(editor.resets, 2);
    EXPECT_EQ(editor.item().type, 0) << "a default item is kept without one";
}

TEST(AbstractItemEditor, EditOfNothingLeavesNoItemsAndDisablesThePages)
{
    ScenePlayer player;
    TitleEditor text;
    SvgEditor svg;
    // Going through the base pointer holds both real editors to the same contract for an edit of
    // null.
    for (AbstractItemEditor* editor : std::initializer_list<AbstractItemEditor*> { &text, &svg }) {
        editor->setSceneHelper(&player.helper);
        editor->edit(nullptr);
        EXPECT_EQ(editor->editorItem(), nullptr);
        EXPECT_EQ(editor->decorator(), nullptr);
        EXPECT_EQ(editor->item().type, 0);
        EXPECT_EQ(editor->store().type, 0) << "nothing to store gives a default item";
        // The page exists without an item and is merely disabled, so a form can embed it once and
        // keep it while titles come and go.
        ASSERT_NE(editor->colorSettingsPage(), nullptr);
        EXPECT_FALSE(editor->colorSettingsPage()->isEnabled());
    }
    EXPECT_FALSE(text.textSettingsPage()->isEnabled());
    // A picture has no text to format, so a caller must expect null for this page even while an
    // SVG item is being edited.
    EXPECT_EQ(svg.textSettingsPage(), nullptr);
    EXPECT_FALSE(player.helper.hasItems());
}

TEST(TitleEditor, BuildsTheDecoratedTextItemAndFillsThePages)
{
    ScenePlayer player;
    TitleEditor editor;
    editor.setSceneHelper(&player.helper);
    // Size 18 is chosen because it is missing from the offered sizes, which makes the editor
    // extend the list.
    Overlay::Item item = textItem("Hello", { 100, 200 }, 18);
    editor.edit(&item);

    // The items nest from the outside in: rotation decorator, resize decorator, title item. Only
    // the outermost has no parent, so moving or turning it carries the rest along.
    auto* rotate = dynamic_cast<RotateDecorator*>(editor.decorator());
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->parentItem(), nullptr);
    EXPECT_EQ(rotate->scene(), player.helper.scene());
    auto* resize = dynamic_cast<ResizeDecorator*>(rotate->child());
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->child(), editor.titleItem());
    EXPECT_EQ(editor.editorItem(), editor.titleItem());
    // A text can be resized only at its sides, because its width is set by the user while its
    // height follows from how the lines wrap.
    EXPECT_EQ(resize->availableHandles(), (QSet<Qt::WindowFrameSection> { Qt::LeftSection, Qt::RightSection }));
    int focusHandlers = 0;
    for (QGraphicsItem* child : resize->childItems())
        focusHandlers += dynamic_cast<FocusHandler*>(child) ? 1 : 0;
    EXPECT_EQ(focusHandlers, 3);
    EXPECT_TRUE(editor.textSettingsPage()->isEnabled());
    EXPECT_TRUE(editor.colorSettingsPage()->isEnabled());

    const Ui_TitleTextPanel& text = editor.textPanel();
    // Twenty offered sizes plus the appended one make 21, which puts the new entry at index 20.
    EXPECT_EQ(text.fontSize->count(), 21) << "18 is not among the offered sizes";
    EXPECT_EQ(text.fontSize->itemText(20), "18") << "appended, not sorted in";
    EXPECT_EQ(text.fontSize->currentText(), "18");
    EXPECT_EQ(text.textAlignPicker->alignment(), Qt::AlignLeft) << "no explicit alignment shows left";
    EXPECT_EQ(editor.colorPanel().lineWidth->currentIndex(), 0);
    EXPECT_EQ(editor.colorPanel().fontColorPicker->color(), QColor(Qt::white));
    // The family is read from the built item, not repeated from the fixture. MatchFixedString
    // compares without regard to case.
    const QString family = editor.titleItem()->currentCharFormat().fontFamily();
    EXPECT_EQ(text.fontFamily->currentIndex(), text.fontFamily->findText(family, Qt::MatchFixedString));

    // A family the system lacks is still the title's: it is shown, appended as a missing size is, and only once.
    const int families = text.fontFamily->count();
    Overlay::Item missing = item;
    missing.text = textItemHtml("Hello", 18, "No Such Family Anywhere");
    editor.load(missing);
    EXPECT_EQ(text.fontFamily->currentText(), "No Such Family Anywhere");
    EXPECT_EQ(text.fontFamily->count(), families + 1);
    // The second load finds the entry appended by the first and selects it, so reloading a title
    // does not make the list grow.
    editor.load(missing);
    EXPECT_EQ(text.fontFamily->count(), families + 1);
    // Choosing another one then applies it.
    QTextCursor all(editor.titleItem()->document());
    // A format set from the panel goes to the item's current selection, so the whole text is
    // selected first.
    all.select(QTextCursor::Document);
    editor.titleItem()->setTextCursor(all);
    // The missing family sits at the end of the list, so index 0 is a real change; selecting the
    // current index again would emit no signal.
    text.fontFamily->setCurrentIndex(0);
    EXPECT_EQ(editor.titleItem()->textCursor().charFormat().fontFamily(), text.fontFamily->itemText(0));
    // The choice outlives the way through HTML, where the text's own list of families would win over it.
    text.fontFamily->setCurrentIndex(1);
    // load() rebuilds the text from the HTML that store() wrote, so this shows that the chosen
    // family is what the HTML carries.
    editor.load(editor.store());
    EXPECT_EQ(text.fontFamily->currentIndex(), 1);
}

// Selects the whole text, as the user does before changing its format.
void selectAll(TitleEditor& editor)
{
    // A QTextCursor made from a document is independent of the item's own cursor. The selection
    // takes effect only once setTextCursor() hands it to the item.
    QTextCursor all(editor.titleItem()->document());
    all.select(QTextCursor::Document);
    editor.titleItem()->setTextCursor(all);
}

// A text item editor with its item built in a shown view of the player's scene.
struct EditedText
{
    // The scene helper has to be set before edit(), which builds the items into that helper's
    // scene.
    explicit EditedText(const Overlay::Item& item)
    {
        editor.setSceneHelper(&player.helper);
        editor.edit(&item);
    }

    // Declared before the editor so that it is destroyed after it: the editor's items live in this
    // player's scene.
    ScenePlayer player;
    TitleEditor editor;
};

// The spy's count runs on through the whole test. Each finished action adds exactly one, so a
// control that reports twice or not at all shows up at its own step.
TEST(TitleEditor, ControlsChangeTheTextAndReportWhenFinished)
{
    EditedText edited(textItem("Title", { 100, 100 }));
    TitleEditor& editor = edited.editor;
    QSignalSpy changed(&editor, &AbstractItemEditor::changed);
    selectAll(editor);
    const Ui_TitleTextPanel& text = editor.textPanel();
    const Ui_TitleColorPanel& colors = editor.colorPanel();

    text.fontSize->setCurrentIndex(text.fontSize->findText("72"));
    EXPECT_EQ(editor.titleItem()->textCursor().charFormat().fontPointSize(), 72);
    EXPECT_EQ(changed.count(), 1);

    QTest::mouseClick(text.textAlignPicker->button(Qt::AlignHCenter), Qt::LeftButton);
    // The mask keeps only the horizontal part, because an alignment value can carry vertical flags
    // as well.
    EXPECT_EQ(editor.titleItem()->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(changed.count(), 2);

    QTest::mouseClick(text.fontStylePicker->boldButton(), Qt::LeftButton);
    EXPECT_EQ(editor.titleItem()->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(changed.count(), 3);

    // A colour dragged in the dialog recolours live; only the finished choice reports.
    QTest::mouseClick(colors.fontColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // The dialog is available only after the click has opened it. The click returns while the
    // dialog is still open, so the test can drive it from here.
    QColorDialog* dialog = colors.fontColorPicker->dialog();
    ASSERT_NE(dialog, nullptr);
    // Each call stands for one step of a drag inside the dialog. The text follows to the last
    // colour while the count stays at 3 until accept().
    dialog->setCurrentColor(QColor(200, 10, 10));
    dialog->setCurrentColor(QColor(10, 200, 10));
    EXPECT_EQ(editor.titleItem()->textCursor().charFormat().foreground().color(), QColor(10, 200, 10));
    EXPECT_EQ(changed.count(), 3);
    dialog->accept();
    EXPECT_EQ(changed.count(), 4);

    // Outline width 0 keeps the colour's hue, transparent; stored as width 0.
    QTest::mouseClick(colors.strokeColor, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_NE(colors.strokeColor->dialog(), nullptr);
    colors.strokeColor->dialog()->setCurrentColor(QColor(0, 0, 255));
    colors.strokeColor->dialog()->accept();
    EXPECT_EQ(changed.count(), 5);
    // The entries' indexes serve as widths here: index 3 is stored as width 3 and index 0 as no
    // outline.
    colors.lineWidth->setCurrentIndex(3);
    EXPECT_EQ(changed.count(), 6);
    Overlay::Item stored = editor.store();
    EXPECT_EQ(stored.outline.width, 3);
    // Opaque blue in ARGB order. It was picked while the width was still 0, so the colour was
    // remembered and became visible once a width was chosen.
    EXPECT_EQ(stored.outline.color, 0xFF0000FFu);
    colors.lineWidth->setCurrentIndex(0);
    EXPECT_EQ(changed.count(), 7);
    const QPen outline = editor.titleItem()->textCursor().charFormat().textOutline();
    // A Qt pen of width 0 still draws a one-pixel line, so no outline is expressed by alpha 0 on a
    // pen of width 1. Blue stays at 255, ready for the next width.
    EXPECT_EQ(outline.color().alpha(), 0);
    EXPECT_EQ(outline.color().blue(), 255);
    EXPECT_EQ(outline.width(), 1);
    stored = editor.store();
    EXPECT_EQ(stored.outline.width, 0);
    // Alpha is masked out because only the hue has to survive a width of 0.
    EXPECT_EQ(stored.outline.color & 0x00FFFFFFu, 0x0000FFu);

    // The kept item supplies what the scene cannot.
    EXPECT_EQ(stored.type, Overlay::Item::TEXT);
    EXPECT_EQ(stored.scriptRole, "role_fade");
    EXPECT_EQ(stored.editTime, 0.5);
    EXPECT_EQ(stored.textWidth, 400);
    EXPECT_NE(QString::fromStdString(stored.text).indexOf("Title"), -1);

    // Reloading shows what was stored and reports nothing.
    editor.load(stored);
    // load() sets the controls to the stored values without a signal, so the count stays at 7.
    // Otherwise opening a title would count as an edit.
    EXPECT_EQ(changed.count(), 7);
}

// Each character's family, size and colour, in order.
std::vector<std::tuple<QString, qreal, QColor>> formatsOf(TitleItem* item)
{
    std::vector<std::tuple<QString, qreal, QColor>> formats;
    QTextCursor cursor(item->document());
    // charFormat() describes the character before the cursor, so the cursor moves first and reads
    // afterwards. For "Title" it reads at positions 1 to 5 and gives five entries; an empty
    // document gives none.
    while (!cursor.atEnd()) {
        cursor.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat format = cursor.charFormat();
        formats.emplace_back(format.fontFamily(), format.fontPointSize(), format.foreground().color());
    }
    return formats;
}

// With nothing selected, as when the title is only chosen on the picture, a control formats the whole title; with a
// selection, only what is selected. Either way the controls then show what the text has.
TEST(TitleEditor, ControlsFormatTheSelectionOrElseTheWholeTitle)
{
    EditedText edited(textItem("Title", { 100, 100 }));
    TitleEditor& editor = edited.editor;
    const Ui_TitleTextPanel& text = editor.textPanel();
    const Ui_TitleColorPanel& colors = editor.colorPanel();
    TitleItem* title = editor.titleItem();
    // These two conditions are the point of the first half: the title is neither selected in nor
    // opened for typing, so the controls must fall back to the whole text.
    ASSERT_FALSE(title->textCursor().hasSelection());
    ASSERT_FALSE(title->isEditable());

    // Picks an index that differs from the current one, since setting the same index would emit
    // nothing and leave the text untouched.
    const int other = text.fontFamily->currentIndex() == 0 ? 1 : 0;
    const QString family = text.fontFamily->itemText(other);
    text.fontFamily->setCurrentIndex(other);
    text.fontSize->setCurrentIndex(text.fontSize->findText("72"));
    QTest::mouseClick(colors.fontColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_NE(colors.fontColorPicker->dialog(), nullptr);
    colors.fontColorPicker->dialog()->setCurrentColor(QColor(250, 20, 20));
    colors.fontColorPicker->dialog()->accept();
    for (const auto& [shownFamily, size, colour] : formatsOf(title)) {
        EXPECT_EQ(shownFamily, family);
        EXPECT_EQ(size, 72);
        EXPECT_EQ(colour, QColor(250, 20, 20));
    }
    EXPECT_EQ(text.fontFamily->currentText(), family);
    EXPECT_EQ(text.fontSize->currentText(), "72");
    EXPECT_EQ(colors.fontColorPicker->color(), QColor(250, 20, 20));
    // Stored and built again, the title keeps it.
    editor.load(editor.store());
    EXPECT_EQ(formatsOf(editor.titleItem()).front(), std::make_tuple(family, qreal(72), QColor(250, 20, 20)));
    // load() builds the item anew, so the earlier pointer must not be used after it.
    title = editor.titleItem();

    // "it" of "Title" selected: only those two characters change.
    QTextCursor part(title->document());
    // Cursor positions lie between characters: anchor 1 and position 3 enclose the characters at
    // indexes 1 and 2.
    part.setPosition(1);
    part.setPosition(3, QTextCursor::KeepAnchor);
    title->setTextCursor(part);
    text.fontSize->setCurrentIndex(text.fontSize->findText("20"));
    const auto formats = formatsOf(title);
    ASSERT_EQ(formats.size(), 5u);
    const std::vector<qreal> sizes = { 72, 20, 20, 72, 72 };
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(std::get<1>(formats[i]), sizes[i]) << "character " << i;
    // The control follows the selection and shows 20, although three of the five characters are
    // still at 72.
    EXPECT_EQ(text.fontSize->currentText(), "20");
}

// A longer text typed over a preset's title keeps the title's text width, which only the side handles change: the
// lines wrap within it, the item grows downwards to hold them all, and the decorator's frame follows. Stored and
// loaded again, the title lays out the same.
TEST(TitleEditor, ALongerTextWrapsWithinTheTextWidthAndTheFrameFollows)
{
    ScenePlayer player;
    TitleEditor editor;
    editor.setSceneHelper(&player.helper);
    Overlay::Item item;
    item.type = Overlay::Item::TEXT;
    item.text = Overlay::createTitleText("TITLE TEXT", Overlay::defaultFont(), 120, 0xFFFFFFFF, 0, 1);
    item.transform = Overlay::createItemTransform(337, 298, 0.625, 0.625, 0);
    item.textWidth = 997;
    editor.edit(&item);
    TitleItem* title = editor.titleItem();
    // The size of the short text is the baseline; the longer text must come out taller than this
    // at the same width.
    const QRectF before = title->boundingRect();
    QSignalSpy changed(&editor, &AbstractItemEditor::changed);

    title->setEditable(true, QPointF(5, 5));
    // The selection is made after editing is switched on, so that the first key typed replaces the
    // old title instead of adding to it.
    selectAll(editor);
    // The keys go to the viewport, as real ones would, and the view passes them on to the item
    // that has the focus.
    QTest::keyClicks(player.view->viewport(), "Hello Splicerly and friends");
    // Losing the focus ends the typing. All 27 characters together are reported as one change,
    // which keeps them to a single step for whoever listens.
    title->clearFocus();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(title->toPlainText(), "Hello Splicerly and friends");

    // Takes the item as a parameter because the check runs again after load(), when a different
    // item is shown.
    const auto expectWholeText = [&](TitleItem* shown) {
        EXPECT_EQ(shown->textWidth(), 997);
        // The ideal width is what the laid-out lines really use. Above 997, some line would stick
        // out of the text width instead of wrapping.
        EXPECT_LE(shown->document()->idealWidth(), 997);
        EXPECT_EQ(shown->boundingRect().size(), shown->document()->size());
        EXPECT_GT(shown->boundingRect().height(), before.height());
        const QRectF frame = editor.decorator()->boundingRect();
        // The title sits inside nested decorators, so its rectangle is mapped into the outer
        // decorator's coordinates before the two are compared.
        const QRectF text = editor.decorator()->mapRectFromItem(shown, shown->boundingRect());
        EXPECT_TRUE(frame.contains(text)) << frame.height() << " " << text.height();
    };
    expectWholeText(title);
    const QRectF edited = title->boundingRect();

    const Overlay::Item stored = editor.store();
    EXPECT_EQ(stored.textWidth, 997);
    editor.load(stored);
    expectWholeText(editor.titleItem());
    // An equal rectangle means the stored HTML and text width alone reproduce the layout reached
    // by typing.
    EXPECT_EQ(editor.titleItem()->boundingRect(), edited);
}

struct SpaceCase
{
    // The size of the scene the 1280 x 720 title space is fitted into; scale and offset are the
    // results expected for it.
    QSizeF frame;
    double scale;
    QPointF offset;
};

TEST(ItemEditors, TitleSpaceRoundTripAtEveryFrameSize)
{
    // The smaller of the two ratios wins and the rest is split evenly. For 1024 x 768 the ratios
    // are 0.8 and about 1.07, so the scale is 0.8; the titles cover 720 * 0.8 = 576 lines, and
    // (768 - 576) / 2 = 96 remain above them.
    const SpaceCase cases[] = {
        { { 1280, 720 }, 1.0, { 0, 0 } },
        { { 1920, 1080 }, 1.5, { 0, 0 } },
        { { 1024, 768 }, 0.8, { 0, 96 } },
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.frame.width());
        ScenePlayer player(c.frame);
        const QTransform rescale = RescaleTransform(QSizeF(1280, 720), c.frame);
        EXPECT_NEAR(rescale.m11(), c.scale, 1e-9);
        EXPECT_NEAR(rescale.dy(), c.offset.y(), 1e-9);

        Overlay::Item text = textItem("Round", { 300, 200 });
        QTransform turned;
        // QTransform applies the call made last to a point first, so the item turns about its own
        // origin and that origin still lands on (300, 200).
        turned.translate(300, 200);
        turned.rotate(20);
        text.transform = Types::Transform::fromQTransform(turned);
        // Placed well to the right of the text, so that the drag further down grabs the text and
        // not the picture.
        Overlay::Item picture = svgItem({ 900, 400 });
        TitleEditor textEditor;
        SvgEditor svgEditor;
        textEditor.setSceneHelper(&player.helper);
        svgEditor.setSceneHelper(&player.helper);
        textEditor.edit(&text);
        svgEditor.edit(&picture);

        // Placed by the stored transform followed by the frame's rescale...
        expectSameTransform(textEditor.titleItem()->sceneTransform(), turned * rescale);
        const QPointF origin = textEditor.titleItem()->mapToScene(QPointF(0, 0));
        // In the third case the origin lands at 300 * 0.8 = 240 and 200 * 0.8 + 96 = 256.
        EXPECT_NEAR(origin.x(), 300 * c.scale + c.offset.x(), 1e-6);
        EXPECT_NEAR(origin.y(), 200 * c.scale + c.offset.y(), 1e-6);
        expectSameTransform(svgEditor.svgItem()->sceneTransform(), picture.transform.toQTransform() * rescale);
        // ...and stored back into the title space.
        expectSameTransform(textEditor.store().transform.toQTransform(), turned);
        expectSameTransform(svgEditor.store().transform.toQTransform(), picture.transform.toQTransform());

        // A move by the user lands in the title space divided by the scale.
        player.drag(textEditor.titleItem()->mapToScene(textEditor.titleItem()->boundingRect().center()),
            textEditor.titleItem()->mapToScene(textEditor.titleItem()->boundingRect().center()) + QPointF(30, 15));
        const QTransform moved = textEditor.store().transform.toQTransform();
        // At scale 0.8 the drag of (30, 15) becomes (37.5, 18.75), at 1.5 it becomes (20, 10). The
        // tolerance is a whole unit because mouse positions are rounded to pixels.
        EXPECT_NEAR(moved.dx(), 300 + 30 / c.scale, 1.0);
        EXPECT_NEAR(moved.dy(), 200 + 15 / c.scale, 1.0);
    }
}

TEST(SvgEditor, ShowsTheFullViewAndKeepsItsStoredText)
{
    ScenePlayer player;
    SvgEditor editor;
    editor.setSceneHelper(&player.helper);
    QSignalSpy changed(&editor, &AbstractItemEditor::changed);
    player.helper.setSceneTime(123456); // whatever the playback position
    Overlay::Item item = svgItem({ 200, 100 });
    editor.edit(&item);
    TitleSvgItem* svg = editor.svgItem();
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->documentDuration(), 3000);
    EXPECT_EQ(svg->duration(), 3000);
    // The badge runs for 3000 ms and its conclusion takes the last 1000, so the still picture is
    // taken at 2000, just before the title starts to leave. The scene time set above has no
    // influence on it.
    EXPECT_EQ(svg->currentTime(), 2000);
    EXPECT_EQ(svg->documentTime(), 2000) << "the moment the title is fully shown";
    EXPECT_TRUE(svg->paintOnImage());
    auto* resize = dynamic_cast<ResizeDecorator*>(static_cast<RotateDecorator*>(editor.decorator())->child());
    ASSERT_NE(resize, nullptr);
    // Only corners are offered, in contrast to the text's two sides, because a picture is scaled
    // in both directions at once.
    EXPECT_EQ(resize->availableHandles(),
        (QSet<Qt::WindowFrameSection> {
            Qt::TopLeftSection, Qt::TopRightSection, Qt::BottomRightSection, Qt::BottomLeftSection }));
    EXPECT_EQ(editor.colorPanel().colorPicker->color(), QColor(0xFF, 0xCC, 0x00)) << "the stored colour";
    EXPECT_EQ(changed.count(), 0);

    // A corner drag keeps the aspect.
    const QRectF before = svg->sceneBoundingRect();
    const auto handles = visibleHandles(resize);
    ASSERT_EQ(handles.size(), 4u);
    // The handle with the largest x + y is the bottom right one, found by its place on the scene
    // and not by its order among the children.
    ResizeHandleItem* corner = *std::max_element(handles.begin(), handles.end(), [](auto* a, auto* b) {
        const QPointF pa = a->sceneBoundingRect().center(), pb = b->sceneBoundingRect().center();
        return pa.x() + pa.y() < pb.x() + pb.y();
    });
    const QPointF grip = corner->sceneBoundingRect().center();
    // The drag is uneven on purpose. Resized freely, the square badge of about 200 x 200 would
    // become roughly 300 x 220, a ratio near 1.36 instead of 1.
    player.drag(grip, grip + QPointF(100, 20));
    const QRectF after = svg->sceneBoundingRect();
    EXPECT_GT(after.width(), before.width() + 10);
    EXPECT_NEAR(after.width() / after.height(), before.width() / before.height(), 0.02);
    // The drag passes through several mouse moves but is reported once, when it is finished.
    EXPECT_EQ(changed.count(), 1);

    // Live colours repaint only; the finished choice reports once; the SVG text stays as built.
    const auto picker = editor.colorPanel().colorPicker;
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_NE(picker->dialog(), nullptr);
    EXPECT_FALSE(picker->dialog()->testOption(QColorDialog::ShowAlphaChannel));
    picker->dialog()->setCurrentColor(QColor(20, 40, 220));
    EXPECT_EQ(svg->lineParams().color(), QColor(20, 40, 220));
    EXPECT_EQ(changed.count(), 1);
    picker->dialog()->accept();
    EXPECT_EQ(changed.count(), 2);
    const Overlay::Item stored = editor.store();
    // The new colour is stored in the outline only and the SVG text keeps its old one. That is why
    // load() has to apply the outline colour again to the item it builds.
    EXPECT_EQ(stored.text, item.text);
    EXPECT_EQ(stored.outline.color, QColor(20, 40, 220).rgba());
    EXPECT_EQ(stored.outline.width, 4);
    EXPECT_EQ(stored.scriptRole, "role_zoom");
    editor.load(stored);
    EXPECT_EQ(editor.svgItem()->lineParams().color(), QColor(20, 40, 220)) << "applied again when built";
}

TEST(SvgEditor, TextThatDoesNotParseIsKeptAndShowsNothing)
{
    ScenePlayer player;
    SvgEditor editor;
    editor.setSceneHelper(&player.helper);
    Overlay::Item item = svgItem({ 10, 10 }, "<svg this is not <svg>");
    editor.edit(&item);
    // An item is built even for text that cannot be parsed, so the title can still be selected and
    // stored. It has a duration of 0.
    ASSERT_NE(editor.svgItem(), nullptr);
    EXPECT_EQ(editor.svgItem()->documentDuration(), 0);
    // Paints at once instead of waiting for the event loop, so drawing the item without a usable
    // document is exercised here.
    player.view->viewport()->repaint();
    // The text comes back from the kept item unchanged, so opening and storing such a title does
    // not lose what it held.
    EXPECT_EQ(editor.store().text, item.text);
    editor.edit(nullptr);
    // Objects released with deleteLater() stay until their deferred delete event is handled. No
    // event loop runs at this point, so the events are delivered by hand before the scene is
    // checked for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(player.helper.hasItems());
}

} // namespace
