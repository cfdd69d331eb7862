// The title editor against the real timeline and project state controllers, on a shown view of the player's scene
// with the real event loop: its own undo, the write-back as one project step, the background snapshot, the pages that
// follow the focused item, and bad input.
#include "EditorStage.h"

#include "SvgColorPanelForm.h"
#include "SvgEditor.h"
#include "TitleColorPanelForm.h"
#include "TitleEditor.h"
#include "TitleTextPanelForm.h"

#include "KQt/Scene/Decorator/ResizeDecorator.h"
#include "KQt/Scene/Decorator/ResizeHandleItem.h"

#include <QColorDialog>
#include <QGraphicsLineItem>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace TitleEditorTest;
using State = OverlayPresetEditor::State;

// Three plain text lines at x 100 and y 100, 300 and 500. The speed is deliberately not 1, so a
// test can see it carried through: 1.5 shows as 150 in the speed field and has to come back as
// 1.5. The tests rely on the texts "one", "two" and "three" standing in this order.
Overlay::Preset threeLines()
{
    Overlay::Preset preset;
    preset.scriptId = "Standard";
    preset.scriptSpeed = 1.5;
    preset.tag = "title_three";
    preset.description = "title_three_description";
    preset.items = { textItem("one", { 100, 100 }), textItem("two", { 100, 300 }), textItem("three", { 100, 500 }) };
    return preset;
}

// Item 1 is a text and item 2 an SVG, and the tests look them up by these numbers. The text starts
// with an outline of width 2, so setting the width to 0 is a real change. Its position, (120,
// 260), is scaled by hand in the frame size test.
Overlay::Preset textAndBadge()
{
    Overlay::Preset preset;
    preset.scriptId = "Standard";
    Overlay::Item text = textItem("Splicerly", { 120, 260 }, 48);
    text.outline.color = 0xFF3060C0;
    text.outline.width = 2;
    preset.items = { text, svgItem({ 880, 200 }) };
    return preset;
}

// Drops the markup by letting a QTextDocument parse it, so a text can be compared after the editor
// has written its HTML anew.
std::string plain(const std::string& html)
{
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    return document.toPlainText().toStdString();
}

// What a rich text shows: per block its alignment, per fragment its text with the font it resolves to, its colour and
// outline. Two HTML texts that show the same may be written differently (a font on the body or on the span).
std::string shownText(const std::string& html)
{
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    QString shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        shown += QStringLiteral("[align %1]").arg(int(block.blockFormat().alignment()));
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // A fragment's own font may leave attributes unset. Resolving it against the
            // document's default font fills these in, so a family or size set further out compares
            // equal to the same one set on the fragment.
            const QFont font = format.font().resolve(document.defaultFont());
            const QPen outline = format.textOutline();
            shown += QStringLiteral("{%1|%2|%3|%4|%5|%6|%7|%8 %9}")
                         .arg(fragment.fragment().text(), font.family())
                         .arg(font.pointSizeF())
                         .arg(font.weight())
                         .arg(font.italic())
                         .arg(font.underline())
                         .arg(format.foreground().color().name(QColor::HexArgb))
                         .arg(outline.color().name(QColor::HexArgb))
                         .arg(outline.width());
        }
    }
    return shown.toStdString();
}

// States equal up to the rounding of placements through the frame's rescale.
::testing::AssertionResult sameState(const State& a, const State& b)
{
    if (a->preset.scriptId != b->preset.scriptId || a->preset.scriptSpeed != b->preset.scriptSpeed
        || a->preset.tag != b->preset.tag || !a->preset.items.empty() || !b->preset.items.empty())
        return ::testing::AssertionFailure() << "presets differ";
    if (a->sceneTime != b->sceneTime || a->duration != b->duration)
        return ::testing::AssertionFailure() << "times differ: " << a->duration << " vs " << b->duration;
    if (a->items.size() != b->items.size())
        return ::testing::AssertionFailure() << "item counts differ";
    // With equal sizes, finding each number of a in b is enough to prove that both maps hold the
    // same numbers, so b needs no pass of its own.
    for (const auto& [number, item] : a->items) {
        const auto other = b->items.find(number);
        if (other == b->items.end())
            return ::testing::AssertionFailure() << "item " << number << " missing";
        const Overlay::Item& o = other->second;
        const QTransform ta = item.transform.toQTransform(), tb = o.transform.toQTransform();
        // The scale and rotation terms get a tighter limit, 1e-4, than the offsets, 1e-2, because
        // an offset is a position in the frame while the others are factors. An x of 120.004 still
        // equals 120, but a factor of 1.001 does not equal 1.
        const bool placed = qAbs(ta.m11() - tb.m11()) < 1e-4 && qAbs(ta.m12() - tb.m12()) < 1e-4
            && qAbs(ta.m21() - tb.m21()) < 1e-4 && qAbs(ta.m22() - tb.m22()) < 1e-4 && qAbs(ta.dx() - tb.dx()) < 1e-2
            && qAbs(ta.dy() - tb.dy()) < 1e-2;
        if (item.type != o.type || shownText(item.text) != shownText(o.text) || !placed
            || item.outline.color != o.outline.color || item.outline.width != o.outline.width
            || qAbs(item.textWidth - o.textWidth) > 1e-3 || item.scriptRole != o.scriptRole)
            return ::testing::AssertionFailure()
                << "item " << number << " differs:\n"
                << shownText(item.text) << " / " << shownText(o.text) << "\noutline " << std::hex << item.outline.color
                << " " << item.outline.width << " / " << o.outline.color << " " << o.outline.width << std::dec
                << "\nwidth " << item.textWidth << " / " << o.textWidth;
    }
    return ::testing::AssertionSuccess();
}

