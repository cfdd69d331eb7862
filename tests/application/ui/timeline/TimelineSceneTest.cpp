/*
 * Checks the geometry and lifetime of the timeline scene's lanes: when they are built and removed,
 * which of them show and how they stack, how far the scene rectangle reaches, and what stays in
 * place under scrolling and zooming. Every test makes its own SceneStage, whose scene starts
 * unbound; setTimeline builds the lanes, so it has to come before items are put on them. Scene x
 * is in milliseconds and y in pixels, the scale factor being milliseconds per pixel. Expected
 * positions are therefore written as sums of lane heights vertically and as pixels times scale
 * horizontally.
 */
#include "SceneStage.h"
#include "StickyFreeLine.h"
#include "TapeIndicator.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;

// The tracks of the scene's lanes in the order in which the lanes were created.
std::vector<int> laneCreationOrder(const TimelineScene& scene)
{
    // QObject::children() keeps the order in which children were added, so this walk yields
    // creation order without the scene recording it. It relies on the lanes being direct QObject
    // children of the scene.
    std::vector<int> tracks;
    for (QObject* child : scene.children()) {
        if (auto* line = qobject_cast<StickyLine*>(child))
            tracks.push_back(scene.tapeTrack(line));
    }
    return tracks;
}

int headersInScene(const TimelineScene& scene)
{
    // Headers of hidden lanes count too, because items() without arguments also returns invisible
    // items. That is why an empty timeline gives 5 although only two of its lanes show.
    int count = 0;
    for (QGraphicsItem* item : scene.items())
        count += dynamic_cast<TimelineScene::TrackHeaderItem*>(item) != nullptr;
    return count;
}

TEST(TimelineScene, BindingBuildsTheLanesBeforeTheContentAndUnbindingRemovesThemLast)
{
    SceneStage stage;
    GestureScene& scene = *stage.scene;
    EXPECT_EQ(scene.lanes(), 0);
    EXPECT_EQ(headersInScene(scene), 0);

    scene.setTimeline(stage.world.timeline);
    EXPECT_EQ(scene.timeline(), stage.world.timeline);
    // The track numbers are 1 video, 2 the video's own audio, 3 linked audio, 4 titles and 5 free
    // audio. The comparison is order-sensitive: the titles lane is created last, after free audio.
    EXPECT_EQ(laneCreationOrder(scene), (std::vector<int> { 1, 2, 3, 5, 4 }));
    EXPECT_EQ(headersInScene(scene), 5);
    // The number in each entry goes with the lanes standing at that moment: 0 when the timeline is
    // added, 5 by the time its content is reported.
    EXPECT_EQ(scene.hooks, (std::vector<std::string> { "added:0", "changed:5" }));

    scene.hooks.clear();
    scene.setTimeline(stage.world.timeline); // the same timeline again rebuilds everything
    // The first pair is the unbinding, the second the new binding. "removed:5" means the old lanes
    // still stand when the timeline goes, and the "added:0" after it that they are gone before new
    // ones are built, so the two sets never overlap.
    EXPECT_EQ(scene.hooks, (std::vector<std::string> { "changed:5", "removed:5", "added:0", "changed:5" }));
    EXPECT_EQ(laneCreationOrder(scene), (std::vector<int> { 1, 2, 3, 5, 4 }));
    EXPECT_EQ(headersInScene(scene), 5);

    scene.hooks.clear();
    scene.setTimeline(nullptr);
    EXPECT_EQ(scene.hooks, (std::vector<std::string> { "changed:5", "removed:5" }));
    EXPECT_EQ(scene.lanes(), 0);
    EXPECT_EQ(headersInScene(scene), 0);
    EXPECT_EQ(scene.timeline(), nullptr);
}

TEST(TimelineScene, TimelineRemovedByItsOwnerTakesTheLanesAlong)
{
    SceneStage stage;
    stage.scene->setTimeline(stage.world.timeline);
    // Nobody calls setTimeline(nullptr) here: the scene has to notice the removal itself, drop its
    // lanes and forget the pointer. The stage's own pointer is cleared next so that it can't be
    // used after the removal.
    stage.world.editor.remove(stage.world.timeline);
    stage.world.timeline = nullptr;
    EXPECT_EQ(stage.scene->lanes(), 0);
    EXPECT_EQ(stage.scene->timeline(), nullptr);
}

