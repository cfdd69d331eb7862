// The rules under the timeline's mouse gestures, case by case: trim limits, snapping to clip edges, the spacer of a
// trim, the drag threshold and its exceptions, links found from where items stand, and a selection that survives the
// removal of a selected clip, and the autoscroll near the edges of the view.
#include "AudioClipItem.h"
#include "ClipMoveController.h"
#include "GestureStage.h"
#include "LineLinksSynchronizer.h"
#include "PlaceholderLineItem.h"
#include "TitleClipItem.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace TimelineViewTest;
using Border = TimelineScene::ClipItem::ResizeBorder;

TEST(ClipItemResize, PrepareResizeKeepsTheLimits)
{
    // Times are in ms. `source` is the length of the source and `position` the point in it where
    // the clip begins; `to` is the time the border is dragged to, and the `want` values are the
    // timing that should come back.
    struct Case
    {
        const char* what;
        TrackType track;
        bool unlimited;
        long long start, duration, source, position, transition, shift;
        Border border;
        long long to;
        long long wantStart, wantDuration, wantPosition;
    };
    const Border left = TimelineScene::ClipItem::LeftBorder;
    const Border right = TimelineScene::ClipItem::RightBorder;
    // The right border keeps the transition, the left shift and 10 ms: 2000 + 500 + 10 = 2510. The
    // left border keeps the end and moves the source position along: to 1400 from 1000 gives 600
    // ms left and position 300 + 400 = 700. Going back it stops where the source begins, 1510 -
    // 990 = 520, or at 0 s if that comes first. The video track has no stop at 0, so there -500 is
    // cut to -300 by the 300 ms of source before the clip.
    for (const Case& c : std::vector<Case> {
             { "never below 10 ms", VideoTrack, false, 1000, 1000, 5000, 0, 0, 0, right, 1004, 1000, 10, 0 },
             { "never past the source end", VideoTrack, false, 1000, 1000, 5000, 0, 0, 0, right, 9000, 1000, 5000, 0 },
             { "a transition plus 10 ms", VideoTrack, false, 1000, 3000, 5000, 0, 2000, 0, right, 1004, 1000, 2010, 0 },
             { "with a left shift on the video track", VideoTrack, false, 1000, 3000, 5000, 0, 2000, 500, right, 1004,
                 1000, 2510, 0 },
             { "the start goes back by the source position at most", VideoTrack, false, 1000, 1000, 5000, 300, 0, 0,
                 left, 0, 700, 1300, 0 },
             { "the start moves into the clip", VideoTrack, false, 1000, 1000, 5000, 300, 0, 0, left, 1400, 1400, 600,
                 700 },
             { "the start stops 10 ms before the end", VideoTrack, false, 1000, 1000, 5000, 0, 0, 0, left, 5000, 1990,
                 10, 990 },
             { "a title stretches without a source", TitleTrack, true, 1000, 1000, 0, 0, 0, 0, right, 100000, 1000,
                 99000, 0 },
             { "a title has no source limit on the left", TitleTrack, true, 1000, 1000, 0, 0, 0, 0, left, 0, 0, 2000,
                 0 },
             // Off the packed video track a clip stays where it stands: its start stops at 0 s and its end stays.
             { "free audio stops at 0 s before its source start", FreeAudioTrack, false, 510, 5020, 8000, 990, 0, 0,
                 left, -500, 0, 5530, 480 },
             { "free audio stops at its source start after 0 s", FreeAudioTrack, false, 1510, 5020, 8000, 990, 0, 0,
                 left, -500, 520, 6010, 0 },
             { "linked audio stops at 0 s", LinkedAudioTrack, false, 200, 1000, 5000, 700, 0, 0, left, -300, 0, 1200,
                 500 },
             { "a title stops at 0 s", TitleTrack, true, 280, 5000, 0, 0, 0, 0, left, -500, 0, 5280, 0 },
             { "a title dragged to 0 s exactly", TitleTrack, true, 280, 5000, 0, 0, 0, 0, left, 0, 0, 5280, 0 },
             // The video track is packed from 0: its first clip's start goes back into its source, and the timeline
             // lengthens the clip from 0.
             { "the first video clip reaches back into its source", VideoTrack, false, 0, 1000, 5000, 300, 0, 0, left,
                 -500, -300, 1300, 0 },
             { "a still picture on the video track lengthens from its start", VideoTrack, true, 0, 1000, 0, 0, 0, 0,
                 left, -500, -500, 1500, 0 },
         }) {
        SCOPED_TRACE(c.what);
        Timeline::Clip clip;
        // Free and linked audio share one clip type; which of the two lanes is meant is told by
        // the track in the timing.
        clip.type = c.track == TitleTrack ? TitleTrack : c.track == VideoTrack ? VideoTrack : VideoAudioTrack;
        clip.unlimitedDuration = c.unlimited;
        // The item points to the clip on the stack, which is declared first and so outlives it. No
        // stage is needed, since the limits follow from the item's own timing, clip and shift.
        std::unique_ptr<TimelineScene::ClipItem> item;
        if (c.track == TitleTrack)
            item = std::make_unique<TimelineScene::TitleClipItem>(nullptr, &clip);
        else if (c.track == VideoTrack)
            item = std::make_unique<TimelineScene::VideoClipItem>(nullptr, &clip);
        else
            item = std::make_unique<TimelineScene::AudioClipItem>(nullptr, &clip);
        // timingOf() takes the source length but not the position in the source, which is
        // therefore set by hand before the item gets the timing.
        ClipTiming t = timingOf({ c.track, c.start, c.duration, c.transition }, c.source);
        t.sourcePosition = c.position;
        item->setTiming(t);
        item->setLeftShift(c.shift);
        // prepareResize() works out a timing and hands it back without applying it; the last check
        // of the loop holds it to that.
        const auto result = item->prepareResize(item->currentContext(), c.border, c.to);
        EXPECT_EQ(result.border, c.border);
        EXPECT_EQ(result.timing.timestamp, c.wantStart);
        EXPECT_EQ(result.timing.duration, c.wantDuration);
        EXPECT_EQ(result.timing.sourcePosition, c.wantPosition);
        EXPECT_EQ(item->timing().duration, c.duration) << "preparing changes nothing";
    }
}