// Items are numbered from 1. An unknown number throws from at(), and an item with another kind of
// editor gives null, so callers must ask for a number that holds a text.
TitleEditor* textEditorOf(OverlayPresetEditor& editor, int number)
{
    return dynamic_cast<TitleEditor*>(editor.itemEditors().at(number));
}

// The centre is taken in the item's own coordinates and then mapped, so it stays right for an item
// that is moved, scaled or rotated. The result is a scene position, as the player's mouse helpers
// take it here.
QPointF centreOf(QGraphicsItem* item)
{
    return item->mapToScene(item->boundingRect().center());
}

// Picks the visible resize handle among the direct children of parent whose centre, in scene
// coordinates, scores highest. Scoring by p.x() gives the rightmost one, and by -p.y() the
// topmost, since y grows downwards. On a tie the first one found stays, and without a visible
// handle the result is null.
ResizeHandleItem* extremeHandle(QGraphicsItem* parent, const std::function<double(QPointF)>& score)
{
    ResizeHandleItem* best = nullptr;
    for (QGraphicsItem* child : parent->childItems()) {
        auto* handle = dynamic_cast<ResizeHandleItem*>(child);
        if (!handle || !handle->isVisible())
            continue;
        if (!best || score(handle->sceneBoundingRect().center()) > score(best->sceneBoundingRect().center()))
            best = handle;
    }
    return best;
}

// Each test gets a stage of its own, so neither the project nor its undo history carries over from
// one test to the next.
class TitleEditing : public ::testing::Test
{
protected:
    // Adds a title clip of the preset at 0 for 4 s and starts editing it; false when no clip came.
    bool editNewTitle(const Overlay::Preset& preset)
    {
        const Timeline::Clip* clip = stage.addTitle(preset, 0, 4000);
        if (clip)
            stage.editor->edit(clip);
        return clip != nullptr;
    }

    EditorStage stage;
};

// Follows one edit from start to end: what the form shows at first, that the project stays
// untouched while the user edits, what Apply writes, and what project undo then restores.
TEST_F(TitleEditing, ApplyWritesTheEditBackAsOneProjectStep)
{
    const Timeline::Clip* clip = stage.addTitle(threeLines(), 5000, 4000);
    ASSERT_NE(clip, nullptr);
    OverlayPresetEditor& editor = *stage.editor;
    QSignalSpy started(&editor, &OverlayPresetEditor::editStarted);
    QSignalSpy finished(&editor, &OverlayPresetEditor::editFinished);
    editor.edit(clip);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(editor.editInProgress());
    EXPECT_TRUE(editor.isEnabled());
    ASSERT_EQ(editor.itemEditors().size(), 3u);
    // Item numbers start at 1, not 0, and the map is ordered, so its first and last keys show the
    // whole range.
    EXPECT_EQ(editor.itemEditors().begin()->first, 1);
    EXPECT_EQ(editor.itemEditors().rbegin()->first, 3);
    EXPECT_FALSE(stage.handlers.empty()) << "the edit's undo stack is on the handler stack";
    EXPECT_FALSE(editor.form().pushButtonUndo->isEnabled());
    // The fields show the clip in their own units: 4000 ms as a time of 4 s, and the speed 1.5 as
    // 150 per cent.
    EXPECT_EQ(editor.form().timeEdit->time(), QTime(0, 0, 4));
    EXPECT_EQ(editor.form().animationSpeed->value(), 150);
    EXPECT_TRUE(stage.player.helper.hasItems());

    // The same clip again changes nothing.
    editor.edit(clip);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 0);

    // Kept for its address: after Apply the test checks that the clip points to another preset,
    // and it does not read through this pointer again.
    const Overlay::Preset* oldPreset = clip->overlay;
    ControllerWorld::settle();
    // 6 s and 250 ms, so 6250 is the duration expected after Apply. The undo step is recorded some
    // time after the change, hence the wait.
    editor.form().timeEdit->setTime(QTime(0, 0, 6, 250));
    waitForUndoStep(editor.undoStack(), 1);
    EXPECT_EQ(clip->overlay, oldPreset) << "nothing reaches the project while the user edits";
    EXPECT_EQ(stage.world.at(clip).duration, 4000);

    QTest::mouseClick(editor.form().pushButtonApply, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(editor.editInProgress());
    EXPECT_FALSE(editor.isEnabled());
    EXPECT_EQ(editor.undoStack()->count(), 0) << "the edit's history goes with it";
    EXPECT_TRUE(stage.handlers.empty());
    EXPECT_TRUE(editor.itemEditors().empty());
    // The clip object itself stays in the timeline and gets another preset and duration, so the
    // pointer taken before the edit can still be used here.
    ASSERT_TRUE(stage.world.timeline->clips.count(clip));
    ASSERT_NE(clip->overlay, nullptr);
    EXPECT_NE(clip->overlay, oldPreset) << "a new preset every time";
    const std::deque<Overlay::Item>& items = clip->overlay->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(plain(items[0].text), "one");
    EXPECT_EQ(plain(items[1].text), "two");
    EXPECT_EQ(plain(items[2].text), "three");
    EXPECT_EQ(clip->overlay->scriptId, "Standard");
    EXPECT_EQ(clip->overlay->tag, "title_three");
    EXPECT_DOUBLE_EQ(clip->overlay->scriptSpeed, 1.5);
    EXPECT_EQ(stage.world.at(clip).duration, 6250);
    // Objects given to deleteLater() live on until their deferred delete event is delivered.
    // Sending these events now lets the scene be checked at once, without going back to the event
    // loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stage.player.helper.hasItems()) << "the edit's items and marker left the scene";

    // One project step: one undo gives back the old title and length, the next one takes the title clip away.
    ControllerWorld::settle();
    ASSERT_TRUE(stage.client.record->canUndo);
    stage.projectUndo();
    ControllerWorld::settle();
    const auto titles = stage.world.timeline->trackTiming(Timeline::TitleTrack);
    ASSERT_EQ(titles.size(), 1u);
    // The clip is looked up again through the track, since the test does not count on undo
    // bringing back the same clip object.
    const Timeline::Clip* restored = titles.begin()->second;
    EXPECT_EQ(stage.world.at(restored).duration, 4000);
    ASSERT_NE(restored->overlay, nullptr);
    ASSERT_EQ(restored->overlay->items.size(), 3u);
    // The HTML is compared letter by letter here, not through plain(): the restored preset must be
    // the one from before the edit, not a text that has passed through the editor and been written
    // anew.
    EXPECT_EQ(restored->overlay->items[0].text, threeLines().items[0].text) << "the old preset, as it was";
    stage.projectUndo();
    ControllerWorld::settle();
    EXPECT_TRUE(stage.world.timeline->trackTiming(Timeline::TitleTrack).empty());
}

