/*
 * Checks the timeline's clip items one at a time in a scene: how they read their placement back,
 * which colours and texts they choose, where they paint, and what a double click asks for. A test
 * makes a clip on an ItemStage, shows it as an item with a timing and then reads the item's
 * getters. Scene x is in milliseconds, and at the stage's starting scale one millisecond is one
 * pixel, so durations can be compared with pixel indents directly. Items point to the clip and do
 * not watch it, so a test that alters a clip already shown calls updateContent before it looks
 * again.
 */
#include "AudioClipItem.h"
#include "FakeAudioClipItem.h"
#include "SceneStage.h"
#include "TitleClipItem.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include "Effect/Object.h"
#include "Overlay/Preset.h"
#include "Types/Image.h"
#include "Types/String.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;

// Sets the placement and the transition only. Tests that need a source position or source length
// write those fields into the result before showing the item.
ClipTiming placed(TrackType track, long long start, long long duration, long long transition = 0)
{
    return timingOf({ track, start, duration, transition }, 0);
}

// Clip items in an unbound scene of a view with the test look, at 1 ms per pixel.
struct ItemStage : SceneStage
{
    // The indents, heights and colours the tests expect rest on this look, so it is set before the
    // first item is made.
    ItemStage() { useTestLook(view); }
    // The scene owns the item from addItem on, so no test deletes one. The timing is set last,
    // when the item already stands in the scene with its scale and look.
    template <class Item> Item* show(const Timeline::Clip* clip, const ClipTiming& timing)
    {
        auto* item = new Item(nullptr, clip);
        scene->addItem(item);
        item->setTiming(timing);
        return item;
    }
    // Renders the item's part of the scene, as a paint of the view would.
    void render(const QGraphicsItem* item)
    {
        // The size of the image is of no account, since nobody reads it. What counts is that the
        // item's paint runs, because painting is what gives the image part its width.
        QImage image(400, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        scene->render(&painter, QRectF(), item->sceneBoundingRect());
    }
    // The clip is returned by value but its name is only a pointer, so the string has to live in
    // the stage.
    Timeline::Clip clipOf(TrackType type, const char* name = "clip")
    {
        names.push_back(std::make_unique<Types::String>(name));
        Timeline::Clip clip;
        clip.type = type;
        clip.name = names.back().get();
        return clip;
    }
    // Each string has its own heap block, so the name pointers in earlier clips stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<Types::String>> names;
};

TEST(ClipItem, TimingReadsThePlacementBackInWholeMilliseconds)
{
    ItemStage stage;
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    ClipTiming timing = placed(VideoTrack, 1000, 500, 120);
    timing.sourcePosition = 70;
    timing.sourceDuration = 900;
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, timing);
    EXPECT_EQ(item->pos().x(), 1000);
    // The width is the duration, 500 ms at one unit each; the height comes from the kind of item.
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 500, 74));
    EXPECT_EQ(item->timing(), timing);

    // The fraction is cut off and not rounded: 1234.9 reads back as 1234, not 1235. The other
    // fields still come from the last setTiming, so moving an item changes its timestamp alone.
    item->setX(1234.9);
    const ClipTiming read = item->timing();
    EXPECT_EQ(read.timestamp, 1234);
    EXPECT_EQ(read.duration, 500);
    EXPECT_EQ(read.sourcePosition, 70);
    EXPECT_EQ(read.transitionDuration, 120);
    EXPECT_EQ(item->displayText(), "clip");
    // The second line of the tool tip is the duration on the track, 500 ms, and not the source
    // length of 900.
    EXPECT_EQ(item->toolTip(), "clip\n00:00:00.500");
    EXPECT_TRUE(item->flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_TRUE(item->flags().testFlag(QGraphicsItem::ItemIsMovable));
}