TEST(MouseAnchors, NearestAnchorOnOneTrackAndTheEarlierOnEqualDistances)
{
    GestureStage stage;
    // One long video clip puts the video's anchors far apart, at 0 and 20000, so the title's own
    // two decide the cases between them.
    stage.edit([&](Object& e) {
        stage.world.clipIn(e, { VideoTrack, 0, 20000 });
        stage.world.clipIn(e, { TitleTrack, 1000, 1000 });
    });
    TimelineScene* scene = stage.scene();
    ASSERT_EQ(scene->mouseAnchorMap().at(TitleTrack), (std::set<qint64> { 1000, 2000 }));
    // 1500 is 500 from both 1000 and 2000, and the earlier wins. The video's anchors count as
    // well: 200 is nearer to 0 than to 1000, and 15000 is 5000 from 20000 but 13000 from 2000.
    for (const auto& [time, anchor] : std::vector<std::pair<qint64, qint64>> {
             { 1400, 1000 }, { 1600, 2000 }, { 1500, 1000 }, { 200, 0 }, { 2600, 2000 }, { 15000, 20000 } }) {
        SCOPED_TRACE(std::to_string(time));
        EXPECT_EQ(scene->findNearestAnchor(TitleTrack, time), anchor);
    }
    // The filter answers true for each clip and so leaves out all of them, which empties the map.
    scene->updateMouseAnchors(3, [](const Clip*) { return true; });
    EXPECT_TRUE(scene->mouseAnchorMap().empty());
    EXPECT_EQ(scene->findNearestAnchor(TitleTrack, 1400), 1400) << "without anchors the time itself";
}

