/*
 * Checks the lanes of the timeline scene: which clip items each one takes, where a release lands
 * and how video clips are packed. Scene x is time in milliseconds. Items are made directly on the
 * stage; those for the video lane are then placed by findStickyPoint, insertItem and updateLayout,
 * in that order. The title, linked-audio and video-audio lanes depend on the length of the video
 * lane, so many tests first ask an empty video track and then add a clip and ask again. Free audio
 * stands apart from that length.
 */
#include "AudioClipItem.h"
#include "SceneStage.h"
#include "StickyMultiLine.h"
#include "TapeItem.h"
#include "TitleClipItem.h"
#include "VideoClipItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace TimelineViewTest;

// A bound scene whose lanes get clip items straight from the test, without the model.
struct LaneStage : SceneStage
{
    LaneStage()
    {
        useTestLook(view);
        scene->setTimeline(world.timeline);
    }
    StickyLine* lane(TrackType track) const { return scene->trackInfo(track).tape; }
    // Makes a clip of the given type and an item for it, and hands the item to the scene, which
    // then owns it. The clip's type and the track inside the timing are set separately and may
    // differ, which some tests use on purpose.
    template <class Item> Item* item(TrackType clipType, const ClipTiming& timing)
    {
        clips.push_back(std::make_unique<Clip>());
        clips.back()->type = clipType;
        auto* made = new Item(nullptr, clips.back().get());
        scene->addItem(made);
        made->setTiming(timing);
        return made;
    }
    // A video clip item of `length` ms packed onto the video lane.
    TimelineScene::VideoClipItem* video(long long length, long long transition = 0)
    {
        auto* made = item<TimelineScene::VideoClipItem>(VideoTrack, timingOf({ VideoTrack, 0, length, transition }, 0));
        StickyLine* tape = lane(VideoTrack);
        // 1e9 lies far behind any clip used here, so the point found is the one after the last
        // clip and the new item is appended.
        tape->insertItem(tape->findStickyPoint(QPointF(1e9, 0), made), made);
        // Positions are brought up to date here, so callers can read x() at once. After a first
        // clip of 5000 with a transition of 1000, the next one starts at 4000.
        tape->updateLayout();
        return made;
    }
    // Owns the clips that the items point to. Each is allocated on its own, so its address stays
    // the same when the vector grows.
    std::vector<std::unique_ptr<Clip>> clips;
};

// The three lanes with several levels share one type and differ in the direction they grow: titles
// stack upwards, both audio lanes downwards. The two lanes with a single row ask for a
// placeholder, the others do not.
TEST(TimelineLanes, KindsAndSettingsPerTrack)
{
    LaneStage stage;
    EXPECT_TRUE(dynamic_cast<TimelineScene::VideoTape*>(stage.lane(VideoTrack)));
    EXPECT_TRUE(dynamic_cast<TimelineScene::TapeItem<StickyLockedLine>*>(stage.lane(VideoAudioTrack)));
    for (TrackType track : { LinkedAudioTrack, TitleTrack, FreeAudioTrack }) {
        SCOPED_TRACE(track);
        auto* multi = dynamic_cast<TimelineScene::MultiTape*>(stage.lane(track));
        // The checks below dereference the pointer, so a lane of another type has to end the test
        // here.
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(multi->levelHeight(), 24);
        EXPECT_FALSE(multi->placeholderNeeded());
        EXPECT_EQ(multi->verticalDirection(), track == TitleTrack ? StickyLine::Up : StickyLine::Down);
        EXPECT_EQ(multi->parent(), stage.scene);
    }
    EXPECT_TRUE(stage.lane(VideoTrack)->placeholderNeeded());
    EXPECT_TRUE(stage.lane(VideoAudioTrack)->placeholderNeeded());
}