TEST(TimelineScene, TapesOnlyForTheFiveTracks)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    scene.setTimeline(stage.world.timeline);
    // Taken with all five lanes in place, so that a stray lane built, or a real one destroyed, by
    // the calls for invalid tracks would show in the item count or the rectangle.
    const int items = scene.items().size();
    const QRectF rect = scene.sceneRect();
    // The values just outside the valid range 1 to 5, and a negative one. Creating must return
    // null, destroying must do nothing, and the lookup must give an engine whose pointers are all
    // null.
    for (int track : { 0, 6, -1 }) {
        SCOPED_TRACE(track);
        EXPECT_EQ(scene.createTape(static_cast<Timeline::TrackType>(track)), nullptr);
        scene.destroyTape(static_cast<Timeline::TrackType>(track));
        const TimelineScene::TrackEngine none = scene.trackInfo(static_cast<Timeline::TrackType>(track));
        EXPECT_EQ(none.header, nullptr);
        EXPECT_EQ(none.tape, nullptr);
        EXPECT_EQ(none.indicator, nullptr);
    }
    EXPECT_EQ(scene.items().size(), items);
    EXPECT_EQ(scene.sceneRect(), rect);

    // A line of a suitable type that is not one of the scene's lanes must be told apart from them,
    // so a lookup has to compare against the lanes and not just accept any StickyLine.
    StickyLine* stranger = new StickyFreeLine(&scene);
    EXPECT_EQ(scene.tapeTrack(stranger), Timeline::NoTrack);
    EXPECT_EQ(scene.tapeTrack(nullptr), Timeline::NoTrack);
    EXPECT_EQ(scene.tapeTrack(scene.trackInfo(Timeline::TitleTrack).tape), Timeline::TitleTrack);
}

TEST(TimelineScene, HeaderToolTipsAndTrackSelection)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    scene.setTimeline(stage.world.timeline);
    // The texts are compared exactly, so the blank at the end of the tip for track 4 counts.
    const std::map<int, QString> tips = {
        { 1, "This track contains your videos and photos, as well as the transitions between them." },
        { 2, "" },
        { 3, "Audio on this track is attached to a video clip and will stay in sync with the video track." },
        { 4, "Text titles are attached to a video clip and will stay in sync with the video track. " },
        { 5, "Audio on this track will play independent of the video. Use this track for background music." },
    };
    for (const auto& [track, tip] : tips) {
        SCOPED_TRACE(track);
        const auto* header = scene.trackInfo(static_cast<Timeline::TrackType>(track)).header;
        EXPECT_EQ(header->toolTip(), tip);
        EXPECT_FALSE(header->trackSelection());
    }
    // No refresh is requested after adding the clip: the video header must pick up the selection
    // by itself, while the free audio lane, still without clips, keeps it off.
    stage.addVideoClip(0, 4000);
    EXPECT_TRUE(scene.trackInfo(Timeline::VideoTrack).header->trackSelection());
    EXPECT_FALSE(scene.trackInfo(Timeline::FreeAudioTrack).header->trackSelection());
    EXPECT_EQ(scene.trackInfo(Timeline::VideoTrack).header->toolTip(), tips.at(1));
}

// The scene rectangle runs from L ms before time 0 to F ms after the end of the longest lane, where L is the begin
// padding and the header column and F the free space, both in pixels turned into milliseconds.
TEST(TimelineScene, SceneRectangleAndGestures)
{
    SceneStage stage;
    GestureScene& scene = *stage.scene;
    stage.view.setStyleSheet("TimelineGraphicsView { qproperty-sceneBeginPadding: 10; }");
    // Properties set through a style sheet are applied when the widget is polished. The view isn't
    // shown in this test, so without this call the padding of 10 would not be in force yet.
    stage.view.ensurePolished();
    scene.setLeftHeaderSpace(76);
    scene.setScaleFactor(50);
    // With these numbers L is 86 * 50 = 4300 ms and F is 25000 ms, 500 pixels being the free space
    // in force until setFreeSpace is called below. The unbound scene is thus 29300 wide.
    const double L = (10 + 76) * 50;
    const double F = 500 * 50;
    EXPECT_DOUBLE_EQ(scene.sceneRect().left(), -L);
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + F);
    EXPECT_DOUBLE_EQ(scene.sceneRect().height(), 0) << "no lanes while unbound";
    EXPECT_DOUBLE_EQ(stage.view.transform().m11(), 1 / 50.0);

    scene.setTimeline(stage.world.timeline);
    QGraphicsRectItem* item = stage.putOnLane(Timeline::VideoTrack, 0, 10000.7);
    // The fraction is cut off, not rounded: 10000.7 gives 10000, where rounding would give 10001.
    EXPECT_EQ(scene.duration(), 10000);
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + 10000 + F);

    scene.gesture = true; // the item is being dragged back: the scene keeps its width
    // The item now ends near 5000, so fitting the content would narrow the scene by 5000 ms. Under
    // a gesture the width may grow but not shrink, which keeps the scene from moving under the
    // pointer.
    item->setPos(-5000, 0);
    scene.rescale();
    EXPECT_DOUBLE_EQ(scene.sceneRect().left(), -L);
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + 10000 + F);
    item->setPos(30000, 0); // dragged beyond the end: the scene widens
    scene.rescale();
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + 40000 + F);

    scene.gesture = false; // the edit is done: the next rescale fits the content again
    item->setPos(0, 0);
    scene.rescale();
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + 10000 + F);

    // The new free space takes effect without a rescale call: 4300 + 10000 + 5000 = 19300.
    scene.setFreeSpace(100);
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), L + 10000 + 100 * 50);
}