// Covers the two ways to end without writing: edit(nullptr) while nothing is being edited, and
// destroying the editor in the middle of an edit.
TEST_F(TitleEditing, EndingWithoutApplyAndIdleCallsLeaveTheProjectAlone)
{
    OverlayPresetEditor& editor = *stage.editor;
    QSignalSpy finished(&editor, &OverlayPresetEditor::editFinished);
    editor.edit(nullptr);
    EXPECT_EQ(finished.count(), 0) << "ending while idle only disables";
    EXPECT_FALSE(editor.isEnabled());

    const Timeline::Clip* clip = stage.addTitle(threeLines(), 0, 3000);
    ASSERT_NE(clip, nullptr);
    ControllerWorld::settle();
    const Overlay::Preset* preset = clip->overlay;
    editor.edit(clip);
    // A speed of 300 would be 3.0 in the preset. The check for 1.5 further down shows that this
    // recorded change stayed in the edit.
    editor.form().animationSpeed->setValue(300);
    waitForUndoStep(editor.undoStack(), 1);
    // The editor goes while editing (the window closed without the close road): nothing is written.
    stage.editor.reset();
    ControllerWorld::settle();
    EXPECT_EQ(clip->overlay, preset);
    EXPECT_DOUBLE_EQ(clip->overlay->scriptSpeed, 1.5);
    EXPECT_TRUE(stage.handlers.empty()) << "the destroyed undo stack left the handler stack";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stage.player.helper.hasItems());
    // No project step was added: one undo takes the title clip away.
    stage.projectUndo();
    ControllerWorld::settle();
    EXPECT_TRUE(stage.world.timeline->trackTiming(Timeline::TitleTrack).empty());
}

// The marker stands at 7000, inside the title that runs from 5000 to 9000, so the two times can be
// told apart: the picture is asked for at the marker, while the scene's own time is the start of
// the clip.
TEST_F(TitleEditing, TheBackgroundIsTheProjectAtThePlaybackPosition)
{
    const Timeline::Clip* clip = stage.addTitle(threeLines(), 5000, 4000);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(stage.world.timeline->composition, nullptr);
    stage.markers.attach(stage.world.timeline->composition, 7000);
    stage.editor->edit(clip);
    ASSERT_EQ(stage.snapshots.requests.size(), 1u);
    const auto& request = stage.snapshots.requests.front();
    // The request holds the timeline as its base type. The cast converts the pointer the same way,
    // so that both sides compare as the same type.
    EXPECT_EQ(request.video, static_cast<const Media::Video*>(stage.world.timeline));
    EXPECT_EQ(request.time, 7000);
    EXPECT_EQ(request.preset, clip->overlay) << "the edited title is left out of the picture";
    EXPECT_EQ(stage.player.helper.sceneTime(), 5000);
    const QImage background = stage.player.helper.sceneBackground().toImage();
    ASSERT_EQ(background.size(), QSize(1280, 720));
    EXPECT_EQ(QColor(background.pixel(10, 10)), stage.snapshots.color);
}