TEST(MouseAnchors, NearestAnchorAndTheVideoTrackOnTies)
{
    GestureStage stage;
    // The video joints are placed close to the title's edges, 1010 beside 1000 and 6010 beside
    // 5990, so that small steps in time change which track wins.
    stage.edit([&](Object& e) {
        stage.world.clipIn(e, { VideoTrack, 0, 1010 });
        stage.world.clipIn(e, { VideoTrack, 1010, 5000 });
        stage.world.clipIn(e, { VideoTrack, 6010, 3990 });
        stage.world.clipIn(e, { TitleTrack, 1000, 1000 });
        stage.world.clipIn(e, { TitleTrack, 5000, 990 });
    });
    TimelineScene* scene = stage.scene();
    ASSERT_EQ(scene->mouseAnchorMap().at(TitleTrack), (std::set<qint64> { 1000, 2000, 5000, 5990 }));
    ASSERT_EQ(scene->mouseAnchorMap().at(VideoTrack), (std::set<qint64> { 0, 1010, 6010, 10000 }));
    // 1400 is 390 from 1010 and 400 from 1000. 3500 is 1500 from both 2000 and 5000, with the
    // video's 1010 and 6010 farther off. 6000 is 10 from both 5990 and 6010. At 2000 the own
    // anchor is left out, and then 1010, 990 away, beats 1000 and 5000.
    for (const auto& [time, anchor] : std::vector<std::pair<qint64, qint64>> {
             { 1400, 1010 }, // the video's 1010 is nearer than the own 1000
             { 1600, 2000 }, { 3500, 2000 }, // equally far from 2000 and 5000: the earlier
             { 1004, 1000 }, { 6000, 6010 }, // own 5990 and video 6010 equally far: the video track wins
             { 2000, 1010 }, // an own anchor exactly at the time counts as none
         }) {
        SCOPED_TRACE(std::to_string(time));
        EXPECT_EQ(scene->findNearestAnchor(TitleTrack, time), anchor);
    }
    EXPECT_EQ(scene->findNearestAnchor(LinkedAudioTrack, 9000), 10000) << "a track without anchors: the video's";
    scene->updateMouseAnchors(3, [](const Clip* clip) { return clip->type != VideoTrack; });
    EXPECT_EQ(scene->mouseAnchorMap().count(TitleTrack), 0u) << "the filter leaves out what it answers true for";
    // With 4 in place of 3 the title track keeps the ends of its clips, 2000 and 5990, and loses
    // the starts, 1000 and 5000.
    scene->updateMouseAnchors(4, {});
    EXPECT_EQ(scene->mouseAnchorMap().at(TitleTrack), (std::set<qint64> { 2000, 5990 })) << "joint points";
}

TEST(MouseAnchors, SnapAreaIsPixelsAtTheCurrentZoom)
{
    GestureStage stage;
    Clip* title = nullptr;
    stage.edit([&](Object& e) {
        stage.world.clipIn(e, { VideoTrack, 0, 10000 });
        stage.world.clipIn(e, { VideoTrack, 10000, 10000 });
        title = stage.world.clipIn(e, { TitleTrack, 2000, 1000 });
    });
    stage.panel.setScale(17); // 50 ms per pixel
    ASSERT_EQ(stage.scene()->scaleFactor(), 50);
    // The point is taken after the zoom change, which moves every clip in the window.
    const QPoint from = stage.at(stage.on(title));
    stage.press(from);
    // The pointer goes 45 px in steps, well past the drag threshold, because snapping is tried
    // here while a drag is under way.
    for (int dx = 15; dx <= 45; dx += 15)
        stage.move(from + QPoint(dx, 0));
    ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
    ASSERT_EQ(stage.scene()->currentAnchorTrack(), TitleTrack);
    // The offset is the distance from the clip's start to the point where the pointer holds it:
    // about half of the 1000 ms, give or take one pixel of 50 ms.
    const qint64 offset = stage.scene()->mousePressOffset();
    EXPECT_NEAR(offset, 500, 50);
    // The snap area reaches 5 px to either side, which is 250 ms at this zoom. 9750 is exactly 250
    // from the joint at 10000 and still snaps, 9749 does not; the same holds on the right with
    // 10250 and 10251.
    for (const auto& [edge, snapped] : std::vector<std::pair<qint64, bool>> {
             { 9750, true }, { 9749, false }, { 10250, true }, { 10251, false }, { 7000, false } }) {
        SCOPED_TRACE(std::to_string(edge));
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        // The pointer sits `offset` to the right of the clip's start, so the event is placed at
        // edge + offset. Snapping rewrites the event so that the start, not the pointer, lands on
        // the anchor; the height stays as it was.
        move.setScenePos(QPointF(double(edge + offset), 33.0));
        stage.scene()->applyMouseAnchors(&move);
        EXPECT_EQ(move.scenePos().x(), double((snapped ? 10000 : edge) + offset));
        EXPECT_EQ(move.scenePos().y(), 33.0);
    }
    // Ends the real drag; the events made by hand above went straight to applyMouseAnchors() and
    // moved no clip.
    stage.release(from + QPoint(45, 0));
}