TEST(ClipItem, KindsHeightsAndColoursByTrack)
{
    ItemStage stage;
    TimelineGraphicsView& look = stage.view;
    Timeline::Clip video = stage.clipOf(VideoTrack);
    Timeline::Clip audio = stage.clipOf(VideoAudioTrack);
    Timeline::Clip title = stage.clipOf(TitleTrack);
    auto* v = stage.show<TimelineScene::VideoClipItem>(&video, placed(VideoTrack, 0, 1000));
    auto* a = stage.show<TimelineScene::AudioClipItem>(&audio, placed(VideoAudioTrack, 0, 1000));
    auto* t = stage.show<TimelineScene::TitleClipItem>(&title, placed(TitleTrack, 0, 1000));
    // This item has no clip behind it, so its clip is null, its text empty and its left resize
    // handle a null rectangle. Code that handles clip items in general has to allow for this.
    auto* f = new TimelineScene::FakeAudioClipItem();
    stage.scene->addItem(f);
    EXPECT_EQ(v->height(), 74);
    EXPECT_EQ(a->height(), 24);
    EXPECT_EQ(t->height(), 24);
    EXPECT_EQ(f->height(), 24);
    EXPECT_EQ(v->normalBgColor(), look.videoClipNormalBg());
    EXPECT_EQ(t->selectedBgColor(), look.titleClipSelectedBg());
    EXPECT_EQ(f->hoverBgColor(), look.fakeAudioClipBg());
    EXPECT_TRUE(f->leftResizeHandler().isNull());
    EXPECT_EQ(f->clip(), nullptr);
    EXPECT_EQ(f->displayText(), "");

    // The video clips' own audio takes the audio colours, audio on any other track the free-audio colours.
    EXPECT_EQ(a->normalBgColor(), look.audioClipNormalBg());
    EXPECT_EQ(a->pressedBgColor(), look.audioClipPressedBg());
    for (TrackType track : { LinkedAudioTrack, FreeAudioTrack }) {
        // Only the timing's track changes here, while the clip's own type stays VideoAudioTrack.
        // The colours therefore follow the track the item is placed on.
        a->setTiming(placed(track, 0, 1000));
        EXPECT_EQ(a->normalBgColor(), look.freeAudioClipNormalBg());
        EXPECT_EQ(a->selectedBgColor(), look.freeAudioClipSelectedBg());
    }
}

// Edited beats everything else tried here, and the mouse and the playhead share the hover colour.
// The plain colour is left for an item with none of the three.
TEST(ClipItem, BackgroundPriority)
{
    ItemStage stage;
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, placed(VideoTrack, 0, 1000));
    struct Case
    {
        const char* what;
        bool mouseOver;
        // A set of bits: 1 for under the playhead, 2 for edited, so 3 is both at once.
        int highlight;
        QColor expected;
    };
    const TimelineGraphicsView& look = stage.view;
    for (const Case& c : std::vector<Case> {
             { "plain", false, 0, look.videoClipNormalBg() },
             { "under the mouse", true, 0, look.videoClipHoverBg() },
             { "under the playhead", false, 1, look.videoClipHoverBg() },
             { "edited", false, 2, look.videoClipSelectedBg() },
             { "edited under the mouse", true, 2, look.videoClipSelectedBg() },
             { "under playhead and mouse", true, 1, look.videoClipHoverBg() },
             { "edited under the playhead", false, 3, look.videoClipSelectedBg() },
         }) {
        SCOPED_TRACE(c.what);
        // The mouse state is handed over in the paint option, so no real pointer has to be over
        // the item.
        QStyleOptionGraphicsItem option;
        if (c.mouseOver)
            option.state |= QStyle::State_MouseOver;
        // Each call replaces the highlight of the case before, which is why one item serves for
        // the whole table.
        item->setHighlight(c.highlight);
        EXPECT_EQ(item->backgroundBrush(&option).color(), c.expected);
        EXPECT_EQ(item->backgroundBrush(&option).style(), Qt::SolidPattern);
    }
}