TEST_F(TitleEditing, WithoutAPictureTheBackgroundIsBlackAtTheFrameSize)
{
    for (SnapshotAnswerer::Mode mode : { SnapshotAnswerer::NullPicture, SnapshotAnswerer::Silent }) {
        SCOPED_TRACE(int(mode));
        stage.snapshots.mode = mode;
        // The second round puts its title at 20000, well clear of the first one at 0 to 2000, and
        // gives the start time check a value other than zero.
        const Timeline::Clip* clip = stage.addTitle(threeLines(), mode == SnapshotAnswerer::Silent ? 20000 : 0, 2000);
        ASSERT_NE(clip, nullptr);
        // Clears the background left by the round before. Otherwise its black picture could pass
        // for the result of this round.
        stage.player.helper.setSceneBackground(QPixmap());
        stage.editor->edit(clip);
        EXPECT_TRUE(stage.editor->editInProgress());
        const QImage background = stage.player.helper.sceneBackground().toImage();
        EXPECT_EQ(background.size(), QSize(stage.world.timeline->width, stage.world.timeline->height));
        EXPECT_EQ(QColor(background.pixel(5, 5)), QColor(Qt::black));
        EXPECT_EQ(stage.snapshots.requests.back().time, mode == SnapshotAnswerer::Silent ? 20000 : 0)
            << "without a playback marker, the clip's start";
        // Ends the edit without writing, so the next round starts from an idle editor.
        stage.editor->edit(nullptr);
    }
}

TEST_F(TitleEditing, AClipRemovedDuringTheEditEndsItCleanly)
{
    const Timeline::Clip* clip = stage.addTitle(textAndBadge(), 1000, 3000);
    ASSERT_NE(clip, nullptr);
    OverlayPresetEditor& editor = *stage.editor;
    QSignalSpy finished(&editor, &OverlayPresetEditor::editFinished);
    editor.edit(clip);
    // Changes the font size right before the clip goes, so an undo request is still waiting when
    // the edit is ended from outside.
    textEditorOf(editor, 1)->textPanel().fontSize->setCurrentIndex(3);
    // The removal goes through the project, not through the title editor, which has to notice it
    // by observing the timeline. The clip pointer is not used again after this line.
    stage.world.editor.edit(stage.world.timeline, [clip](Timeline::Object& e) { e.removeClip(clip); });
    ControllerWorld::settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(editor.editInProgress());
    EXPECT_TRUE(editor.itemEditors().empty());
    EXPECT_TRUE(stage.handlers.empty());
    EXPECT_EQ(editor.undoStack()->count(), 0);
    // A pending undo request and Apply find nothing to do.
    QTest::qWait(200);
    QTest::mouseClick(editor.form().pushButtonApply, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stage.world.timeline->trackTiming(Timeline::TitleTrack).empty());
}

TEST_F(TitleEditing, ItemsOfOtherTypesGetNoEditorAndAreNotWrittenBack)
{
    Overlay::Preset preset = threeLines();
    Overlay::Item odd;
    odd.type = 3;
    odd.text = "whatever";
    // Inserted at index 1, the odd item takes number 2, so "two" becomes number 3 and "three"
    // number 4. The editors are then 1, 3 and 4.
    preset.items.insert(preset.items.begin() + 1, odd);
    const Timeline::Clip* clip = stage.addTitle(preset, 0, 3000);
    ASSERT_NE(clip, nullptr);
    stage.editor->edit(clip);
    ASSERT_EQ(stage.editor->itemEditors().size(), 3u);
    EXPECT_EQ(stage.editor->itemEditors().count(2), 0u) << "numbers follow the preset's list";
    EXPECT_EQ(stage.editor->itemEditors().count(4), 1u);
    stage.editor->onApply();
    ASSERT_EQ(clip->overlay->items.size(), 3u);
    // Without the odd item the list closes up again: "two" had index 2 in the preset put in and
    // has index 1 in the one written back.
    EXPECT_EQ(plain(clip->overlay->items[1].text), "two");
}

// The text page makes sense for a text item alone, so the test opens that page first and then
// focuses the SVG to see the form leave it.
TEST_F(TitleEditing, ThePagesFollowTheItemTheMouseFocuses)
{
    const Timeline::Clip* clip = stage.addTitle(textAndBadge(), 0, 3000);
    ASSERT_NE(clip, nullptr);
    OverlayPresetEditor& editor = *stage.editor;
    editor.edit(clip);
    Ui_OverlayPresetEditor& form = editor.form();
    auto* text = textEditorOf(editor, 1);
    auto* svg = dynamic_cast<SvgEditor*>(editor.itemEditors().at(2));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(svg, nullptr);

    QTest::mouseClick(form.textSettingsButton, Qt::LeftButton);
    EXPECT_EQ(form.stackedPanels->currentIndex(), 1);
    stage.player.click(centreOf(svg->svgItem()));
    EXPECT_FALSE(form.textSettingsButton->isEnabled());
    EXPECT_TRUE(form.commonSettingsButton->isChecked());
    EXPECT_EQ(form.stackedPanels->currentIndex(), 0) << "back to the common page";
    EXPECT_EQ(form.colorStackedWidget->currentWidget(), svg->colorSettingsPage());

    stage.player.click(centreOf(text->titleItem()));
    EXPECT_TRUE(form.textSettingsButton->isEnabled());
    EXPECT_EQ(form.textStackedWidget->currentWidget(), text->textSettingsPage());
    EXPECT_EQ(form.colorStackedWidget->currentWidget(), text->colorSettingsPage());

    // Focus moved by the keyboard leaves the pages as they are.
    svg->decorator()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.colorStackedWidget->currentWidget(), text->colorSettingsPage());
    EXPECT_TRUE(form.textSettingsButton->isEnabled());
}