TEST(TrimGesture, SpacerShowsWhereTheVideoLaneCannotShowTheTrimInPlace)
{
    GestureStage stage;
    Clip* a = nullptr;
    stage.edit([&](Object& e) {
        a = stage.world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
        stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
    });
    // The trim handles belong to the clip that was clicked, so the click has to come before the
    // handles are asked for.
    stage.click(stage.at(stage.on(a)));
    TimelineScene::ResizeDecoration* trims = stage.scene()->resizeDecoration();
    ASSERT_EQ(trims->clipItem(), stage.item(a));

    // The end: no spacer while longer than at the press, a spacer while shorter.
    QPoint from = stage.handleAt(trims->rightHandle());
    stage.press(from);
    // 20 px are 400 ms at this zoom, so the item widens from 4000 to 4400 in place.
    stage.move(from + QPoint(20, 0));
    EXPECT_FALSE(trims->spacerMode());
    EXPECT_EQ(stage.item(a)->boundingRect().width(), 4400);
    // Now the clip is 400 ms shorter than at the press. The item stays 4000 wide and reports the
    // missing part as spacing; the timeline gets the 3600 at the release.
    stage.move(from - QPoint(20, 0));
    EXPECT_TRUE(trims->spacerMode());
    EXPECT_EQ(stage.item(a)->boundingRect().width(), 4000) << "the item keeps its geometry";
    EXPECT_EQ(stage.item(a)->spacing(), 400);
    stage.release(from - QPoint(20, 0));
    EXPECT_EQ(stage.timeline().clips.at(a).duration, 3600);

    // The start: always a spacer.
    from = stage.handleAt(trims->leftHandle());
    // The handle was looked up again because the first trim changed the clip. Trimming 400 ms off
    // the start leaves 3600 - 400 = 3200 and moves the source position from 0 to 400.
    stage.press(from);
    stage.move(from + QPoint(20, 0));
    EXPECT_TRUE(trims->spacerMode());
    stage.release(from + QPoint(20, 0));
    EXPECT_EQ(stage.timeline().clips.at(a).duration, 3200);
    EXPECT_EQ(stage.timeline().clips.at(a).sourcePosition, 400);
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

// A clip off the video track dragged by its start past 0 s stops at 0 s and keeps its end; the source position moves
// with the start, so the clip plays the same at every timeline time it still covers.
TEST(TrimGesture, AStartDraggedPastZeroStopsThereAndTheEndStays)
{
    // The first four numbers set the clip up, in ms. The expected length is not listed, as it
    // follows from the end staying where it was.
    struct Case
    {
        const char* name;
        TrackType track;
        long long start, duration, source, position;
        long long wantStart; // where the start stops: 0 s, or the source's start when that lies after 0 s
    };
    // The source of the second clip begins at 1510 - 990 = 520, after 0 s, so the start stops
    // there. For the first it would begin at 510 - 990 = -480, so 0 s comes first, and the clip
    // grows from 5020 to 5530.
    for (const Case& c : std::vector<Case> {
             { "free audio", FreeAudioTrack, 510, 5020, 8000, 990, 0 },
             { "free audio whose source starts after 0 s", FreeAudioTrack, 1510, 5020, 8000, 990, 520 },
             { "linked audio", LinkedAudioTrack, 300, 2000, 8000, 700, 0 },
             { "a title", TitleTrack, 280, 5000, 0, 0, 0 },
         }) {
        SCOPED_TRACE(c.name);
        GestureStage stage;
        Clip* clip = nullptr;
        stage.edit([&](Object& e) {
            // A long video clip lies beneath, so the clip under test has video below it over its
            // whole length.
            stage.world.clipIn(e, { VideoTrack, 0, 20000 });
            clip = stage.world.clipIn(e, { c.track, c.start, c.duration }, false, c.source);
            // The position in the source is no argument of clipIn(), so it is set within the same
            // edit.
            e.clips[clip].sourcePosition = c.position;
        });
        // Makes sure the timeline took the timing as given; otherwise the differences checked
        // after the drag would mean nothing.
        const ClipTiming before = stage.timeline().clips.at(clip);
        ASSERT_EQ(before.timestamp, c.start);
        ASSERT_EQ(before.sourcePosition, c.position);
        stage.click(stage.at(stage.on(clip)));
        TimelineScene::ResizeDecoration* trims = stage.scene()->resizeDecoration();
        ASSERT_EQ(trims->clipItem(), stage.item(clip));

        // 2000 ms to the left, well past 0 s.
        const QPoint from = stage.handleAt(trims->leftHandle());
        stage.drag(from, from - QPoint(100, 0), 10);
        const ClipTiming after = stage.timeline().clips.at(clip);
        EXPECT_EQ(after.timestamp, c.wantStart);
        EXPECT_EQ(after.timestamp + after.duration, c.start + c.duration) << "the end stays";
        if (c.track != TitleTrack) {
            // Start minus source position is the time at which the source itself would begin. In
            // the first case it is 510 - 990 = -480 before and 0 - 480 = -480 after. A title has
            // no source and is left out.
            EXPECT_EQ(after.timestamp - after.sourcePosition, c.start - c.position)
                << "the source keeps its place on the timeline";
        }
        EXPECT_EQ(stage.item(clip)->x(), after.timestamp);
        // A spacer belongs to the packed video lane; here nothing may be left of one.
        EXPECT_EQ(stage.item(clip)->spacing(), 0);
        for (const auto& line : Audit::check(stage.timeline()))
            ADD_FAILURE() << line;
    }
}

TEST(DragGesture, ThresholdTrimmedItemsAndMovesWithoutButton)
{
    struct Case
    {
        const char* what;
        QPoint step; // pixels from the press
        bool button;
        bool trimmed;
        bool drags;
        long long movedBy; // ms the item stands right of its start after the move
    };
    // The drag distance is 10 px: a step of exactly 10 is still a click, 11 starts the drag. At 20
    // ms per pixel 11 px move the item by 220 ms, and 60 px by 1200.
    for (const Case& c : std::vector<Case> {
             { "within the drag distance", { 10, 0 }, true, false, false, 0 },
             { "diagonally within it", { 5, 5 }, true, false, false, 0 },
             { "one pixel beyond it", { 11, 0 }, true, false, true, 220 },
             // The resize decoration holds the mouse while it trims; a move that reaches the clip anyway is left to
             // the item's own handling and starts no drag.
             { "an item being trimmed", { 60, 0 }, true, true, false, 1200 },
             { "without a button", { 60, 0 }, false, false, false, 0 },
         }) {
        SCOPED_TRACE(c.what);
        GestureStage stage;
        Clip* a = nullptr;
        Clip* b = nullptr;
        stage.edit([&](Object& e) {
            a = stage.world.clipIn(e, { VideoTrack, 0, 4000 });
            b = stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
        });
        StickyMoveController* mover = stage.scene()->moveController();
        // The item's data under key 1 marks it as being trimmed. It is set before the press, so
        // the whole gesture sees it.
        stage.item(a)->setData(1, c.trimmed);
        const QPoint from = stage.at(stage.on(a));
        if (c.button)
            stage.press(from);
        // Read after the press and before the move, so the comparison below shows what the drag
        // adds and not what the selection does.
        const qreal z = stage.item(a)->zValue(); // a pressed clip is selected, and selected clips stand higher
        stage.move(from + c.step);
        EXPECT_EQ(mover->dragInProgress(), c.drags);
        EXPECT_EQ(stage.item(a)->x(), c.movedBy);
        // A dragged item turns half transparent and rises by 50 above its place among the
        // selected. Both are taken back at the release, as the checks after it show.
        EXPECT_EQ(stage.item(a)->opacity(), c.drags ? 0.5 : 1.0);
        EXPECT_EQ(stage.item(a)->zValue(), c.drags ? z + 50 : z);
        if (c.button)
            stage.release(from + c.step);
        EXPECT_FALSE(mover->dragInProgress());
        EXPECT_EQ(stage.item(a)->opacity(), 1.0);
        EXPECT_EQ(stage.item(a)->zValue(), z);
        // 220 ms is too short a way to change the order of the clips, so the packed video track
        // puts a back at 0 and b keeps 4000.
        EXPECT_EQ(stage.timeline().clips.at(a).timestamp, 0) << "a short drag drops the clip where it was";
        EXPECT_EQ(stage.timeline().clips.at(b).timestamp, 4000);
        // The trimmed item was moved by its own handling and not by a drag, so its place after the
        // release is not tested.
        if (!c.trimmed) {
            EXPECT_EQ(stage.item(a)->x(), 0);
        }
    }
}

TEST(ClipLinks, MasterIsTheVideoClipUnderTheLeftEdge)
{
    GestureStage stage;
    Clip* a = nullptr;
    Clip* b = nullptr;
    Clip* title = nullptr;
    Clip* free = nullptr;
    stage.edit([&](Object& e) {
        a = stage.world.clipIn(e, { VideoTrack, 0, 5000 });
        b = stage.world.clipIn(e, { VideoTrack, 5000, 4000 });
        title = stage.world.clipIn(e, { TitleTrack, 7000, 1000 });
        free = stage.world.clipIn(e, { FreeAudioTrack, 6000, 1000 });
    });
    LineLinksSynchronizer* links = stage.scene()->linksSynchronizer();
    // Asked before there is a link: the master is found from where the items stand. The title
    // starts at 7000, inside b, which covers 5000 to 9000, and the offset is 7000 - 5000 = 2000.
    const auto better = links->findBetterMaster(stage.item(title));
    EXPECT_EQ(better.master, stage.item(b));
    EXPECT_EQ(better.offset.x(), 2000);
    EXPECT_EQ(links->findBetterMaster(stage.item(free)).master, nullptr) << "free audio follows no video";
    EXPECT_EQ(links->findBetterMaster(stage.item(a)).master, nullptr) << "nor does a video clip";
    // A slave whose offset leaves its master hides, and so does its link bar.
    stage.edit([&](Object& e) { e.addLink(b, title, 2000); });
    ASSERT_EQ(links->linkMap().value(stage.item(title)).master, stage.item(b));
    // A slave is shown while its offset lies within its master, from 0 up to but not including the
    // length. b is 4000 long, so 3999 still shows and 4000 does not.
    for (const auto& [offset, shown] :
        std::vector<std::pair<double, bool>> { { -1, false }, { 0, true }, { 3999, true }, { 4000, false } }) {
        SCOPED_TRACE(std::to_string(offset));
        // The callback replaces the x of the slave's offset and passes its y on unchanged, which
        // tries an offset without touching the timeline.
        links->restoreSlaves(
            stage.item(b), [x = offset](QGraphicsItem*, const QPointF& p) { return QPointF(x, p.y()); });
        EXPECT_EQ(stage.item(title)->isVisible(), shown);
        if (auto indicator = links->slaveIndicator(stage.item(title))) {
            EXPECT_EQ(indicator->isVisible(), shown);
        }
    }
}

TEST(SceneSelection, SelectedClipRemovedThroughTheModelLeavesASoundSelection)
{
    GestureStage stage;
    Clip* a = nullptr;
    Clip* own = nullptr;
    Clip* b = nullptr;
    stage.edit([&](Object& e) {
        a = stage.world.clipIn(e, { VideoTrack, 0, 4000 });
        own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 });
        e.addLink(a, own, 0);
        b = stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
    });
    // Clicking a also selects its linked audio, so two clips are selected after one click; the
    // second click, with Control, adds b to them instead of starting over.
    stage.click(stage.at(stage.on(a)));
    ASSERT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { a, own }));
    stage.click(stage.at(stage.on(b)), Qt::ControlModifier);
    ASSERT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { a, own, b }));
    // The clips are removed in the timeline itself and not by the scene, so the scene has to
    // notice by itself that selected items are gone.
    stage.edit([&](Object& e) {
        e.removeClip(a);
        e.removeClip(own);
    });
    // The editor and the scene each keep a selection. Both must come down to b, which also has to
    // be the edited clip.
    EXPECT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { b }));
    EXPECT_EQ(stage.scene()->selectedClips().size(), 1);
    EXPECT_EQ(stage.scene()->selectedClips().value(0), stage.item(b));
    EXPECT_EQ(stage.scene()->editedClipItem(), stage.item(b));
}