TEST(TimelineLanes, WhichClipItemsEachLaneTakes)
{
    LaneStage stage;
    // This clip and the next have the same clip type but timings on different tracks. The
    // video-audio lane takes just the second, so the track in the timing decides there, not the
    // type.
    auto* linkedAudio
        = stage.item<TimelineScene::AudioClipItem>(VideoAudioTrack, timingOf({ LinkedAudioTrack, 0, 900 }, 0));
    auto* ownAudio
        = stage.item<TimelineScene::AudioClipItem>(VideoAudioTrack, timingOf({ VideoAudioTrack, 0, 900 }, 0));
    auto* title = stage.item<TimelineScene::TitleClipItem>(TitleTrack, timingOf({ TitleTrack, 0, 900 }, 0));
    // Added to the scene but not to the lane, so the video track still counts as empty for the
    // first group of checks.
    auto* loose = stage.item<TimelineScene::VideoClipItem>(VideoTrack, timingOf({ VideoTrack, 0, 900 }, 0));
    QGraphicsRectItem* notAClip = stage.scene->addRect(0, 0, 10, 10);

    // With an empty video track only the video and free-audio lanes take anything.
    EXPECT_FALSE(stage.lane(VideoAudioTrack)->isAcceptable({ ownAudio }));
    EXPECT_FALSE(stage.lane(LinkedAudioTrack)->isAcceptable({ linkedAudio }));
    EXPECT_FALSE(stage.lane(TitleTrack)->isAcceptable({ title }));
    EXPECT_TRUE(stage.lane(FreeAudioTrack)->isAcceptable({ linkedAudio }));
    EXPECT_TRUE(stage.lane(VideoTrack)->isAcceptable({ loose }));

    // From here the video track has a length, and lanes that refused everything before can take
    // their own kind.
    stage.video(5000);
    // A lane is asked about a whole list, and one unsuitable item refuses the list: a title alone
    // is taken, a title together with linked audio is not. Asking inserts nothing, so the same
    // items serve in many rows.
    struct Case
    {
        TrackType lane;
        QList<QGraphicsItem*> items;
        bool accepted;
    };
    for (const Case& c : std::vector<Case> {
             { VideoAudioTrack, { ownAudio }, true },
             { VideoAudioTrack, { linkedAudio }, false }, // its timing is on track 3
             { LinkedAudioTrack, { linkedAudio, linkedAudio }, true },
             { LinkedAudioTrack, { loose }, false },
             { VideoAudioTrack, { loose }, false },
             { TitleTrack, { title }, true },
             { TitleTrack, { title, linkedAudio }, false },
             { VideoTrack, { loose, title }, true }, // the video lane takes titles as well
             { VideoTrack, { linkedAudio }, false },
             { FreeAudioTrack, { ownAudio, linkedAudio }, true },
             { FreeAudioTrack, { notAClip }, false },
             { VideoTrack, { loose, notAClip }, false },
         }) {
        SCOPED_TRACE(std::to_string(c.lane) + " of " + std::to_string(c.items.size()));
        EXPECT_EQ(stage.lane(c.lane)->isAcceptable(c.items), c.accepted);
    }
}

// A release is cut to whole milliseconds and kept at 0 or later. Lanes that follow the video also
// stop 10 ms before its end: with 60000 ms of video, 70000 and 59995.5 both land on 59990, while
// 1234.9 lands on 1234. An empty video track gives 0, not -10. Free audio has no upper limit, so
// 70000 stays.
TEST(TimelineLanes, ReleasesBecomeWholeMillisecondsInsideTheVideo)
{
    LaneStage stage;
    struct Case
    {
        TrackType lane;
        double x;
        double landed;
    };
    // An empty video track: the lanes that follow it keep everything at 0.
    for (const Case& c : std::vector<Case> { { TitleTrack, 70000, 0 }, { LinkedAudioTrack, 300, 0 },
             { FreeAudioTrack, 70000, 70000 }, { FreeAudioTrack, -250, 0 }, { FreeAudioTrack, 1234.9, 1234 } }) {
        SCOPED_TRACE(std::to_string(c.lane) + " at " + std::to_string(c.x));
        EXPECT_EQ(stage.lane(c.lane)->findStickyPoint(QPointF(c.x, 0), nullptr).point.x(), c.landed);
    }
    stage.video(60000);
    // The expected values below are worked out from this length, so they mean nothing if it is
    // wrong.
    ASSERT_EQ(stage.scene->trackInfo(VideoTrack).duration(), 60000);
    for (const Case& c : std::vector<Case> { { TitleTrack, 70000, 59990 }, { LinkedAudioTrack, 59995.5, 59990 },
             { VideoAudioTrack, 1234.9, 1234 }, { TitleTrack, -250, 0 }, { TitleTrack, 1234.9, 1234 },
             { FreeAudioTrack, 70000, 70000 } }) {
        SCOPED_TRACE(std::to_string(c.lane) + " at " + std::to_string(c.x));
        EXPECT_EQ(stage.lane(c.lane)->findStickyPoint(QPointF(c.x, 0), nullptr).point.x(), c.landed);
    }
}