// The small text comes first in the preset, so an order taken from the list alone could not put it
// above the SVG. The narrow text width of 80 keeps it clearly the smaller item.
TEST_F(TitleEditing, SmallerItemsStackAboveLargerOnes)
{
    Overlay::Preset preset;
    preset.items = { textItem("small", { 500, 300 }, 12), svgItem({ 300, 100 }) };
    preset.items[0].textWidth = 80;
    const Timeline::Clip* clip = stage.addTitle(preset, 0, 3000);
    ASSERT_NE(clip, nullptr);
    stage.editor->edit(clip);
    QGraphicsObject* small = stage.editor->itemEditors().at(1)->decorator();
    QGraphicsObject* large = stage.editor->itemEditors().at(2)->decorator();
    EXPECT_GT(small->zValue(), large->zValue());
}

TEST_F(TitleEditing, AFrameSizeChangeKeepsEveryItemInTheTitleSpace)
{
    const Timeline::Clip* clip = stage.addTitle(textAndBadge(), 0, 3000);
    ASSERT_NE(clip, nullptr);
    stage.editor->edit(clip);
    // Taken before the resize. Stored states use title coordinates and not those of the scene, so
    // the same state is expected for either frame size.
    const State before = stage.editor->store();
    // Going from 1280 to 1920 wide is a factor of 1.5, which puts the text's origin at 180, 390 in
    // the scene.
    stage.player.helper.scene()->setSceneRect(0, 0, 1920, 1080);
    // Fetched after the size change, because the items are rebuilt for the new frame and an editor
    // taken earlier could be gone.
    auto* text = textEditorOf(*stage.editor, 1);
    const QPointF origin = text->titleItem()->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(origin.x(), 120 * 1.5, 1e-3) << "rebuilt for the new frame";
    EXPECT_NEAR(origin.y(), 260 * 1.5, 1e-3);
    EXPECT_TRUE(sameState(stage.editor->store(), before));
    EXPECT_EQ(stage.editor->undoStack()->count(), 0);
}

// Translates the title editor's contexts by wrapping each text in guillemets.
class WrappingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QSet<QString> ours { "OverlayPresetEditor", "TitleTextPanel", "TitleColorPanel", "SvgColorPanel" };
        // A null string tells Qt that this translator has nothing for the text, so Qt goes on to
        // other translators or the source text. Contexts outside the set therefore stay as they
        // are.
        if (!ours.contains(QLatin1String(context)))
            return QString();
        return QStringLiteral("\u00ab%1\u00bb").arg(QString::fromUtf8(source));
    }
    // A QTranslator without a loaded file reports itself as empty. Qt then makes
    // installTranslator() return false and sends no language change, so the test would have
    // nothing to see.
    bool isEmpty() const override { return false; }
};

TEST_F(TitleEditing, ALanguageChangeTranslatesTheStripAndEveryItemPage)
{
    const Timeline::Clip* clip = stage.addTitle(textAndBadge(), 0, 3000);
    ASSERT_NE(clip, nullptr);
    OverlayPresetEditor& editor = *stage.editor;
    editor.edit(clip);
    Ui_OverlayPresetEditor& form = editor.form();
    TitleEditor* text = textEditorOf(editor, 1);
    auto* svg = dynamic_cast<SvgEditor*>(editor.itemEditors().at(2));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(svg, nullptr);
    const State before = editor.store();
    // Reads the widgets anew at each call. The same list serves for the source texts, the
    // translated ones and the ones after the translator is removed, and it takes in the strip,
    // both item types and a dynamic property.
    const auto shown = [&] {
        return std::vector<QString> { form.label->text(), form.label->toolTip(), form.label_2->text(),
            form.pushButtonUndo->text(), form.pushButtonApply->text(), form.commonSettingsButton->toolTip(),
            form.colorSettingsButton->toolTip(), form.line->property("styleTag").toString(), form.timeEdit->toolTip(),
            text->colorPanel().label->text(), text->colorPanel().label_2->toolTip(),
            text->textPanel().fontSize->toolTip(), svg->colorPanel().label->text() };
    };
    const std::vector<QString> english = shown();
    EXPECT_EQ(english.front(), "Duration");

    WrappingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The application posts the change to its windows, which pass it down to every widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const std::vector<QString> translated = shown();
    for (std::size_t i = 0; i < english.size(); ++i)
        EXPECT_EQ(translated[i].toStdString(), QStringLiteral("\u00ab%1\u00bb").arg(english[i]).toStdString());
    EXPECT_EQ(form.timeEdit->displayFormat(), "H:mm:ss:zzz") << "the format is no text to translate";
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(shown(), english) << "back to the source texts";

    // Translating is no edit.
    QTest::qWait(150);
    EXPECT_EQ(editor.undoStack()->count(), 0);
    EXPECT_TRUE(sameState(editor.store(), before));
}

// Reaches what the editor's timeline view observes.
class ObservingEditor : public OverlayPresetEditor
{
public:
    bool observes(const Timeline::Object* timeline) const { return timelineIsObserved(timeline); }
    bool observes(const Timeline::Clip* clip) const { return clipIsObserved(clip); }
};