// The items of removed clips let go of what the selection kept of them, though the model hears nothing from the scene
// of their deselection: a transition selected alone whose clip goes is no longer the current one, and a Delete after
// it removes nothing.
TEST(SceneSelection, SelectedTransitionOfARemovedClipIsLetGoOf)
{
    GestureStage stage;
    const auto [a, b] = stage.clipsWithTransition();
    auto* video = dynamic_cast<TimelineScene::VideoClipItem*>(stage.item(a));
    // The transition item has to exist and be shown, since the click below is aimed at its centre.
    ASSERT_TRUE(video && video->transitionItem() && video->transitionItem()->isVisible());
    stage.click(stage.at(video->transitionItem()->sceneBoundingRect().center()));
    ASSERT_EQ(stage.scene()->currentTransitionItem(), video->transitionItem());

    // The init capture copies a under its own name, because a structured binding could not be
    // captured directly before C++20.
    stage.edit([a = a](Object& e) { e.removeClip(a); });
    EXPECT_EQ(stage.scene()->currentTransitionItem(), nullptr);
    EXPECT_TRUE(stage.scene()->selectedItems().isEmpty());
    ControllerWorld::settle(); // the removed item is deleted
    // Acts on whatever is still selected. If the removed transition were still held as current,
    // this would reach for a deleted item or take something off b.
    stage.panel.remove();
    ControllerWorld::settle();
    EXPECT_EQ(stage.timeline().clips.size(), 1u);
    EXPECT_EQ(b->transition, nullptr);
}