TEST(TimelineScene, SceneNeverShrinksVerticallyUnderAGesture)
{
    SceneStage stage;
    GestureScene& scene = *stage.scene;
    scene.setTimeline(stage.world.timeline);
    QGraphicsRectItem* linked = stage.putOnLane(Timeline::LinkedAudioTrack, 0, 1000);
    const QRectF tall = scene.sceneRect();
    EXPECT_DOUBLE_EQ(tall.top(), 0);
    // From the top: the video lane 96, the linked audio lane 43 plus its item's 20, and the free
    // audio lane 43, together 202.
    EXPECT_DOUBLE_EQ(tall.bottom(), 96 + 43 + 20 + 43);

    scene.gesture = true;
    // Taking the item off the lane doesn't delete it; the test owns it from here and deletes it at
    // the end. The emptied lane would hide and cost the scene 63 pixels, which must wait until the
    // gesture is over.
    scene.trackInfo(Timeline::LinkedAudioTrack).tape->removeItem(linked);
    scene.updateStaticContent();
    EXPECT_EQ(scene.sceneRect(), tall);
    scene.gesture = false;
    scene.updateStaticContent();
    EXPECT_DOUBLE_EQ(scene.sceneRect().bottom(), 96 + 43);
    delete linked;
}

// One arrangement of lanes and what it should show. Only the tracks listed in the two maps are
// checked, so a case names just the lanes it is about. Header positions are relative to the top of
// the video lane at 0, which makes the titles lane above it negative.
struct VisibilityCase
{
    std::string what;
    std::vector<int> itemsOn; // lanes that hold an item
    bool titleDrag;
    bool videoClip;
    std::map<int, bool> shown;
    std::map<int, double> headerY;
};

TEST(TimelineScene, LaneVisibilityAndStacking)
{
    // Where 63 appears it is a linked audio header of 43 plus the 20 of the item on it; it pushes
    // free audio from 96 down to 159. The titles lane starts at -43 with an item as well as when
    // it is empty and shown only for a drag.
    const std::vector<VisibilityCase> cases = {
        { "empty timeline: video and free audio", {}, false, false,
            { { 1, true }, { 2, false }, { 3, false }, { 4, false }, { 5, true } }, { { 1, 0 }, { 5, 96 } } },
        { "linked audio with an item", { 3 }, false, false,
            { { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 5, true } },
            { { 1, 0 }, { 3, 96 }, { 5, 96 + 63 } } },
        { "titles with an item stack above the video lane", { 4 }, false, false,
            { { 1, true }, { 2, false }, { 3, false }, { 4, true }, { 5, true } },
            { { 4, -43 }, { 1, 0 }, { 5, 96 } } },
        { "a title dragged over an empty video track shows no titles lane", {}, true, false,
            { { 3, false }, { 4, false } }, {} },
        { "a title dragged with video clips shows the titles lane", {}, true, true, { { 3, false }, { 4, true } },
            { { 4, -43 }, { 1, 0 } } },
        { "video clips alone show no titles lane", {}, false, true, { { 3, false }, { 4, false } }, {} },
        { "the own audio never shows, even with an item", { 2 }, false, false, { { 2, false } }, { { 5, 96 } } },
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh stage for each case, so that clips, items and the drag flag of one case can't
        // leak into the next.
        SceneStage stage;
        GestureScene& scene = *stage.scene;
        scene.setLeftHeaderSpace(76);
        scene.setTimeline(stage.world.timeline);
        if (c.videoClip)
            stage.addVideoClip(0, 4000);
        for (int track : c.itemsOn)
            stage.putOnLane(static_cast<Timeline::TrackType>(track), 0, 1000);
        scene.setTitleDragged(c.titleDrag);
        // Visibility and stacking depend on the items, clips and drag flag set above, so the
        // layout is refreshed after all of them and before anything is read.
        scene.updateStaticContent();
        for (const auto& [track, shown] : c.shown) {
            const TimelineScene::TrackEngine engine = scene.trackInfo(static_cast<Timeline::TrackType>(track));
            EXPECT_EQ(engine.header->isVisible(), shown) << "track " << track;
            EXPECT_EQ(engine.indicator->isVisible(), shown) << "track " << track;
        }
        for (const auto& [track, y] : c.headerY)
            EXPECT_DOUBLE_EQ(scene.trackInfo(static_cast<Timeline::TrackType>(track)).header->y(), y)
                << "track " << track;
    }
}