// Walks one editor through each change of what it observes: a first timeline, the same again,
// another one, an edit, none, and a timeline that is removed while observed.
TEST_F(TitleEditing, SetTimelineObservesOneTimelineAtATime)
{
    const Timeline::Clip* clip = stage.addTitle(threeLines(), 1000, 3000);
    ASSERT_NE(clip, nullptr);
    const Timeline::Object* first = stage.world.timeline;
    const Timeline::Object* second = stage.world.editor.addTimeline();
    ControllerWorld::settle();

    // A separate editor, not the one of the stage. It borrows the stage's scene helper and, being
    // local, is destroyed before the stage.
    ObservingEditor probe;
    probe.setSceneHelper(&stage.player.helper);
    EXPECT_FALSE(probe.observes(first));
    probe.setTimeline(first);
    EXPECT_TRUE(probe.observes(first));
    EXPECT_TRUE(probe.observes(clip)) << "with its clips";
    probe.setTimeline(first);
    EXPECT_TRUE(probe.observes(first)) << "the same timeline again stays observed";

    probe.setTimeline(second);
    EXPECT_TRUE(probe.observes(second));
    EXPECT_FALSE(probe.observes(first)) << "the one before is forgotten";
    EXPECT_FALSE(probe.observes(clip));
    EXPECT_FALSE(probe.editInProgress()) << "observing starts no edit";

    // An edit observes the clip's own timeline instead.
    probe.edit(clip);
    EXPECT_TRUE(probe.observes(first));
    EXPECT_FALSE(probe.observes(second));
    // Nothing was changed in this edit, so Apply must leave the length at 3000 and the three items
    // in place.
    probe.onApply();
    ControllerWorld::settle();
    EXPECT_EQ(stage.world.at(clip).duration, 3000);
    ASSERT_EQ(clip->overlay->items.size(), 3u);

    probe.setTimeline(nullptr);
    EXPECT_FALSE(probe.observes(first));
    EXPECT_FALSE(probe.observes(second));

    // A timeline that goes while observed leaves nothing behind.
    probe.setTimeline(second);
    stage.world.editor.remove(second);
    ControllerWorld::settle();
    EXPECT_FALSE(probe.observes(second));
    // Letting go of a timeline that is already removed must do no harm, and the editor must then
    // be able to observe another one.
    probe.setTimeline(nullptr);
    probe.setTimeline(first);
    EXPECT_TRUE(probe.observes(first));
    probe.setTimeline(nullptr);
}

// The page buttons have no text: they show the icons of the editor's resources.
TEST_F(TitleEditing, ThePageButtonsShowTheirIcons)
{
    Ui_OverlayPresetEditor& form = stage.editor->form();
    for (QToolButton* button : { form.commonSettingsButton, form.textSettingsButton, form.colorSettingsButton }) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty());
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
        ASSERT_FALSE(icon.isNull()) << "the icon's resource was not found";
        int drawn = 0;
        // Counts the pixels that are more than half opaque. The count must exceed a twentieth of
        // the area: for a 16 x 16 picture that is 256 / 20 = 12, so at least 13 pixels.
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                drawn += qAlpha(icon.pixel(x, y)) > 128;
        EXPECT_GT(drawn, icon.width() * icon.height() / 20) << "a picture, not an empty square";
    }
}

// One row of the undo table: an action by the user and whether it changes what store() gives.
struct UndoRow
{
    std::string what;
    std::function<void(EditorStage&)> act;
};

