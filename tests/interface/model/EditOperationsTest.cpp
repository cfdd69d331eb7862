/*
 * Runs the timeline's editing queries and changes on small timelines built in memory. A test
 * typically enters placements in the clips map, keyed by clip address, makes a call and compares
 * what it returns or leaves behind. Splitting and speed changes each run one test body over a
 * table of named examples, while the plain tests deal with boundaries, missing placements and
 * repeated calls. The clips are locals that the timeline knows by pointer, so they have to live as
 * long as the calls that use them.
 */
#include "Effect/AutoEnhance.h"
#include "Timeline/Object.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Timeline::Clip;
using Timeline::ClipTiming;
using Timeline::TrackType;

// Leaves trackLevel, sourceDuration and sourcePosition at their defaults, so a test that depends
// on them sets them afterwards.
ClipTiming placement(TrackType track, long long timestamp, long long duration, long long transitionDuration = 0)
{
    ClipTiming timing;
    timing.track = track;
    timing.timestamp = timestamp;
    timing.duration = duration;
    timing.transitionDuration = transitionDuration;
    return timing;
}

// canSplit: a cut leaves at least MIN_DURATION on each side, stays out of the transition at the clip's end and, on the
// video track, out of the transition at its start.
struct SplitCase
{
    const char* name;
    TrackType track;
    long long transitionDuration;
    bool overlappedByPrevious;
    // Measured from the clip's start, not from the start of the timeline.
    long long offset;
    bool allowed;
};

class CanSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(CanSplit, KeepsEveryPieceAndTransitionWhole)
{
    const SplitCase& c = GetParam();
    Timeline::Object timeline;
    Clip clip, previous;
    // The clip covers 1000 to 6000. With no transition the allowed offsets run from 10 to 4990.
    timeline.clips[&clip] = placement(c.track, 1000, 5000, c.transitionDuration);
    // The previous clip overlaps this one from 1000 to 3000, which is the first 2000 of its
    // offsets.
    if (c.overlappedByPrevious)
        timeline.clips[&previous] = placement(c.track, 0, 3000, 2000); // ends at 3000, inside the clip
    EXPECT_EQ(timeline.canSplit(&clip, c.offset), c.allowed) << c.name;
}

// The least piece is 10. A transition of 1000 at the end lowers the greatest offset to 5000 - 1000
// - 10 = 3990, and an overlap of 2000 at the start raises the least one to 2000 + 10 = 2010.
INSTANTIATE_TEST_SUITE_P(Examples, CanSplit,
    testing::Values(SplitCase { "least offset", Timeline::LinkedAudioTrack, 0, false, 10, true },
        SplitCase { "below the least offset", Timeline::LinkedAudioTrack, 0, false, 9, false },
        SplitCase { "greatest offset", Timeline::LinkedAudioTrack, 0, false, 4990, true },
        SplitCase { "beyond the greatest offset", Timeline::LinkedAudioTrack, 0, false, 4991, false },
        SplitCase { "before the transition at the end", Timeline::LinkedAudioTrack, 1000, false, 3990, true },
        SplitCase { "into the transition at the end", Timeline::LinkedAudioTrack, 1000, false, 3991, false },
        SplitCase { "after the transition at the start", Timeline::VideoTrack, 0, true, 2010, true },
        SplitCase { "into the transition at the start", Timeline::VideoTrack, 0, true, 2009, false },
        SplitCase { "overlap off the video track is ignored", Timeline::LinkedAudioTrack, 0, true, 10, true },
        SplitCase { "negative offset", Timeline::VideoTrack, 0, false, -10, false }),
    TestSupport::CaseName());

TEST(EditOperations, QueriesThrowForAClipWithoutPlacement)
{
    Timeline::Object timeline;
    Clip placed, stray;
    timeline.clips[&placed] = placement(Timeline::VideoTrack, 0, 1000);

    EXPECT_THROW(timeline.canSplit(&stray, 100), std::out_of_range);
    Timeline::Object::Track track = timeline.trackTiming(Timeline::VideoTrack);
    // track is a separate copy, so this entry doesn't reach the timeline. It has the last start,
    // which makes trackDuration look up the placement of stray and fail.
    track.emplace(5000, &stray);
    EXPECT_THROW(timeline.trackDuration(track), std::out_of_range);
}

