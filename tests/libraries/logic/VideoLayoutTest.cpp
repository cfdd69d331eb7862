/*
 * Checks that a layout which repacks the video track only from its changes ends up where a packing
 * of the whole track would. The tests edit the timeline's clips directly and report each edit
 * through enter and leave; layOut then settles all reported edits at once and passes each clip it
 * looks at to a callback. A fresh layout over a copy of the timeline supplies the expected
 * positions. The last test covers the queries by position.
 */
#include "RulesFixture.h"

#include "logic/Timeline/VideoLayout.h"

#include <random>

namespace TimelineTest {
namespace {

// What a packing of the whole track in its present order gives: where every clip must stand after any packing.
void expectWholePacking(const Object& timeline, const char* what)
{
    // The copy keeps the same clip pointers as keys, so timings can be compared clip by clip,
    // while the packing leaves the timeline under test untouched.
    Object packed = timeline;
    VideoLayout whole(&packed);
    whole.layOut([](const Clip*, const ClipTiming&) {});
    for (const auto& [clip, t] : timeline.clips) {
        const ClipTiming& expected = packed.clips.at(clip);
        EXPECT_EQ(t.timestamp, expected.timestamp) << what;
        EXPECT_EQ(t.transitionDuration, expected.transitionDuration) << what;
    }
}

TEST(VideoLayout, PackingFromAChangeStopsWhereTheTrackStandsAlready)
{
    RulesFixture f;
    std::vector<Clip*> clips;
    for (int i = 0; i < 6; ++i)
        clips.push_back(f.place({ VideoTrack, 1000LL * i, 1000, 200 }));
    VideoLayout layout(&f.owned);
    std::vector<const Clip*> laid;
    const auto record = [&laid](const Clip* clip, const ClipTiming&) { laid.push_back(clip); };
    layout.layOut(record);
    EXPECT_EQ(laid.size(), 6u) << "the first packing covers the whole track";
    expectWholePacking(f.owned, "first packing");

    // A clip placed where it stands: only its neighbours are looked at again.
    laid.clear();
    layout.enter(clips[3]);
    layout.layOut(record);
    EXPECT_EQ(laid, (std::vector<const Clip*> { clips[2], clips[3], clips[4] }));

    // A short clip entering in the middle cuts the transition before it and moves every clip after it.
    Clip* shortClip = f.make();
    // Written straight into the clips at the timestamp of clips[2], so the two overlap until the
    // packing; the layout learns of the clip only through enter.
    f.owned.clips[shortClip] = timingOf({ VideoTrack, f.at(clips[2]).timestamp, 100 }, 0);
    laid.clear();
    layout.enter(shortClip);
    layout.layOut(record);
    // The clip that now follows clips[1] is only 100 long, which holds the transition to 90.
    EXPECT_EQ(f.at(clips[1]).transitionDuration, 90);
    // Of the seven clips only clips[0] is left alone: clips[1], the short clip and clips[2] to
    // clips[5] make six.
    EXPECT_EQ(laid.size(), 6u) << "from the clip before it to the end";
    expectWholePacking(f.owned, "after the short clip");

    // A clip that leaves closes its gap.
    laid.clear();
    // The result tells whether the layout still held the clip, so a second leave gives false.
    EXPECT_TRUE(layout.leave(clips[0]));
    f.owned.removeClip(clips[0]);
    EXPECT_FALSE(layout.leave(clips[0]));
    layout.layOut(record);
    EXPECT_EQ(f.at(clips[1]).timestamp, 0);
    expectWholePacking(f.owned, "after a clip left");
}

TEST(VideoLayout, SeededPlacementsMatchAWholePacking)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Each seed gets its own generator, so a failure can be repeated from the seed and step
        // reported below.
        std::mt19937 random(seed);
        const auto pick = [&random](long long from, long long to) {
            return std::uniform_int_distribution<long long>(from, to)(random);
        };
        RulesFixture f;
        std::vector<Clip*> clips;
        // Zero clips is a valid start, so some runs may begin with an empty track.
        for (int i = pick(0, 8); i > 0; --i)
            clips.push_back(f.place({ VideoTrack, pick(0, 20000), pick(10, 3000), pick(0, 2000) }));
        VideoLayout layout(&f.owned);
        layout.layOut([](const Clip*, const ClipTiming&) {});
        for (int step = 0; step < 60; ++step) {
            // One to three clips enter, move or leave, then one packing, as the rules place clips one by one.
            for (int edit = pick(1, 3); edit > 0; --edit) {
                // An empty track must take this branch: the other would ask pick for an index from
                // 0 to -1, which is not a valid range.
                if (clips.empty() || pick(0, 2) == 0) {
                    Clip* clip = f.make(pick(0, 3) == 0);
                    f.owned.clips[clip] = timingOf({ VideoTrack, pick(0, 30000), pick(10, 3000), pick(0, 2000) }, 0);
                    clips.push_back(clip);
                    layout.enter(clip);
                } else {
                    const std::size_t index
                        = static_cast<std::size_t>(pick(0, static_cast<long long>(clips.size()) - 1));
                    if (pick(0, 1)) {
                        layout.leave(clips[index]);
                        f.owned.removeClip(clips[index]);
                        clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(index));
                    } else {
                        // A move is a leave and an enter around the change of timestamp, so the
                        // layout is told of the departure while the clip still has its old time.
                        layout.leave(clips[index]);
                        f.owned.clips.at(clips[index]).timestamp = pick(0, 30000);
                        layout.enter(clips[index]);
                    }
                }
            }
            layout.layOut([](const Clip*, const ClipTiming&) {});
            expectWholePacking(f.owned, "seeded placements");
            f.expectSound();
            // Stops at the first failure, since later steps would build on a track that is already
            // wrong.
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << " step " << step;
                return;
            }
        }
    }
}

TEST(VideoLayout, WhereNewClipsGoAndWhoIsMaster)
{
    RulesFixture f;
    const Clip* a = f.place({ VideoTrack, 0, 1000 });
    const Clip* b = f.place({ VideoTrack, 1000, 2000 });
    VideoLayout layout(&f.owned);
    struct Case
    {
        long long position;
        long long startAfter;
        const Clip* master;
    };
    // A clip owns its start but not its end: 1000 ends a and starts b, so it belongs to b. A
    // position past the track, such as 5000, falls to the last clip.
    const std::vector<Case> cases = {
        { 0, 1000, a },
        { 500, 1000, a },
        { 1000, 3000, b },
        { 2999, 3000, b },
        { 5000, 3000, b },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.startAfter(c.position), c.startAfter) << c.position;
        EXPECT_EQ(layout.masterAt(c.position), c.master) << c.position;
    }
    EXPECT_EQ(layout.end(), 3000);
    RulesFixture empty;
    VideoLayout none(&empty.owned);
    // An empty track has no master, and a new clip would start at 0 whatever the position asked
    // for.
    EXPECT_EQ(none.masterAt(100), nullptr);
    EXPECT_EQ(none.startAfter(100), 0);
}

} // namespace
} // namespace TimelineTest