// Autoscroll: 10 px a step, 30 px margins, 60 px on the right for drops; at 20 ms per pixel.
struct ScrollStage : GestureStage
{
    // Three clips of 20000 ms make 60000 ms, or 3000 px at 20 ms per pixel, which gives the view
    // plenty to scroll. The title covers just 2000 to 4000, so most of its lane is empty.
    ScrollStage()
    {
        view()->setAutoscrollSpeed(10);
        view()->setAutoscrollMargin(30);
        view()->setAutoscrollDropMargin(60);
        edit([&](Object& e) {
            for (int i = 0; i < 3; ++i)
                clips.push_back(world.clipIn(e, { VideoTrack, i * 20000LL, 20000 }));
            title = world.clipIn(e, { TitleTrack, 2000, 2000 });
        });
    }
    QScrollBar* scroll() const { return view()->horizontalScrollBar(); }
    // A window point `inset` pixels left of the right edge of the visible clips, at the height of a scene point.
    QPoint nearRight(double sceneY, int inset) const
    {
        const QRectF area = scene()->visibleClipsArea();
        return at(QPointF(area.right(), sceneY)) - QPoint(inset, 0);
    }
    QPoint nearLeft(double sceneY, int inset) const
    {
        const QRectF area = scene()->visibleClipsArea();
        return at(QPointF(area.left(), sceneY)) + QPoint(inset, 0);
    }

