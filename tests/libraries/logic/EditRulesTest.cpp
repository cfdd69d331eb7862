#include "RulesFixture.h"

#include "logic/Timeline/Levels.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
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

// Every clip of the fixture in the order it was made (a, b, c, ...): its track, start+duration, source position,
// transition and level, then the video clip it follows and the offset; "-" for a clip not on the timeline.
std::string describe(const RulesFixture& f)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < f.clips.size(); ++i) {
        const Clip* clip = f.clips[i].get();
        out << (i ? " " : "") << static_cast<char>('a' + i) << ':';
        if (!f.has(clip)) {
            out << '-';
            continue;
        }
        const ClipTiming& t = f.at(clip);
        out << t.track << ' ' << t.timestamp << '+' << t.duration << '/' << t.sourcePosition << '/'
            << t.transitionDuration << '/' << t.trackLevel;
        if (const auto link = f.owned.links.find(clip); link != f.owned.links.end()) {
            const auto master = std::find_if(
                f.clips.begin(), f.clips.end(), [&link](const auto& c) { return c.get() == link->second.master; });
            out << '>' << static_cast<char>('a' + (master - f.clips.begin())) << link->second.offset;
        }
    }
    return out.str();
}

// Four video clips of one second packed from 0, each with its own audio: a, c, e, g the video, b, d, f, h their sound;
// the sources are three seconds long, the windows start one second in.
void packedLine(RulesFixture& f)
{
    for (int i = 0; i < 4; ++i) {
        const Clip* video = f.place({ VideoTrack, 1000LL * i, 1000 }, false, 3000);
        const Clip* own = f.place({ VideoAudioTrack, 1000LL * i, 1000 }, false, 3000);
        f.owned.clips.at(video).sourcePosition = f.owned.clips.at(own).sourcePosition = 1000;
        f.link(video, own);
    }
}

// A packed line with followers: i and j linked audio at 200 and 500 (j on the second level, reaching into the next
// clip), k and l titles on two levels, m free audio; n (a still) and o made but not placed.
void lineWithFollowers(RulesFixture& f)
{
    packedLine(f);
    const Clip* a = f.clips[0].get();
    const Clip* c = f.clips[2].get();
    f.link(a, f.place({ LinkedAudioTrack, 200, 500 }, false, 4000));
    f.link(a, f.place({ LinkedAudioTrack, 500, 1200 }, false, 4000));
    f.owned.clips.at(f.clips[9].get()).trackLevel = 1;
    f.link(c, f.place({ TitleTrack, 1100, 600 }, true));
    f.link(c, f.place({ TitleTrack, 1300, 900, 0, 1 }, true));
    f.place({ FreeAudioTrack, 2500, 3000 }, false, 9000);
    f.make(true);
    f.make(false, 5000);
}