TEST(ClipItem, GeometryOfPaintedSpacerImageAndText)
{
    ItemStage stage;
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    ClipTiming timing = placed(VideoTrack, 0, 400, 100);
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, timing);
    // Indents: painted 1 across and 2 down; content 3 left and right, 4 top and bottom; 1 ms per pixel.
    EXPECT_EQ(item->marginArea(), QRectF(1, 2, 398, 70));
    // With no spacing the painted part is the whole margin area: 400 - 2 x 1 = 398 wide and 74 - 2
    // x 2 = 70 high.
    EXPECT_EQ(item->paintedRect(), QRectF(1, 2, 398, 70));
    EXPECT_TRUE(item->spacerRect().isNull());
    // No picture yet: the image takes no width.
    const QRectF viewPainted = stage.view.viewportTransform().mapRect(item->paintedRect());
    // Image and text rectangles are in view pixels, so the painted rectangle is mapped to the view
    // before they are compared.
    EXPECT_EQ(item->imageContentRect().width(), 0);
    EXPECT_EQ(item->imageContentRect().x(), viewPainted.x() + 3);
    // 3 pixels of indent before the image, no image width, and 3 more before the text make 6.
    EXPECT_EQ(item->textContentRect().x(), viewPainted.x() + 6);
    // The text ends before the transition: 398 - 6 at the left - 100 for the transition - 3 of
    // indent leaves 289.
    EXPECT_EQ(item->textContentRect().width(), 398 - 6 - (100 + 3));

    item->setResizeBorder(TimelineScene::ClipItem::RightBorder);
    // The spacing is taken from the side being resized. At the right border 398 - 50 = 348 stays
    // painted, and the spacer starts at 1 + 348 = 349.
    item->setSpacing(50);
    EXPECT_EQ(item->spacerMargins(), QMarginsF(0, 0, 50, 0));
    EXPECT_EQ(item->paintedRect(), QRectF(1, 2, 348, 70));
    EXPECT_EQ(item->spacerRect(), QRectF(349, 2, 50, 70));
    // Changing the border alone moves the same 50 to the other side, so painting now starts at 1 +
    // 50 = 51.
    item->setResizeBorder(TimelineScene::ClipItem::LeftBorder);
    EXPECT_EQ(item->paintedRect(), QRectF(51, 2, 348, 70));
    EXPECT_EQ(item->spacerRect(), QRectF(1, 2, 50, 70));

    // Narrower than twice the indent: nothing painted, and neither text nor image has room.
    item->setResizeBorder(TimelineScene::ClipItem::NoBorder);
    // 1 ms less an indent of 1 on both sides would be -1. The painted and image widths stop at 0,
    // but the text width does go negative, so whoever uses it has to take a negative width as no
    // room.
    item->setTiming(placed(VideoTrack, 0, 1));
    EXPECT_EQ(item->paintedRect().width(), 0);
    EXPECT_EQ(item->imageContentRect().width(), 0);
    EXPECT_LT(item->textContentRect().width(), 0);

    // The left shift counts on tracks 1 and 2 only, and the shape leaves it out.
    item->setTiming(placed(VideoTrack, 0, 400));
    item->setLeftShift(150);
    EXPECT_EQ(item->leftShift(), 150);
    // The first 150 of the 400 fall out of the shape, which leaves 250 starting at 150.
    EXPECT_EQ(item->shape().boundingRect(), QRectF(150, 0, 250, 74));
    item->setTiming(placed(FreeAudioTrack, 0, 400));
    // The shift set above was not reset. It just reads as 0 on this track, and the shape is whole
    // again.
    EXPECT_EQ(item->leftShift(), 0);
    // The height is still 74 on an audio track, because it belongs to the class of the item and
    // not to the track.
    EXPECT_EQ(item->shape().boundingRect(), QRectF(0, 0, 400, 74));
}

TEST(ClipItem, ZoomKeepsPixelIndents)
{
    ItemStage stage;
    stage.scene->setScaleFactor(10); // 10 ms per pixel
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, placed(VideoTrack, 0, 4000));
    // Indents are fixed in pixels, so in scene units they grow with the scale: 1 pixel is 10 ms
    // here. The margin area is 4000 - 2 x 10 = 3980 ms, which the view shows as 398 pixels, as
    // wide as a 400 ms clip without zoom.
    EXPECT_DOUBLE_EQ(item->marginArea().x(), 10); // one pixel
    EXPECT_DOUBLE_EQ(item->marginArea().width(), 3980);
    EXPECT_DOUBLE_EQ(stage.view.viewportTransform().mapRect(item->paintedRect()).width(), 398);
}

struct TitleCase
{
    const char* what;
    std::vector<std::pair<int, std::string>> items; // type, text
    // Tells a clip with no preset at all, a null overlay, from one whose preset holds no text.
    bool withPreset;
    QString expected;
};