// Runs the rows in order on one edit, taking each through do, undo and redo. As a row ends redone,
// the next one starts from its result, and the last state holds the effects of them all.
TEST_F(TitleEditing, EveryUserActionIsOneUndoStepInsideTheEdit)
{
    ASSERT_TRUE(editNewTitle(textAndBadge()));
    OverlayPresetEditor& editor = *stage.editor;
    QUndoStack* undo = editor.undoStack();
    EXPECT_FALSE(editor.form().pushButtonUndo->isEnabled()) << "nothing to undo at the start";
    EXPECT_FALSE(stage.handlers.canUndo());

    const auto text = [](EditorStage& s) { return textEditorOf(*s.editor, 1); };
    // Selects the whole text through a cursor on the item's document, so that a change made in a
    // panel applies to every character and not just at the cursor.
    const auto selectAll = [text](EditorStage& s) {
        TitleItem* item = text(s)->titleItem();
        QTextCursor all(item->document());
        all.select(QTextCursor::Document);
        item->setTextCursor(all);
    };
    const std::vector<UndoRow> rows = {
        { "type text",
            [text](EditorStage& s) {
                TitleItem* item = text(s)->titleItem();
                s.player.doubleClick(centreOf(item));
                QTest::keyClick(s.player.view, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(s.player.view, " 2026");
                s.player.click({ 640, 700 }); // the item leaves text editing
            } },
        { "font size",
            [text, selectAll](EditorStage& s) {
                selectAll(s);
                QComboBox* size = text(s)->textPanel().fontSize;
                size->setFocus();
                QTest::keyClick(size, Qt::Key_Home); // 8 points
            } },
        { "font family",
            [text, selectAll](EditorStage& s) {
                selectAll(s);
                QComboBox* family = text(s)->textPanel().fontFamily;
                ASSERT_GT(family->count(), 1);
                // Picks an index other than the current one, whichever that is, because choosing
                // the same family again would change nothing and record no step.
                family->setCurrentIndex(family->currentIndex() == 0 ? 1 : 0);
            } },
        { "alignment",
            [text, selectAll](EditorStage& s) {
                selectAll(s);
                QTest::mouseClick(text(s)->textPanel().textAlignPicker->button(Qt::AlignRight), Qt::LeftButton);
            } },
        { "outline width 0",
            [text, selectAll](EditorStage& s) {
                selectAll(s);
                QTest::keyClick(text(s)->colorPanel().lineWidth, Qt::Key_Home);
            } },
        { "drag",
            [text](EditorStage& s) {
                // The drag starts at a point within the text, given in item coordinates, so it
                // still grips the text after the rows before have changed its size or place.
                const QPointF from = text(s)->titleItem()->mapToScene(QPointF(60, 20));
                s.player.drag(from, from + QPointF(40, -30));
            } },
        { "resize",
            [text](EditorStage& s) {
                // The resize handles are children of the title item's parent, while the handle
                // used for rotating is a child of the decorator. The two rows therefore search
                // different items.
                QGraphicsItem* resize = text(s)->titleItem()->parentItem();
                ResizeHandleItem* right = extremeHandle(resize, [](QPointF p) { return p.x(); });
                const QPointF grip = right->sceneBoundingRect().center();
                s.player.drag(grip, grip + QPointF(60, 0));
            } },
        { "rotate",
            [text](EditorStage& s) {
                QGraphicsObject* rotate = text(s)->decorator();
                ResizeHandleItem* handle = extremeHandle(rotate, [](QPointF p) { return -p.y(); });
                const QPointF pivot = centreOf(text(s)->titleItem());
                // Pulls the topmost handle to a point up and to the right of the text's centre,
                // about 31 degrees above the horizontal (120 up for 200 across), which turns the
                // item clockwise.
                s.player.drag(handle->sceneBoundingRect().center(), pivot + QPointF(200, -120));
            } },
        { "a colour dragged, then chosen",
            [text, selectAll](EditorStage& s) {
                selectAll(s);
                Korrin::Gui::AdvancedColorPicker* picker = text(s)->colorPanel().fontColorPicker;
                QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
                ASSERT_NE(picker->dialog(), nullptr);
                // Counted after the dialog has opened, so the check below covers just the two
                // colour changes, which must record nothing until the dialog is accepted.
                const int steps = s.editor->undoStack()->count();
                picker->dialog()->setCurrentColor(QColor(250, 20, 20));
                picker->dialog()->setCurrentColor(QColor(20, 250, 20));
                QTest::qWait(250);
                EXPECT_EQ(s.editor->undoStack()->count(), steps) << "nothing while the colour is being dragged";
                picker->dialog()->accept();
            } },
        { "duration and speed within 100 ms",
            [](EditorStage& s) {
                // Both values are set without returning to the event loop, so they fall into the
                // same delay and must give one step together. They leave 7500 ms and a speed of
                // 2.3.
                s.editor->form().timeEdit->setTime(QTime(0, 0, 7, 500));
                s.editor->form().animationSpeed->setValue(230);
            } },
    };

    for (const UndoRow& row : rows) {
        SCOPED_TRACE(row.what);
        const int steps = undo->count();
        const State before = editor.store();
        // An ASSERT that fails inside an action leaves that action only. The check of the step
        // count below then stops the test.
        row.act(stage);
        waitForUndoStep(undo, steps + 1);
        ASSERT_EQ(undo->count(), steps + 1) << "one step per action";
        const State after = editor.store();
        EXPECT_FALSE(sameState(after, before)) << "the action changed the title";
        EXPECT_TRUE(editor.form().pushButtonUndo->isEnabled());
        EXPECT_TRUE(sameState(editor.states().top(), after));

        QTest::mouseClick(editor.form().pushButtonUndo, Qt::LeftButton);
        EXPECT_TRUE(sameState(editor.store(), before)) << "undo gives back the state before";
        stage.handlers.redo(); // the application's redo reaches the edit through the handler stack
        EXPECT_TRUE(sameState(editor.store(), after)) << "redo applies it again";
        QTest::qWait(150);
        // Undo and redo move the position in the stack but keep its steps, so the count is still
        // one more than before the row. A further step would mean that showing a state was taken
        // for an edit.
        EXPECT_EQ(undo->count(), steps + 1) << "showing a state records nothing";
    }

    const State last = editor.store();
    EXPECT_EQ(last->duration, 7500);
    EXPECT_DOUBLE_EQ(last->preset.scriptSpeed, 2.3);
    EXPECT_NE(plain(last->items.at(1).text).find("2026"), std::string::npos);
    // Goes back through all the rows by way of the handler stack. Just the state from the start of
    // the edit may remain, hence one state and the original text.
    while (undo->canUndo())
        stage.handlers.undo();
    EXPECT_FALSE(editor.form().pushButtonUndo->isEnabled()) << "down to the initial state";
    EXPECT_EQ(editor.states().size(), 1);
    EXPECT_EQ(plain(editor.store()->items.at(1).text), "Splicerly");
}

// Undo pressed while a text is still being typed takes back that text, as the last edit, and nothing more; the next
// press takes back the step before it. The edit goes on all the while.
TEST_F(TitleEditing, UndoDuringATextEditTakesBackThatEditAlone)
{
    ASSERT_TRUE(editNewTitle(textAndBadge()));
    OverlayPresetEditor& editor = *stage.editor;
    QUndoStack* undo = editor.undoStack();
    // Looks the item up at each call rather than keeping a pointer, since undo may replace the
    // items when it shows another state.
    const auto title = [&editor] { return textEditorOf(editor, 1)->titleItem(); };
    const QPointF start = title()->scenePos();

    const QPointF from = title()->mapToScene(QPointF(60, 20));
    stage.player.drag(from, from + QPointF(40, -30));
    waitForUndoStep(undo, 1);
    ASSERT_EQ(undo->count(), 1);
    const QPointF moved = title()->scenePos();
    // Without a real move the later checks of the position could not tell the first undo from the
    // second.
    ASSERT_NE(moved, start);

    stage.player.doubleClick(centreOf(title()));
    ASSERT_TRUE(title()->isEditable());
    QTest::keyClick(stage.player.view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(stage.player.view, " 2026");
    ASSERT_EQ(title()->toPlainText(), "Splicerly 2026");
    QTest::mouseClick(editor.form().pushButtonUndo, Qt::LeftButton);
    EXPECT_TRUE(editor.editInProgress());
    EXPECT_EQ(title()->toPlainText(), "Splicerly") << "the text typed is taken back";
    EXPECT_EQ(title()->scenePos(), moved) << "the move before it stays";
    EXPECT_TRUE(editor.form().pushButtonUndo->isEnabled());
    QTest::qWait(250);
    // The index counts the steps in effect, unlike count(), which also includes undone ones kept
    // for redo. Here 1 stands for the drag, whether or not the typed text is still there to be
    // redone.
    EXPECT_EQ(undo->index(), 1) << "no step is recorded after the undo";

    QTest::mouseClick(editor.form().pushButtonUndo, Qt::LeftButton);
    EXPECT_TRUE(editor.editInProgress());
    EXPECT_EQ(title()->toPlainText(), "Splicerly");
    EXPECT_EQ(title()->scenePos(), start) << "then the move";
    EXPECT_FALSE(editor.form().pushButtonUndo->isEnabled());
}

// Saves a picture to look at and checks it loosely: no comparison with a stored image, just a
// search for the colours of the two items.
TEST_F(TitleEditing, ScreenshotOfATextAndAnSvgItem)
{
    // A dark blue that matches neither the yellow nor the white searched for at the end, so the
    // background cannot make those checks pass.
    stage.snapshots.color = QColor(30, 60, 90);
    // The pens the player's scene view gives the frames through its style sheet.
    auto* styling = new QObject(&stage.player.helper); // lives as long as the scene's items
    // The light grey of the frames, 220 in each channel, stays under the limit of 230 for white
    // below, so a frame cannot be taken for the text.
    styling->setProperty("decoratorPen", QPen(QColor(220, 220, 220), 1));
    styling->setProperty("decoratorSelectedPen", QPen(QColor(80, 200, 255), 2));
    styling->setProperty("strokePen", QPen(QColor(220, 220, 220), 1, Qt::DashLine));
    styling->setProperty("strokeSelectedPen", QPen(QColor(80, 200, 255), 1, Qt::DashLine));
    stage.player.helper.setStylingObject(styling);
    const Timeline::Clip* clip = stage.addTitle(textAndBadge(), 0, 3000);
    ASSERT_NE(clip, nullptr);
    stage.editor->edit(clip);
    stage.player.click(centreOf(textEditorOf(*stage.editor, 1)->titleItem()));
    QTest::qWait(50);

    QWidget& view = *stage.player.view;
    OverlayPresetEditor& editor = *stage.editor;
    // Room for the editor's strip on top and the player's view beneath it, at the width of the
    // view.
    QImage shot(QSize(view.width(), view.height() + editor.height()), QImage::Format_ARGB32);
    shot.fill(Qt::darkGray);
    {
        // The inner block ends this painter before the picture is saved and its pixels are read.
        QPainter painter(&shot);
        editor.render(&painter, QPoint(0, 0));
        // The player's scene view paints the snapshot under the title; this stand-in draws it first.
        painter.drawPixmap(QPoint(0, editor.height()), stage.player.helper.sceneBackground());
        // The scene is drawn into a transparent picture of its own and then laid over the
        // background, so the background shows wherever the scene has no item.
        QImage scene(view.size(), QImage::Format_ARGB32);
        scene.fill(Qt::transparent);
        QPainter scenePainter(&scene);
        stage.player.helper.scene()->render(
            &scenePainter, QRectF(QPointF(), view.size()), stage.player.helper.scene()->sceneRect());
        // Painting into the scene picture must be finished before that picture is drawn into the
        // other one.
        scenePainter.end();
        painter.drawImage(QPoint(0, editor.height()), scene);
    }
    const QString path = artefactPath("title_editor.png");
    ASSERT_TRUE(shot.save(path));

    // The badge's yellow and the white text are both in the picture.
    bool yellow = false;
    bool white = false;
    // Starts below the editor's strip, whose own widgets could contain white or yellow. Reading
    // every second pixel both ways looks at a quarter of them, which is enough for areas as large
    // as these.
    for (int y = editor.height(); y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c(shot.pixel(x, y));
            yellow |= c.red() > 220 && c.green() > 180 && c.blue() < 60;
            white |= c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    }
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(white);
}

} // namespace