TEST(TimelineScene, LanesFollowTheirHeaders)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    scene.setLeftHeaderSpace(76);
    scene.setTimeline(stage.world.timeline);
    // An item 30 high instead of the usual 20, so the linked audio header becomes 73 and free
    // audio starts at 96 + 73 = 169.
    stage.putOnLane(Timeline::LinkedAudioTrack, 0, 1000, 30);
    stage.putOnLane(Timeline::TitleTrack, 0, 1000, 30);
    const TimelineScene::TrackEngine titles = scene.trackInfo(Timeline::TitleTrack);
    const TimelineScene::TrackEngine video = scene.trackInfo(Timeline::VideoTrack);
    const TimelineScene::TrackEngine ownAudio = scene.trackInfo(Timeline::VideoAudioTrack);
    const TimelineScene::TrackEngine linked = scene.trackInfo(Timeline::LinkedAudioTrack);
    const TimelineScene::TrackEngine free = scene.trackInfo(Timeline::FreeAudioTrack);
    // A header of a multi-level lane measures its base height plus the height of the lane's levels.
    EXPECT_DOUBLE_EQ(linked.header->boundingRect().height(), 43 + 30);
    EXPECT_DOUBLE_EQ(linked.header->y(), 96);
    EXPECT_DOUBLE_EQ(free.header->y(), 96 + 73);
    // The titles lane grows upward: its origin is the bottom of its header plus the lane's height above it (none
    // while its items stand on the origin).
    EXPECT_DOUBLE_EQ(titles.header->y(), -43);
    EXPECT_DOUBLE_EQ(titles.tape->origin().y(), -43 + titles.tape->height());
    EXPECT_DOUBLE_EQ(video.tape->origin().y(), 0);
    EXPECT_DOUBLE_EQ(linked.tape->origin().y(), 96);
    EXPECT_DOUBLE_EQ(ownAudio.tape->origin().y(), 96) << "inside the bottom of the video lane";
    EXPECT_DOUBLE_EQ(video.header->boundingRect().width(), 76);
    // The titles' delimiter runs along the bottom of their header, the others' along the top of theirs.
    EXPECT_DOUBLE_EQ(titles.indicator->lineStart().y(), 0);
    // The same y as the titles' delimiter: the titles header spans -43 to 0 and the video header
    // begins at 0, so both lines fall on the border between the two lanes.
    EXPECT_DOUBLE_EQ(video.indicator->lineStart().y(), 0);
    EXPECT_DOUBLE_EQ(free.indicator->lineStart().y(), 96 + 73);
    EXPECT_DOUBLE_EQ(free.indicator->lineEnd().x(), scene.sceneRect().width());
    EXPECT_DOUBLE_EQ(scene.sceneRect().top(), -43);
    EXPECT_DOUBLE_EQ(scene.sceneRect().bottom(), 96 + 73 + 43);
}

TEST(TimelineScene, FixedItemsStayAtTheLeftOfTheViewWhileScrolling)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    EXPECT_TRUE(scene.followsMarker());
    stage.view.show();
    scene.setLeftHeaderSpace(76);
    scene.setScaleFactor(10);
    scene.setTimeline(stage.world.timeline);
    stage.putOnLane(Timeline::VideoTrack, 0, 60000);
    QScrollBar* horizontal = stage.view.horizontalScrollBar();
    // The item is 60000 / 10 = 6000 pixels wide, which should overflow the view. Without a range
    // to scroll, both positions below would be the same and the loop would prove nothing.
    ASSERT_GT(horizontal->maximum(), horizontal->minimum());
    for (int value : { horizontal->minimum(), (horizontal->minimum() + horizontal->maximum()) / 2 }) {
        horizontal->setValue(value);
        const QRectF visible = scene.viewArea();
        EXPECT_NEAR(scene.trackInfo(Timeline::VideoTrack).header->x(), visible.left(), 1e-6);
        EXPECT_NEAR(scene.headerBackground()->x(), visible.left(), 1e-6);
        EXPECT_NEAR(scene.verticalDelimiter()->x(), scene.visibleClipsArea().left(), 1e-6);
    }
    EXPECT_FALSE(scene.followsMarker()) << "every horizontal scroll stops following the playhead";
    EXPECT_DOUBLE_EQ(scene.markerItem()->height(), scene.viewportArea().height() - 5);
}