    std::vector<Clip*> clips;
    Clip* title = nullptr;
};

TEST(Autoscroll, SpeedAndMarginsArePixelsAtTheCurrentZoom)
{
    ScrollStage stage;
    TimelineScene* scene = stage.scene();
    // At 20 ms per pixel the speed is 10 * 20 = 200 ms, the side margins 30 * 20 = 600 and the
    // right margin for drops 60 * 20 = 1200. Top and bottom stay at 30, since the height is not
    // scaled.
    EXPECT_EQ(scene->autoscrollSpeed(), 200);
    EXPECT_EQ(scene->autoscrollMargins(), QMarginsF(600, 30, 600, 30)) << "time in ms, height in pixels";
    EXPECT_EQ(scene->autoscrollDropMargins(), QMarginsF(600, 30, 1200, 30));
    stage.panel.setScale(17);
    const double msPerPixel = scene->scaleFactor();
    // The scene rounds to whole ms, so the expected values are rounded in the same way.
    EXPECT_EQ(scene->autoscrollSpeed(), std::round(10 * msPerPixel));
    EXPECT_EQ(scene->autoscrollMargins().left(), std::round(30 * msPerPixel));
}

TEST(Autoscroll, ADragNearAnEdgeScrollsTheViewThatWay)
{
    ScrollStage stage;
    QScrollBar* scroll = stage.scroll();
    // The steps below add up to well under 300, so none of them is cut short by the end of the
    // scroll bar.
    ASSERT_GT(scroll->maximum(), 300) << "the clips run far beyond the view";
    const int start = scroll->value();
    const double y = stage.on(stage.clips[0]).y();
    const QPoint from = stage.at(stage.on(stage.clips[0], 3000));
    stage.press(from);
    // 20 px are past the drag threshold of 10, which is needed because a press alone does not
    // scroll.
    stage.move(from + QPoint(20, 0));
    ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
    EXPECT_EQ(scroll->value(), start) << "inside the margins nothing scrolls";

    // Into the right margin: every move steps the view by the speed plus the margin, 40 px.
    int before = scroll->value();
    // The step is 10 px of speed plus 30 px of margin. One pixel is allowed for rounding between
    // scene time and window pixels.
    stage.move(stage.nearRight(y, 10));
    EXPECT_NEAR(scroll->value() - before, 40, 1);
    before = scroll->value();
    // Another inset than before, and a fresh starting value, show that each move steps the view
    // and not just the first one into the margin.
    stage.move(stage.nearRight(y, 12));
    EXPECT_NEAR(scroll->value() - before, 40, 1);
    EXPECT_FALSE(stage.scene()->followsMarker()) << "a scroll of the program stops following the playhead";

    // Back out of the margin: the view stays.
    before = scroll->value();
    stage.move(stage.at(stage.scene()->visibleClipsArea().center()));
    EXPECT_EQ(scroll->value(), before);

    // Into the left margin: back by as much.
    stage.move(stage.nearLeft(y, 10));
    // `before` is still valid, as the move to the centre did not scroll. The value now falls,
    // hence the subtraction the other way round.
    EXPECT_NEAR(before - scroll->value(), 40, 1);
    // Aborted before the button goes up, so the release drops nothing; afterwards no edit may be
    // left open.
    stage.scene()->moveController()->abortDrag();
    stage.release(stage.nearLeft(y, 10));
    EXPECT_FALSE(stage.scene()->editInProgress());
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

TEST(Autoscroll, AtTheEndOfTheSceneADragScrollsNoFurther)
{
    ScrollStage stage;
    Clip* last = nullptr;
    // The title ends at 58000, close to the end of the video at 60000, so it can be taken hold of
    // with the view scrolled all the way right.
    stage.edit([&](Object& e) { last = stage.world.clipIn(e, { TitleTrack, 56000, 2000 }); });
    QScrollBar* scroll = stage.scroll();
    // Scrolled before the points are worked out, since `from` is a window point and depends on the
    // scroll position.
    scroll->setValue(scroll->maximum());
    const int end = scroll->maximum();
    const double width = stage.scene()->sceneRect().width();
    const double y = stage.on(last).y();
    const QPoint from = stage.at(stage.on(last));
    stage.press(from);
    stage.move(from + QPoint(20, 0));
    ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
    for (int i = 0; i < 3; ++i)
        stage.move(stage.nearRight(y, 10 + i));
    // The maximum is read again here, because the scene may have grown during the drag; the two
    // checks after this one just rule out that it shrank.
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_GE(scroll->maximum(), end);
    EXPECT_GE(stage.scene()->sceneRect().width(), width) << "the scene never shrinks under a drag";
    stage.release(stage.nearRight(y, 12));
    // The view stood still, but the drag itself worked: the title was dropped further right than
    // it began.
    EXPECT_GT(stage.timeline().clips.at(last).timestamp, 56000);
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

TEST(Autoscroll, RubberBandAndDropLineScrollButAPlainMoveDoesNot)
{
    ScrollStage stage;
    QScrollBar* scroll = stage.scroll();
    TimelineScene* scene = stage.scene();
    // Empty space on the title lane.
    const double y = stage.on(stage.title).y();
    // 10000 lies right of the title's end at 4000. A press on an item would drag it instead of
    // opening a rubber band, hence the check that nothing is there.
    const QPointF empty(10000, y);
    ASSERT_EQ(scene->itemAt(empty, stage.view()->transform()), nullptr);
    const int start = scroll->value();

    // No button: the pointer near the right edge scrolls nothing.
    stage.move(stage.nearRight(y, 5));
    // This comes before the button is pressed; `start` therefore still serves as the starting
    // value for the rubber band.
    EXPECT_EQ(scroll->value(), start);

    // A rubber band near the right edge.
    stage.press(stage.at(empty));
    // The press on empty space is enough to show the band; no move is needed for it.
    ASSERT_TRUE(scene->selectionAreaItem()->isVisible());
    stage.move(stage.nearRight(y, 5));
    EXPECT_GT(scroll->value(), start);
    stage.release(stage.nearRight(y, 5));
    EXPECT_FALSE(scene->selectionAreaItem()->isVisible());

    // A drop's line, with the wider drop margin on the right: 50 px from the edge is inside it.
    const int before = scroll->value();
    // 50 px at 20 ms are 1000 ms from the right edge, beyond the ordinary margin of 600 and within
    // the drop margin of 1200, so one point tells the two margins apart.
    const QPointF inDropMargin = scene->visibleClipsArea().topRight() + QPointF(-50 * 20, 20);
    scene->applyAutoscroll(inDropMargin, scene->autoscrollDropMargins());
    EXPECT_EQ(scroll->value(), before) << "nothing is being dragged";
    // A visible drop line is what tells the scene that a drop is under way: the call that did
    // nothing just before now scrolls with the same arguments.
    scene->placeholderLineItem()->show();
    scene->applyAutoscroll(inDropMargin, scene->autoscrollMargins());
    EXPECT_EQ(scroll->value(), before) << "outside the ordinary margin";
    scene->applyAutoscroll(inDropMargin, scene->autoscrollDropMargins());
    EXPECT_GT(scroll->value(), before);
    // Hides the line again, so that the scene no longer takes a drop to be in progress.
    scene->placeholderLineItem()->hide();
}

} // namespace
