#include "RulesFixture.h"

#include "logic/Timeline/Levels.h"

#include <functional>
#include <utility>

namespace TimelineTest {
namespace {

TEST(TrackLayout, VideoTrackPacksAndLimitsTransitions)
{
    struct Case
    {
        const char* what;
        std::vector<Placement> video;
        std::vector<long long> starts;
        std::vector<long long> transitions;
    };
    const std::vector<Case> cases = {
        { "packed by transitions",
            { { VideoTrack, 700, 3000, 500 }, { VideoTrack, 800, 2000 }, { VideoTrack, 900, 4000 } }, { 0, 2500, 4500 },
            { 500, 0, 0 } },
        { "transition limited by the next clip", { { VideoTrack, 0, 1000, 5000 }, { VideoTrack, 1, 800 } },
            { 0, 1000 - 790 }, { 790, 0 } },
        { "incoming transition limits the outgoing one",
            { { VideoTrack, 0, 2000, 600 }, { VideoTrack, 1, 1000, 900 }, { VideoTrack, 2, 3000 } }, { 0, 1400, 2010 },
            { 600, 390, 0 } },
        { "last clip keeps what its own room allows", { { VideoTrack, 50, 2000, 3000 } }, { 0 }, { 1990 } },
        { "negative transition opens no gap", { { VideoTrack, 0, 1000, -300 }, { VideoTrack, 1, 1000 } }, { 0, 1000 },
            { 0, 0 } },
    };
    for (const Case& c : cases) {
        RulesFixture f;
        std::vector<Clip*> clips;
        for (const Placement& p : c.video)
            clips.push_back(f.place(p));
        EditRules::updateLayout(&f.owned, VideoTrack);
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(f.at(clips[i]).timestamp, c.starts[i]) << c.what << " clip " << i;
            EXPECT_EQ(f.at(clips[i]).transitionDuration, c.transitions[i]) << c.what << " clip " << i;
        }
        f.expectSound();
    }
}

TEST(TrackLayout, FollowingTracksAreClampedIntoTheVideoTrack)
{
    RulesFixture f;
    const Clip* video = f.place({ VideoTrack, 0, 5000 });
    const Clip* late = f.place({ TitleTrack, 9000, 1000 });
    const Clip* early = f.place({ LinkedAudioTrack, -40, 1000 });
    const Clip* free1 = f.place({ FreeAudioTrack, -200, 500 });
    const Clip* free2 = f.place({ FreeAudioTrack, 99999, 500 });
    for (TrackType track : { TitleTrack, LinkedAudioTrack, FreeAudioTrack })
        EditRules::updateLayout(&f.owned, track);
    EXPECT_EQ(f.at(late).timestamp, 4990);
    EXPECT_EQ(f.owned.links.at(late).master, video);
    EXPECT_EQ(f.owned.links.at(late).offset, 4990);
    EXPECT_EQ(f.at(early).timestamp, 0);
    EXPECT_EQ(f.at(free1).timestamp, 0);
    EXPECT_EQ(f.at(free2).timestamp, 99999);
    EXPECT_EQ(f.owned.links.count(free1), 0u);
    f.expectSound();
}

TEST(TrackLayout, WithoutVideoFollowersStartAtZeroUnlinkedAndOwnAudioGoes)
{
    RulesFixture f;
    const Clip* title = f.place({ TitleTrack, 3000, 1000 });
    const Clip* audio = f.place({ LinkedAudioTrack, 700, 1000 });
    const Clip* own = f.place({ VideoAudioTrack, 0, 1000 });
    for (TrackType track : { VideoAudioTrack, LinkedAudioTrack, TitleTrack })
        EditRules::updateLayout(&f.owned, track);
    EXPECT_EQ(f.at(title).timestamp, 0);
    EXPECT_EQ(f.at(audio).timestamp, 0);
    EXPECT_TRUE(f.owned.links.empty());
    EXPECT_FALSE(f.has(own));
    f.expectSound();
}

TEST(EditRules, NormalisationOfOneClip)
{
    struct Case
    {
        const char* what;
        bool still;
        long long source;
        Placement requested;
        long long sourcePosition;
        long long duration;
        long long transition;
    };
    const std::vector<Case> cases = {
        { "window beyond the source end", false, 5000, { FreeAudioTrack, 0, 3000 }, 4990, 10, 0 },
        { "source shorter than the minimum", false, 6, { FreeAudioTrack, 0, 3000 }, 0, 10, 0 },
        { "duration below the minimum", false, 5000, { FreeAudioTrack, 0, 3 }, 0, 10, 0 },
        { "title loses its transition", true, 10000, { TitleTrack, 0, 10000, 500 }, 0, 10000, 0 },
        { "still picture keeps its duration", true, 4000, { FreeAudioTrack, 0, 9000 }, 0, 9000, 0 },
        { "title trimmed below the minimum", true, 10000, { TitleTrack, 0, 3 }, 0, 10, 0 },
        { "still picture of no length", true, 4000, { FreeAudioTrack, 0, 0 }, 0, 10, 0 },
        { "still picture of negative length", true, 4000, { FreeAudioTrack, 0, -500 }, 0, 10, 0 },
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.place({ VideoTrack, 0, 20000 });
        Clip* clip = f.make(c.still, c.source);
        f.edit([&](Object& v) {
            ClipTiming t = timingOf(c.requested, c.source);
            t.sourcePosition = c.what[0] == 'w' ? 7000 : 0;
            v.clips[clip] = t;
        });
        EXPECT_EQ(f.at(clip).sourcePosition, c.sourcePosition) << c.what;
        EXPECT_EQ(f.at(clip).duration, c.duration) << c.what;
        EXPECT_EQ(f.at(clip).transitionDuration, c.transition) << c.what;
        f.expectSound();
    }
}

TEST(EditRules, TrimmingAVideoClipDropsTheSlavesItNoLongerCovers)
{
    for (const long long offset : { 3000LL, 1999LL }) {
        RulesFixture f;
        const Clip* video = f.place({ VideoTrack, 0, 5000 }, false, 10000);
        const Clip* own = f.place({ VideoAudioTrack, 0, 5000 }, false, 10000);
        const Clip* title = f.place({ TitleTrack, offset, 1000 }, true);
        f.link(video, own);
        f.link(video, title);
        f.edit([&](Object& v) { v.clips.at(video).duration = 2000; });
        EXPECT_EQ(f.at(own).duration, 2000);
        EXPECT_EQ(f.has(title), offset < 2000) << offset;
        EXPECT_EQ(f.owned.links.count(title), offset < 2000 ? 1u : 0u);
        f.expectSound();
    }
}

// The same change may also place a clip on one of the slaves' tracks: laying that track out must not tie the slaves
// to another video clip before the removal takes them.
TEST(EditRules, DeletingAVideoClipTakesItsSlavesAndClosesTheGap)
{
    for (const TrackType alsoAdded : { NoTrack, LinkedAudioTrack, TitleTrack }) {
        SCOPED_TRACE(alsoAdded);
        RulesFixture f;
        const Clip* first = f.place({ VideoTrack, 0, 3000 });
        const Clip* second = f.place({ VideoTrack, 3000, 4000 });
        const Clip* own = f.place({ VideoAudioTrack, 0, 3000 });
        const Clip* audio = f.place({ LinkedAudioTrack, 500, 1000 });
        const Clip* title = f.place({ TitleTrack, 100, 1000 });
        const Clip* laterTitle = f.place({ TitleTrack, 4000, 1000 });
        for (const Clip* slave : { own, audio, title })
            f.link(first, slave);
        f.link(second, laterTitle);
        Clip* added = f.make();
        f.edit([&](Object& v) {
            v.removeClip(first);
            if (alsoAdded != NoTrack)
                v.clips[added] = timingOf({ alsoAdded, 5000, 1000 }, 0);
        });
        EXPECT_FALSE(f.has(own));
        EXPECT_FALSE(f.has(audio));
        EXPECT_FALSE(f.has(title));
        EXPECT_EQ(f.at(second).timestamp, 0);
        EXPECT_EQ(f.at(laterTitle).timestamp, 1000) << "slaves follow their video clip";
        if (alsoAdded != NoTrack) {
            EXPECT_EQ(f.owned.links.at(added).master, second);
        }
        EXPECT_EQ(f.owned.links.size(), alsoAdded == NoTrack ? 1u : 2u);
        f.expectSound();
    }
}

TEST(EditRules, RemovingFollowersLeavesGapsAndDropsTheirLinks)
{
    RulesFixture f;
    const Clip* video = f.place({ VideoTrack, 0, 9000 });
    const Clip* a = f.place({ TitleTrack, 0, 1000 });
    const Clip* b = f.place({ TitleTrack, 2000, 1000 });
    const Clip* audio = f.place({ LinkedAudioTrack, 3000, 1000 });
    for (const Clip* slave : { a, b, audio })
        f.link(video, slave);
    f.edit([&](Object& v) {
        v.removeClip(a);
        v.removeClip(audio); // the requester leaves the link behind
    });
    EXPECT_EQ(f.at(b).timestamp, 2000);
    EXPECT_EQ(f.owned.links.count(a), 0u);
    EXPECT_EQ(f.owned.links.count(audio), 0u);
    f.expectSound();
}

TEST(EditRules, StillClipsGrowByHalfOfANewTransition)
{
    for (const bool durationAlsoSet : { false, true }) {
        RulesFixture f;
        const Clip* a = f.place({ VideoTrack, 0, 4000 }, true);
        const Clip* b = f.place({ VideoTrack, 4000, 4000 }, true);
        f.edit([&](Object& v) {
            v.clips.at(a).transitionDuration = 1000;
            if (durationAlsoSet)
                v.clips.at(a).duration = 3000;
        });
        EXPECT_EQ(f.at(a).duration, durationAlsoSet ? 3000 : 4500);
        EXPECT_EQ(f.at(b).duration, durationAlsoSet ? 4000 : 4500);
        EXPECT_EQ(f.at(a).transitionDuration, 1000);
        f.expectSound();
    }
}

TEST(EditRules, MovesOnTheVideoTrackAndMasterSelection)
{
    RulesFixture f;
    const Clip* a = f.place({ VideoTrack, 0, 1000 });
    const Clip* b = f.place({ VideoTrack, 1000, 2000 });
    const Clip* c = f.place({ VideoTrack, 3000, 500 });
    const Clip* audio = f.place({ LinkedAudioTrack, 100, 300 });
    f.link(a, audio);

    f.edit([&](Object& v) { v.clips.at(c).timestamp = 1000; }); // onto b's start: c goes first
    EXPECT_EQ(f.at(a).timestamp, 0);
    EXPECT_EQ(f.at(c).timestamp, 1000);
    EXPECT_EQ(f.at(b).timestamp, 1500);
    f.expectSound();

    f.edit([&](Object& v) { v.clips.at(audio).timestamp = 1700; });
    EXPECT_EQ(f.owned.links.at(audio).master, b);
    EXPECT_EQ(f.owned.links.at(audio).offset, 200);
    f.expectSound();

    f.edit([&](Object& v) { v.clips.at(audio).track = FreeAudioTrack; });
    EXPECT_EQ(f.owned.links.count(audio), 0u) << "free audio has no link";
    EXPECT_EQ(f.at(audio).timestamp, 1700);
    f.expectSound();
}

TEST(EditRules, InsertingIntoTheMiddleOfAVideoClipPlacesAfterIt)
{
    RulesFixture f;
    const Clip* k = f.place({ VideoTrack, 0, 4000 });
    const Clip* k1 = f.place({ VideoTrack, 4000, 1000 });
    Clip* dropped = f.make();
    f.edit([&](Object& v) { v.clips[dropped] = timingOf({ VideoTrack, 1500, 700 }, 0); });
    EXPECT_EQ(f.at(k).timestamp, 0);
    EXPECT_EQ(f.at(dropped).timestamp, 4000);
    EXPECT_EQ(f.at(k1).timestamp, 4700);
    f.expectSound();
}

TEST(EditRules, OwnAudioFollowsItsVideoClipAndInsertedTitlesGetLevels)
{
    RulesFixture f;
    const Clip* video = f.place({ VideoTrack, 0, 6000 }, false, 8000);
    const Clip* own = f.place({ VideoAudioTrack, 0, 6000 }, false, 8000);
    f.link(video, own);
    f.edit([&](Object& v) {
        v.clips.at(video).sourcePosition = 1000;
        v.clips.at(video).duration = 5000;
        v.clips.at(own).timestamp = 3333; // own audio cannot wander off
    });
    EXPECT_EQ(f.at(own).sourcePosition, 1000);
    EXPECT_EQ(f.at(own).duration, 5000);
    EXPECT_EQ(f.at(own).timestamp, 0);

    Clip* t1 = f.make(true);
    Clip* t2 = f.make(true);
    f.edit([&](Object& v) { v.clips[t1] = timingOf({ TitleTrack, 1000, 2000 }, 0); });
    f.edit([&](Object& v) { v.clips[t2] = timingOf({ TitleTrack, 1500, 500 }, 0); });
    EXPECT_EQ(f.at(t2).trackLevel, 0);
    EXPECT_EQ(f.at(t1).trackLevel, 1);
    f.expectSound();
}

TEST(Levels, UpdateLevelsClosesEmptyLevels)
{
    RulesFixture f;
    f.place({ VideoTrack, 0, 9000 });
    const Clip* low = f.place({ TitleTrack, 0, 100, 0, 0 });
    const Clip* high = f.place({ TitleTrack, 0, 100, 0, 2 });
    Util::updateLevels(&f.owned, low);
    EXPECT_EQ(f.at(low).trackLevel, 0);
    EXPECT_EQ(f.at(high).trackLevel, 1);
}

TEST(Levels, ClipsOfEqualStartMeetInPlacementOrderWhateverTheirAddresses)
{
    // Two titles of one start on one level, neither the active one: the shorter stays, whichever address it has.
    for (bool shortFirst : { true, false }) {
        RulesFixture f;
        f.place({ VideoTrack, 0, 9000 });
        Clip* low = f.make(true);
        Clip* high = f.make(true);
        if (std::less<Clip*>()(high, low))
            std::swap(low, high);
        Clip* shorter = shortFirst ? low : high;
        Clip* longer = shortFirst ? high : low;
        f.owned.clips[shorter] = timingOf({ TitleTrack, 100, 200 }, 0);
        f.owned.clips[longer] = timingOf({ TitleTrack, 100, 700 }, 0);
        const Clip* active = f.place({ TitleTrack, 5000, 100 }, true);
        Util::updateLevels(&f.owned, active);
        EXPECT_EQ(f.at(shorter).trackLevel, 0) << (shortFirst ? "shorter on the lower address" : "on the higher");
        EXPECT_EQ(f.at(longer).trackLevel, 1) << (shortFirst ? "shorter on the lower address" : "on the higher");
        EXPECT_EQ(f.at(active).trackLevel, 0);
    }
}

} // namespace
} // namespace TimelineTest