TEST(TimelineScene, ZoomKeepsTheVerticalScrollAndCentresTheMarker)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    // Kept low on purpose: the lanes need 96 + 243 + 43 = 382 pixels, so a view 120 high has to
    // scroll vertically.
    stage.view.resize(400, 120);
    stage.view.show();
    scene.setTimeline(stage.world.timeline);
    stage.putOnLane(Timeline::LinkedAudioTrack, 0, 1000, 200);
    stage.putOnLane(Timeline::VideoTrack, 0, 600000);
    scene.markerItem()->setTime(300000);
    QScrollBar* vertical = stage.view.verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    // From the middle a shift either up or down would be seen, while at an end of the range the
    // scroll bar could hide one by clamping.
    vertical->setValue(vertical->maximum() / 2);
    const int before = vertical->value();
    scene.setScaleFactor(100);
    EXPECT_EQ(vertical->value(), before);
    const QPoint marker = stage.view.mapFromScene(QPointF(300000, 0));
    // At 100 ms per pixel the marker has about 3000 pixels of clip on either side, so the view can
    // really centre on it. The tolerance covers the rounding of mapFromScene to whole pixels.
    EXPECT_NEAR(marker.x(), stage.view.viewport()->width() / 2, 2);
    // A clip of 1000 ms is 1000 / s pixels wide.
    EXPECT_EQ(stage.view.mapFromScene(QPointF(1000, 0)).x() - stage.view.mapFromScene(QPointF(0, 0)).x(), 10);
}

TEST(TimelineScene, InvitationAtTheTopLeftOfTheVisibleClips)
{
    SceneStage stage;
    TimelineScene& scene = *stage.scene;
    stage.view.setStyleSheet("TimelineGraphicsView { qproperty-invitationIndent: 7; }");
    stage.view.ensurePolished();
    scene.setLeftHeaderSpace(76);
    scene.setScaleFactor(20);
    stage.view.show();
    scene.updateStaticContent();
    const QPoint unbound = stage.view.mapFromScene(scene.invitationItem()->pos());
    const QPoint clipsCorner = stage.view.mapFromScene(scene.visibleClipsArea().topLeft());
    // Both points are mapped to the view before subtracting, because the indent is in view pixels:
    // at this scale 7 pixels across are 140 units of scene x but only 7 of y.
    EXPECT_EQ(unbound - clipsCorner, QPoint(7, 7));

    scene.setTimeline(stage.world.timeline);
    stage.putOnLane(Timeline::TitleTrack, 0, 1000);
    const QPoint bound = stage.view.mapFromScene(scene.invitationItem()->pos());
    const QPoint videoTop = stage.view.mapFromScene(
        QPointF(scene.visibleClipsArea().left(), scene.trackInfo(Timeline::VideoTrack).header->y()));
    // The indent is measured from the video lane, not from the top of the scene: the titles lane
    // shown here begins 43 pixels higher and must not pull the invitation up with it.
    EXPECT_EQ(bound - videoTop, QPoint(7, 7));
    EXPECT_TRUE(scene.invitationItem()->isVisible());
}

TEST(TimelineScene, UnboundSceneTakesEveryCallCalmly)
{
    SceneStage stage;
    GestureScene& scene = *stage.scene;
    // Compared with the count at the end, so changes sent while the stage was being set up don't
    // matter.
    const int changes = stage.world.editor.timelineChanges;
    scene.setTimeline(nullptr);
    // A factor below 1 is accepted as well: 0.4 ms per pixel makes each millisecond 2.5 pixels
    // wide.
    scene.setScaleFactor(0.4);
    scene.setLeftHeaderSpace(0);
    scene.setFreeSpace(0);
    scene.retranslate();
    scene.updateTrackHeaders();
    scene.makeStep(StepMaker::Right);
    scene.destroyTape(Timeline::VideoTrack);
    EXPECT_EQ(scene.duration(), 0);
    EXPECT_EQ(scene.lanes(), 0);
    EXPECT_EQ(stage.world.editor.timelineChanges, changes) << "nothing was sent";
}

} // namespace