TEST(EditOperations, ClipsAtCoverStartButNotEnd)
{
    Timeline::Object timeline;
    Clip a, b, title;
    timeline.clips[&a] = placement(Timeline::VideoTrack, 0, 1000);
    timeline.clips[&b] = placement(Timeline::VideoTrack, 800, 1000);
    timeline.clips[&title] = placement(Timeline::TitleTrack, 0, 5000);

    using Set = std::set<const Clip*>;
    // The title clip covers these times as well, but it is on another track and must not appear.
    // At 900 both video clips count, since a runs to 1000 and b starts at 800.
    EXPECT_EQ(timeline.clipsAt(Timeline::VideoTrack, 0), Set { &a });
    EXPECT_EQ(timeline.clipsAt(Timeline::VideoTrack, 900), (Set { &a, &b }));
    EXPECT_EQ(timeline.clipsAt(Timeline::VideoTrack, 1000), Set { &b }); // a's end is not in a
    EXPECT_EQ(timeline.clipsAt(Timeline::VideoTrack, 1800), Set {});
    EXPECT_EQ(timeline.clipsAt(Timeline::TitleTrack, 4999), Set { &title });
    EXPECT_EQ(timeline.clipsAt(Timeline::FreeAudioTrack, 0), Set {});
}

TEST(EditOperations, TrackTimingTakesEveryLevelOfOneTrackByStart)
{
    Timeline::Object timeline;
    // An array gives the clips ascending addresses, which fixes the expected order of clips[0] and
    // clips[2], both starting at 500. Separate locals would have no such guarantee.
    Clip clips[4];
    timeline.clips[&clips[0]] = placement(Timeline::LinkedAudioTrack, 500, 100);
    timeline.clips[&clips[1]] = placement(Timeline::LinkedAudioTrack, 200, 100);
    timeline.clips[&clips[1]].trackLevel = 2;
    timeline.clips[&clips[2]] = placement(Timeline::LinkedAudioTrack, 500, 100);
    timeline.clips[&clips[3]] = placement(Timeline::FreeAudioTrack, 0, 100);

    const Timeline::Object::Track track = timeline.trackTiming(Timeline::LinkedAudioTrack);
    const Timeline::Object::Track expected { { 200, &clips[1] }, { 500, &clips[0] }, { 500, &clips[2] } };
    EXPECT_EQ(track, expected); // equal starts keep address order
    EXPECT_TRUE(timeline.trackTiming(Timeline::TitleTrack).empty());
}

// setClipSpeed divides the placement's source length, source position and duration by new speed / current speed,
// rounding half up; an undefined ratio leaves the placement alone.
struct SpeedCase
{
    const char* name;
    // The current speed is clipSource / placementSource: 10000 over 5000 means the clip already
    // plays at double speed.
    long long clipSource;
    long long placementSource;
    double speed;
    long long source, position, duration; // expected
};

class SetClipSpeed : public testing::TestWithParam<SpeedCase>
{
};

TEST_P(SetClipSpeed, RescalesThePlacement)
{
    const SpeedCase& c = GetParam();
    Timeline::Object timeline;
    Clip clip;
    clip.sourceDuration = c.clipSource;
    // timing refers to the entry inside the map, so the checks below see what setClipSpeed changes
    // in place.
    ClipTiming& timing = timeline.clips[&clip] = placement(Timeline::VideoTrack, 7000, 4000, 300);
    timing.sourceDuration = c.placementSource;
    timing.sourcePosition = 1000;
    timing.trackLevel = 1;

    timeline.setClipSpeed(&clip, c.speed);

    EXPECT_EQ(timing.sourceDuration, c.source);
    EXPECT_EQ(timing.sourcePosition, c.position);
    EXPECT_EQ(timing.duration, c.duration);
    EXPECT_EQ(timing.timestamp, 7000);
    EXPECT_EQ(timing.transitionDuration, 300);
    EXPECT_EQ(timing.trackLevel, 1);
    EXPECT_EQ(timing.track, Timeline::VideoTrack);
}