// Only items of type 1 add text. Their markup is dropped, the pieces are joined with a space and
// runs of white space become one blank. If nothing but blanks is left, the prompt text stands in,
// so the display text is not empty in these cases.
TEST(TitleClipItem, ShowsThePlainTextOfItsTextItems)
{
    for (const TitleCase& c : std::vector<TitleCase> {
             { "two text items", { { 1, "<p>Hello</p>" }, { 2, "<svg/>" }, { 1, "<b>World</b>" } }, true,
                 "Hello World" },
             { "white space runs", { { 1, "<p>  Big \n\t title </p><p>two</p>" } }, true, "Big title two" },
             { "utf-8", { { 1, "Caf\xc3\xa9" } }, true, QString::fromUtf8("Café") },
             { "only blanks", { { 1, "<p>   </p>" }, { 1, " " } }, true, "Enter text here..." },
             { "no text items", { { 2, "<svg/>" } }, true, "Enter text here..." },
             { "no preset", {}, false, "Enter text here..." },
         }) {
        SCOPED_TRACE(c.what);
        ItemStage stage;
        Overlay::Preset preset;
        for (const auto& [type, text] : c.items) {
            Overlay::Item item;
            item.type = type;
            item.text = text;
            preset.items.push_back(item);
        }
        Timeline::Clip clip = stage.clipOf(TitleTrack, "title name");
        clip.overlay = c.withPreset ? &preset : nullptr;
        auto* item = stage.show<TimelineScene::TitleClipItem>(&clip, placed(TitleTrack, 0, 3000));
        EXPECT_EQ(item->displayText(), c.expected);
        // The tool tip shows the text that stood before the update.
        EXPECT_EQ(item->toolTip(), "title name\n00:00:03.000");
        item->updateContent();
        EXPECT_EQ(item->toolTip(), c.expected + "\n00:00:03.000");
        EXPECT_EQ(item->shape().boundingRect(), item->boundingRect());
    }
}

// A missing indicator counts as not shown, so the tests do not depend on whether an item makes one
// it has no use for. Visibility is asked relative to the item, which leaves out whether the item
// itself is on show.
bool shows(const QGraphicsItem* indicator, const QGraphicsItem* item)
{
    return indicator && indicator->isVisibleTo(item);
}

TEST(VideoClipItem, SpeedAndEffectsIndicators)
{
    ItemStage stage;
    QPixmap effectsPicture(16, 12);
    effectsPicture.fill(Qt::yellow);
    QPixmap speedPicture(16, 10);
    speedPicture.fill(Qt::cyan);
    stage.view.setEffectsIndicatorPixmap(effectsPicture);
    stage.view.setSpeedIndicatorPixmap(speedPicture);
    Types::Image preview(QPixmap(40, 30));
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    clip.preview = &preview;
    // The speed is this length divided by the source length in the timing: 8000 / 4000 gives 2.00
    // and 8000 / 12000 gives 0.67. Equal lengths mean normal speed and no indicator, and a length
    // of 0 shows none either.
    clip.sourceDuration = 8000;

    struct Case
    {
        const char* what;
        long long timingSource;
        bool visible;
        QString tip;
    };
    for (const Case& c : std::vector<Case> {
             { "double speed", 4000, true, "Speed: 2.00" },
             { "a third slower", 12000, true, "Speed: 0.67" },
             { "normal speed", 8000, false, "" },
             { "no source length", 0, false, "" },
         }) {
        SCOPED_TRACE(c.what);
        ClipTiming timing = placed(VideoTrack, 0, 2000);
        timing.sourceDuration = c.timingSource;
        auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, timing);
        EXPECT_EQ(shows(item->speedIndicator(), item), c.visible);
        EXPECT_FALSE(shows(item->effectsIndicator(), item));
        if (c.visible) {
            EXPECT_EQ(item->speedIndicator()->toolTip(), c.tip);
            // Until the item has painted its picture the image takes no width, so the indicator shows nothing.
            EXPECT_EQ(item->speedIndicator()->maximumVisibleWidth, 0);
            // With no effects indicator above it, the speed indicator sits 5 below the top of the
            // painted part.
            EXPECT_EQ(item->speedIndicator()->pos().y(), item->paintedRect().y() + 5);
        }
    }

    // With effects the speed indicator moves under the effects indicator; both are cut to the picture's width.
    Effect::Object effect;
    clip.effects.push_back(&effect);
    ClipTiming timing = placed(VideoTrack, 0, 2000);
    timing.sourceDuration = 4000;
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, timing);
    // The order matters: painting first gives the image its width of 40, and updateContent then
    // passes that width on to the indicators. Without the paint they would still have 0, as in the
    // cases above.
    stage.render(item);
    item->updateContent();
    ASSERT_TRUE(item->effectsIndicator()->isVisibleTo(item));
    EXPECT_EQ(item->effectsIndicator()->maximumVisibleWidth, 40);
    EXPECT_EQ(item->speedIndicator()->maximumVisibleWidth, 40);
    EXPECT_EQ(item->speedIndicator()->pos().x(), item->effectsIndicator()->pos().x());
    // The effects picture is 12 high and the gap is 5, so the speed indicator lies 17 lower.
    EXPECT_EQ(item->speedIndicator()->pos().y() - item->effectsIndicator()->pos().y(), 12 + 5);
}