// What the rules make of a wide range of edits, each written down as they settle it: the cheaper ways the rules find
// for large changes must give the timeline the clip-by-clip rules gave.
TEST(EditRules, EditsSettleAsTheyAlwaysDid)
{
    using Clips = std::vector<Clip*>;
    struct Case
    {
        const char* what;
        std::function<void(RulesFixture&)> setup;
        std::function<void(Object&, const Clips&)> change;
        const char* expected;
    };
    const auto shiftFrom = [](Object& v, const Clips& c, std::size_t first, long long by) {
        for (std::size_t i = first; i < 8; ++i)
            v.clips.at(c[i]).timestamp += by;
    };
    const std::vector<Case> cases = {
        { "right edge trimmed, later clips left where they stood", packedLine,
            [](Object& v, const Clips& c) { v.clips.at(c[0]).duration = 500; },
            "a:1 0+500/1000/0/0 b:2 0+500/1000/0/0>a0 c:1 500+1000/1000/0/0 "
            "d:2 500+1000/1000/0/0>c0 e:1 1500+1000/1000/0/0 f:2 1500+1000/1000/0/0>e0 "
            "g:1 2500+1000/1000/0/0 h:2 2500+1000/1000/0/0>g0" },
        { "right edge trimmed, later clips shifted by the requester", packedLine,
            [&](Object& v, const Clips& c) {
                v.clips.at(c[0]).duration = 500;
                v.clips.at(c[1]).duration = 500;
                shiftFrom(v, c, 2, -500);
            },
            "a:1 0+500/1000/0/0 b:2 0+500/1000/0/0>a0 c:1 500+1000/1000/0/0 "
            "d:2 500+1000/1000/0/0>c0 e:1 1500+1000/1000/0/0 f:2 1500+1000/1000/0/0>e0 "
            "g:1 2500+1000/1000/0/0 h:2 2500+1000/1000/0/0>g0" },
        { "left edge trimmed", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[2]).sourcePosition = 1600;
                v.clips.at(c[2]).duration = 400;
                v.clips.at(c[2]).timestamp = 1600;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+400/1600/0/0 "
            "d:2 1000+400/1600/0/0>c0 e:1 1400+1000/1000/0/0 f:2 1400+1000/1000/0/0>e0 "
            "g:1 2400+1000/1000/0/0 h:2 2400+1000/1000/0/0>g0" },
        { "edges pulled past the source", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[2]).sourcePosition = -300;
                v.clips.at(c[2]).duration = 5000;
                v.clips.at(c[4]).duration = 2;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+3000/0/0/0 "
            "d:2 1000+3000/0/0/0>c0 e:1 4000+10/1000/0/0 f:2 4000+10/1000/0/0>e0 "
            "g:1 4010+1000/1000/0/0 h:2 4010+1000/1000/0/0>g0" },
        { "clip dragged past the next two", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[2]).timestamp = 3600;
                v.clips.at(c[3]).timestamp = 3600;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 3000+1000/1000/0/0 "
            "d:2 3000+1000/1000/0/0>c0 e:1 1000+1000/1000/0/0 f:2 1000+1000/1000/0/0>e0 "
            "g:1 2000+1000/1000/0/0 h:2 2000+1000/1000/0/0>g0" },
        { "clip dragged past the next two, the track repacked by the requester", packedLine,
            [&](Object& v, const Clips& c) {
                shiftFrom(v, c, 4, -1000);
                v.clips.at(c[2]).timestamp = 3000;
                v.clips.at(c[3]).timestamp = 3000;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 3000+1000/1000/0/0 "
            "d:2 3000+1000/1000/0/0>c0 e:1 1000+1000/1000/0/0 f:2 1000+1000/1000/0/0>e0 "
            "g:1 2000+1000/1000/0/0 h:2 2000+1000/1000/0/0>g0" },
        { "clip dragged onto the start of another goes before it", packedLine,
            [](Object& v, const Clips& c) { v.clips.at(c[6]).timestamp = 1000; },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 2000+1000/1000/0/0 "
            "d:2 2000+1000/1000/0/0>c0 e:1 3000+1000/1000/0/0 f:2 3000+1000/1000/0/0>e0 "
            "g:1 1000+1000/1000/0/0 h:2 1000+1000/1000/0/0>g0" },
        { "two clips dragged to one start: the shorter goes first", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[4]).timestamp = 500;
                v.clips.at(c[6]).timestamp = 500;
                v.clips.at(c[6]).duration = 700;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 2700+1000/1000/0/0 "
            "d:2 2700+1000/1000/0/0>c0 e:1 1700+1000/1000/0/0 f:2 1700+1000/1000/0/0>e0 "
            "g:1 1000+700/1000/0/0 h:2 1000+700/1000/0/0>g0" },
        { "own audio dragged alone goes back to its video clip", packedLine,
            [](Object& v, const Clips& c) { v.clips.at(c[3]).timestamp = 2500; },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0" },
        { "own audio trimmed alone takes its video clip's times again", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[5]).duration = 300;
                v.clips.at(c[5]).sourcePosition = 1200;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0" },
        { "transitions added, one beyond what the clips allow", packedLine,
            [](Object& v, const Clips& c) {
                v.clips.at(c[0]).transitionDuration = 400;
                v.clips.at(c[2]).transitionDuration = 5000;
            },
            "a:1 0+1000/1000/400/0 b:2 0+1000/1000/400/0>a0 c:1 600+1000/1000/590/0 "
            "d:2 600+1000/1000/590/0>c0 e:1 1010+1000/1000/0/0 f:2 1010+1000/1000/0/0>e0 "
            "g:1 2010+1000/1000/0/0 h:2 2010+1000/1000/0/0>g0" },
        { "transitions on stills grow them",
            [](RulesFixture& f) {
                for (int i = 0; i < 3; ++i)
                    f.place({ VideoTrack, 2000LL * i, 2000 }, true);
                f.link(f.clips[1].get(), f.place({ TitleTrack, 2500, 1000 }, true));
            },
            [](Object& v, const Clips& c) {
                v.clips.at(c[0]).transitionDuration = 600;
                v.clips.at(c[1]).transitionDuration = 900;
            },
            "a:1 0+2300/0/600/0 b:1 1700+2300/0/900/0 c:1 3100+2000/0/0/0 "
            "d:4 2200+1000/0/0/0>b500" },
        { "master trimmed under its followers", lineWithFollowers,
            [](Object& v, const Clips& c) { v.clips.at(c[0]).duration = 400; },
            "a:1 0+400/1000/0/0 b:2 0+400/1000/0/0>a0 c:1 400+1000/1000/0/0 "
            "d:2 400+1000/1000/0/0>c0 e:1 1400+1000/1000/0/0 f:2 1400+1000/1000/0/0>e0 "
            "g:1 2400+1000/1000/0/0 h:2 2400+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 j:- "
            "k:4 500+600/0/0/0>c100 l:4 700+900/0/0/1>c300 m:5 2500+3000/0/0/0 n:- o:-" },
        { "master trimmed under its followers, everything after shifted by the requester", lineWithFollowers,
            [&](Object& v, const Clips& c) {
                v.clips.at(c[0]).duration = 900;
                v.clips.at(c[1]).duration = 900;
                shiftFrom(v, c, 2, -100);
                for (std::size_t i = 10; i < 13; ++i)
                    v.clips.at(c[i]).timestamp -= 100;
            },
            "a:1 0+900/1000/0/0 b:2 0+900/1000/0/0>a0 c:1 900+1000/1000/0/0 "
            "d:2 900+1000/1000/0/0>c0 e:1 1900+1000/1000/0/0 f:2 1900+1000/1000/0/0>e0 "
            "g:1 2900+1000/1000/0/0 h:2 2900+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 "
            "j:3 500+1200/0/0/1>a500 k:4 1000+600/0/0/0>c100 l:4 1200+900/0/0/1>c300 "
            "m:5 2400+3000/0/0/0 n:- o:-" },
        { "followers dragged across video clips and out of the track", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips.at(c[8]).timestamp = 2300;
                v.clips.at(c[9]).timestamp = -700;
                v.clips.at(c[10]).timestamp = 9000;
                v.clips.at(c[11]).timestamp = 1150;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0 i:3 2300+500/0/0/0>e300 "
            "j:3 0+1200/0/0/1>a0 k:4 3990+600/0/0/0>g990 l:4 1150+900/0/0/1>c150 "
            "m:5 2500+3000/0/0/0 n:- o:-" },
        { "tracks changed", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips.at(c[8]).track = FreeAudioTrack;
                v.clips.at(c[12]).track = LinkedAudioTrack;
                v.clips.at(c[10]).track = LinkedAudioTrack;
                v.clips.at(c[10]).timestamp = 2100;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0 i:5 200+500/0/0/0 "
            "j:3 500+1200/0/0/1>a500 k:3 2100+600/0/0/0>e100 l:4 1300+900/0/0/1>c300 "
            "m:3 2500+3000/0/0/1>e500 n:- o:-" },
        { "video clip moved to the titles, its own audio dropped by the requester", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips.at(c[2]).track = TitleTrack;
                v.removeClip(c[3]);
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:4 1000+1000/1000/0/0>e0 d:- "
            "e:1 1000+1000/1000/0/0 f:2 1000+1000/1000/0/0>e0 g:1 2000+1000/1000/0/0 "
            "h:2 2000+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 j:3 500+1200/0/0/1>a500 "
            "k:4 1100+600/0/0/1>e100 l:4 1300+900/0/0/2>e300 m:5 2500+3000/0/0/0 n:- o:-" },
        { "video clip moved to the titles: the next clip's title comes to overlap it",
            [](RulesFixture& f) {
                for (int i = 0; i < 3; ++i)
                    f.place({ VideoTrack, 1000LL * i, 1000 });
                f.link(f.clips[0].get(), f.place({ TitleTrack, 100, 800 }, true));
                f.link(f.clips[2].get(), f.place({ TitleTrack, 2000, 500 }, true));
            },
            [](Object& v, const Clips& c) {
                v.clips.at(c[3]).duration = 850;
                v.clips.at(c[1]).track = TitleTrack;
            },
            "a:1 0+1000/0/0/0 b:4 1000+1000/0/0/0>c0 c:1 1000+1000/0/0/0 d:4 100+850/0/0/0>a100 "
            "e:4 1000+500/0/0/1>c0" },
        { "video clip removed with its followers", lineWithFollowers,
            [](Object& v, const Clips& c) { v.removeClip(c[2]); },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:- d:- e:1 1000+1000/1000/0/0 "
            "f:2 1000+1000/1000/0/0>e0 g:1 2000+1000/1000/0/0 h:2 2000+1000/1000/0/0>g0 "
            "i:3 200+500/0/0/0>a200 j:3 500+1200/0/0/1>a500 k:- l:- m:5 2500+3000/0/0/0 n:- o:-" },
        { "last video clips removed, free audio moved beyond the new end onto the titles", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.removeClip(c[4]);
                v.removeClip(c[6]);
                v.removeClip(c[7]);
                v.clips.at(c[12]).track = TitleTrack;
                v.clips.at(c[12]).timestamp = 3500;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:- f:- g:- h:- i:3 200+500/0/0/0>a200 "
            "j:3 500+1200/0/0/1>a500 k:4 1100+600/0/0/0>c100 l:4 1300+900/0/0/1>c300 "
            "m:4 1990+3000/0/0/0>c990 n:- o:-" },
        { "followers removed, one link left behind", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.removeClip(c[9]);
                v.removeClip(c[12]);
                v.removeClip(c[3]);
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 d:- "
            "e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 g:1 3000+1000/1000/0/0 "
            "h:2 3000+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 j:- k:4 1100+600/0/0/0>c100 "
            "l:4 1300+900/0/0/1>c300 m:- n:- o:-" },
        { "overlapping titles and linked audio inserted", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips[c[13]] = timingOf({ TitleTrack, 1200, 500 }, 0);
                v.clips[c[14]] = timingOf({ LinkedAudioTrack, 300, 4000 }, 5000);
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0 i:3 200+500/0/0/1>a200 "
            "j:3 500+1200/0/0/2>a500 k:4 1100+600/0/0/1>c100 l:4 1300+900/0/0/2>c300 "
            "m:5 2500+3000/0/0/0 n:4 1200+500/0/0/0>c200 o:3 300+4000/0/0/0>a300" },
        { "free audio inserted over free audio", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips[c[14]] = timingOf({ FreeAudioTrack, -400, 3000 }, 5000);
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2000+1000/1000/0/0 f:2 2000+1000/1000/0/0>e0 "
            "g:1 3000+1000/1000/0/0 h:2 3000+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 "
            "j:3 500+1200/0/0/1>a500 k:4 1100+600/0/0/0>c100 l:4 1300+900/0/0/1>c300 "
            "m:5 2500+3000/0/0/0 n:- o:5 0+3000/0/0/0" },
        { "video clip inserted into the middle of another, with a title moved in the same change", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips[c[14]] = timingOf({ VideoTrack, 1500, 800, 300 }, 5000);
                v.clips.at(c[11]).timestamp = 2900;
            },
            "a:1 0+1000/1000/0/0 b:2 0+1000/1000/0/0>a0 c:1 1000+1000/1000/0/0 "
            "d:2 1000+1000/1000/0/0>c0 e:1 2500+1000/1000/0/0 f:2 2500+1000/1000/0/0>e0 "
            "g:1 3500+1000/1000/0/0 h:2 3500+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 "
            "j:3 500+1200/0/0/1>a500 k:4 1100+600/0/0/0>c100 l:4 3400+900/0/0/1>e900 "
            "m:5 2500+3000/0/0/0 n:- o:1 2000+800/0/300/0" },
        { "still inserted at the start while the first clip is trimmed", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips[c[13]] = timingOf({ VideoTrack, 0, 1500, 200 }, 0);
                v.clips.at(c[0]).duration = 600;
            },
            "a:1 0+600/1000/0/0 b:2 0+600/1000/0/0>a0 c:1 1900+1000/1000/0/0 "
            "d:2 1900+1000/1000/0/0>c0 e:1 2900+1000/1000/0/0 f:2 2900+1000/1000/0/0>e0 "
            "g:1 3900+1000/1000/0/0 h:2 3900+1000/1000/0/0>g0 i:3 200+500/0/0/0>a200 "
            "j:3 500+1200/0/0/1>a500 k:4 2000+600/0/0/0>c100 l:4 2200+900/0/0/1>c300 "
            "m:5 2500+3000/0/0/0 n:1 600+1500/0/200/0 o:-" },
        { "first clip of an empty timeline and a title with it",
            [](RulesFixture& f) {
                f.make(false, 2000);
                f.make(true);
                f.make(false, 2000);
            },
            [](Object& v, const Clips& c) {
                v.clips[c[0]] = timingOf({ VideoTrack, 500, 1500 }, 2000);
                v.clips[c[1]] = timingOf({ TitleTrack, 3000, 800 }, 0);
                v.clips[c[2]] = timingOf({ VideoAudioTrack, 500, 1500 }, 2000);
                v.addLink(c[0], c[2], 0);
            },
            "a:1 0+1500/0/0/0 b:4 1490+800/0/0/0>a1490 c:2 0+1500/0/0/0>a0" },
        { "many edits at once", lineWithFollowers,
            [](Object& v, const Clips& c) {
                v.clips.at(c[0]).transitionDuration = 300;
                v.clips.at(c[4]).timestamp = 100;
                v.clips.at(c[6]).duration = 1800;
                v.removeClip(c[2]);
                v.clips.at(c[8]).timestamp = 2600;
                v.clips.at(c[12]).timestamp = 800;
                v.clips[c[13]] = timingOf({ TitleTrack, 900, 400 }, 0);
            },
            "a:1 0+1000/1000/300/0 b:2 0+1000/1000/300/0>a0 c:- d:- e:1 700+1000/1000/0/0 "
            "f:2 700+1000/1000/0/0>e0 g:1 1700+1800/1000/0/0 h:2 1700+1800/1000/0/0>g0 "
            "i:3 200+500/0/0/0>a200 j:3 500+1200/0/0/1>a500 k:- l:- m:5 800+3000/0/0/0 "
            "n:4 900+400/0/0/0>e200 o:-" },
    };
    for (const Case& c : cases) {
        RulesFixture f;
        c.setup(f);
        Clips clips;
        for (const auto& clip : f.clips)
            clips.push_back(clip.get());
        f.edit([&](Object& v) { c.change(v, clips); });
        EXPECT_EQ(describe(f), c.expected) << c.what;
        f.expectSound();
    }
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