// The lanes that follow the video keep their releases inside it, measured once and kept while the video lane stays
// as it is: a clip added, trimmed, moved or taken off the video lane moves the limit at once.
TEST(TimelineLanes, TheVideoLimitFollowsEveryChangeOfTheVideoLane)
{
    LaneStage stage;
    StickyLine* titles = stage.lane(TitleTrack);
    // Asks for a time far behind every clip, so the answer is the limit itself: the end of the
    // last video clip minus 10.
    const auto limit = [&] { return titles->findStickyPoint(QPointF(1e7, 0), nullptr).point.x(); };
    TimelineScene::VideoClipItem* first = stage.video(60000);
    EXPECT_EQ(limit(), 59990);
    TimelineScene::VideoClipItem* second = stage.video(5000);
    EXPECT_EQ(limit(), 64990);
    // Trimmed without a new layout: the second clip still starts at 60000, now lasts 8000, and the
    // limit becomes 68000 - 10.
    second->setTiming(timingOf({ VideoTrack, static_cast<long long>(second->x()), 8000, 0 }, 0));
    EXPECT_EQ(limit(), 67990);
    first->setTiming(timingOf({ VideoTrack, 0, 30000, 0 }, 0));
    // The layout moves the second clip up to the new end of the first, 30000, so the video ends at
    // 38000.
    stage.lane(VideoTrack)->updateLayout();
    EXPECT_EQ(limit(), 37990);
    // The end is measured from where the clip stands, not from the sum of lengths: 100000 + 8000 -
    // 10. The gap in front of it counts.
    second->setPos(100000, second->y());
    EXPECT_EQ(limit(), 107990);
    stage.lane(VideoTrack)->removeItem(second);
    EXPECT_EQ(limit(), 29990);
    EXPECT_EQ(stage.scene->videoDuration(), stage.scene->trackInfo(VideoTrack).duration());
    // Changes in a row before the next release count each: the limit takes the last of them.
    TimelineScene::VideoClipItem* third = stage.video(5000);
    EXPECT_EQ(limit(), 34990);
    first->setTiming(timingOf({ VideoTrack, 0, 20000, 0 }, 0));
    third->setPos(50000, third->y());
    first->setTiming(timingOf({ VideoTrack, 0, 25000, 0 }, 0));
    third->setPos(60000, third->y());
    // The third clip stands at 60000 and lasts 5000, so it decides the limit. The first one ends
    // at 25000 and has no influence until the layout closes the gap; then the video ends at 25000
    // + 5000.
    EXPECT_EQ(limit(), 64990);
    stage.lane(VideoTrack)->updateLayout();
    EXPECT_EQ(limit(), 29990);
}

// A transition overlaps the clip with its successor, so it shortens the room the clip takes on the
// lane: 5000 - 1000 = 4000. The second clip has no transition and ends at 4000 + 4000 = 8000.
TEST(TimelineLanes, VideoLanePacksClipsUnderTheirTransitions)
{
    LaneStage stage;
    auto* first = stage.video(5000, 1000);
    auto* second = stage.video(4000);
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), 4000);
    auto* tape = dynamic_cast<TimelineScene::VideoTape*>(stage.lane(VideoTrack));
    EXPECT_EQ(tape->itemDuration(first), 4000);
    // Without a pen the bounding rectangle is exactly 300 wide; the default pen would add its own
    // width.
    QGraphicsRectItem* plain = stage.scene->addRect(0, 0, 300, 10, Qt::NoPen);
    EXPECT_EQ(tape->itemDuration(plain), 300);
    // A release lands on the slots the transitions make: 0, 4000 and 8000.
    EXPECT_EQ(tape->findStickyPoint(QPointF(4100, 0), nullptr).point.x(), 4000);
    // 9000 is past the last clip, so the release takes the slot at its end instead of leaving a
    // gap.
    EXPECT_EQ(tape->findStickyPoint(QPointF(9000, 0), nullptr).point.x(), 8000);
}

} // namespace