TEST(VideoClipItem, TransitionZoneIsHiddenNotDeleted)
{
    ItemStage stage;
    Timeline::Clip clip = stage.clipOf(VideoTrack);
    Transition::Object transition;
    clip.transition = &transition;
    auto* item = stage.show<TimelineScene::VideoClipItem>(&clip, placed(VideoTrack, 0, 3000, 1000));
    TimelineScene::TransitionItem* zone = item->transitionItem();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isVisibleTo(item));
    EXPECT_EQ(zone->parentItem(), item);
    EXPECT_EQ(zone->clipItem(), item);
    const QRectF painted = item->paintedRect();
    // The painted part runs from 1 to 2999, so the zone starts at 2999 - 1000 + 3 = 2002 and is
    // 997 wide. It ends flush with the painted right edge and keeps 1 free above and below.
    EXPECT_EQ(zone->rect(), QRectF(painted.right() - 1000 + 3, painted.y() + 1, 1000 - 3, painted.height() - 2));
    EXPECT_EQ(zone->zValue(), item->zValue() + 1);

    clip.transition = nullptr;
    item->updateContent();
    EXPECT_FALSE(zone->isVisibleTo(item));
    clip.transition = &transition;
    item->updateContent();
    // The same object comes back when the clip has a transition again, so a pointer to the zone
    // stays good while the transition is gone.
    EXPECT_EQ(item->transitionItem(), zone);
    EXPECT_TRUE(zone->isVisibleTo(item));
}

TEST(ClipItem, LeftDoubleClickAsksForTheEditorOrTheInspector)
{
    ItemStage stage;
    Timeline::Clip video = stage.clipOf(VideoTrack);
    Timeline::Clip title = stage.clipOf(TitleTrack);
    auto* v = stage.show<TimelineScene::VideoClipItem>(&video, placed(VideoTrack, 0, 1000));
    auto* t = stage.show<TimelineScene::TitleClipItem>(&title, placed(TitleTrack, 0, 1000));
    auto* f = new TimelineScene::FakeAudioClipItem();
    stage.scene->addItem(f);
    std::vector<std::string> heard;
    QObject::connect(stage.scene, &TimelineScene::requestEditOverlay,
        [&](const Timeline::Clip* clip) { heard.push_back(clip == &title ? "edit title" : "edit other"); });
    QObject::connect(stage.scene, &TimelineScene::requestShowInspector, [&](Timeline::ClipSet clips) {
        heard.push_back(clips == Timeline::ClipSet { &video } ? "inspect video" : "inspect other");
    });
    // The event goes straight to the given item with no search by position, so it does not matter
    // that all the items start at 0 and no position is set.
    const auto doubleClick = [&](QGraphicsItem* item, Qt::MouseButton button) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        event.setButton(button);
        stage.scene->sendEvent(item, &event);
    };
    doubleClick(t, Qt::LeftButton);
    doubleClick(v, Qt::LeftButton);
    doubleClick(v, Qt::RightButton);
    doubleClick(f, Qt::LeftButton);
    // Four double clicks leave two entries: the right button asks for nothing, and neither does
    // the item without a clip.
    EXPECT_EQ(heard, (std::vector<std::string> { "edit title", "inspect video" }));
}

} // namespace