// Going from double speed back to normal gives a ratio of 1.0 / 2.0 = 0.5, so 5000, 1000 and 4000
// become 10000, 2000 and 8000. From the clip without source length on, there is no usable ratio
// and the expected values equal the starting ones.
INSTANTIATE_TEST_SUITE_P(Examples, SetClipSpeed,
    testing::Values(SpeedCase { "double_speed", 10000, 10000, 2.0, 5000, 500, 2000 },
        SpeedCase { "triple_speed_rounds", 10000, 10000, 3.0, 3333, 333, 1333 },
        SpeedCase { "half_speed", 10000, 10000, 0.5, 20000, 2000, 8000 },
        SpeedCase { "from_double_speed_back_to_normal", 10000, 5000, 1.0, 10000, 2000, 8000 },
        SpeedCase { "clip_without_source_length", 0, 10000, 2.0, 10000, 1000, 4000 },
        SpeedCase { "placement_without_source_length", 10000, 0, 2.0, 0, 1000, 4000 },
        SpeedCase { "zero_speed", 10000, 10000, 0.0, 10000, 1000, 4000 },
        SpeedCase { "negative_speed", 10000, 10000, -1.0, 10000, 1000, 4000 },
        SpeedCase { "undefined_speed", 10000, 10000, std::nan(""), 10000, 1000, 4000 },
        SpeedCase { "infinite_speed", 10000, 10000, std::numeric_limits<double>::infinity(), 10000, 1000, 4000 }),
    TestSupport::CaseName());

TEST(EditOperations, SetClipSpeedOfAnUnplacedClipGivesAZeroPlacement)
{
    Timeline::Object timeline;
    Clip clip;
    clip.sourceDuration = 10000;
    // The call itself makes the missing entry. Its source length is 0, so there is no current
    // speed to scale from and the fields stay zero.
    timeline.setClipSpeed(&clip, 2.0);
    ASSERT_EQ(timeline.clips.count(&clip), 1u);
    EXPECT_EQ(timeline.clips.at(&clip).duration, 0);
    EXPECT_EQ(timeline.clips.at(&clip).sourceDuration, 0);
}

TEST(EditOperations, TrackDurationLooksOnlyAtTheLastStart)
{
    Timeline::Object timeline;
    EXPECT_EQ(timeline.trackDuration({}), 0);

    Clip longClip, shortClip;
    timeline.clips[&longClip] = placement(Timeline::FreeAudioTrack, 0, 10000);
    timeline.clips[&shortClip] = placement(Timeline::FreeAudioTrack, 5000, 1000);
    // longClip runs to 10000, but shortClip starts last, so the result is 5000 + 1000 = 6000.
    EXPECT_EQ(timeline.trackDuration(timeline.trackTiming(Timeline::FreeAudioTrack)), 6000);

    Clip sameStart;
    // Two clips now share the last start, and the one that ends later decides: 5000 + 2500 = 7500.
    // Its transition of 1000 is not taken off.
    timeline.clips[&sameStart] = placement(Timeline::FreeAudioTrack, 5000, 2500, 1000);
    EXPECT_EQ(timeline.trackDuration(timeline.trackTiming(Timeline::FreeAudioTrack)), 7500);
}

TEST(EditOperations, LinksOutliveTheirClipsUntilRemoved)
{
    Timeline::Object timeline;
    Clip master, slave, other;
    timeline.clips[&master] = placement(Timeline::VideoTrack, 0, 1000);
    timeline.clips[&slave] = placement(Timeline::LinkedAudioTrack, 200, 500);

    // Links are keyed by the slave, so the second call replaces the offset instead of adding a
    // link.
    timeline.addLink(&master, &slave, 100).addLink(&master, &slave, 200);
    ASSERT_EQ(timeline.links.size(), 1u);
    EXPECT_EQ(timeline.links.at(&slave).master, &master);
    EXPECT_EQ(timeline.links.at(&slave).offset, 200);

    // other was never placed, and removing it has no effect.
    timeline.removeClip(&slave).removeClip(&master).removeClip(&other);
    EXPECT_TRUE(timeline.clips.empty());
    EXPECT_EQ(timeline.links.size(), 1u);
}

TEST(EditOperations, RemoveEffectDropsEveryOccurrenceInOrder)
{
    Effect::AutoEnhance a, b, c;
    Clip clip;
    // a stands at the front, in the middle and at the end, so the removal has to go on past its
    // first match. The second call finds nothing left to remove.
    clip.effects = { &a, &b, &a, &c, &a };
    clip.removeEffect(&a).removeEffect(&a);
    const std::deque<const Effect::Object*> expected { &b, &c };
    EXPECT_EQ(clip.effects, expected);
}

} // namespace
