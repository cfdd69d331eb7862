// Several clips entering, moving or leaving in one change: the outcome depends on the order in which the rules
// handle them (track by track, then by placement) and on the layout each of them leaves for the next.
#include "RulesFixture.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace TimelineTest {
namespace {

std::vector<Clip*> byAddress(std::vector<Clip*> clips)
{
    std::sort(clips.begin(), clips.end());
    return clips;
}

TEST(OneChange, VideoClipsInsertedTogetherKeepTheOrderOfTheirStarts)
{
    struct Case
    {
        const char* what;
        std::vector<Placement> existing;
        std::vector<Placement> inserted;
        std::vector<long long> existingStarts;
        std::vector<long long> insertedStarts;
    };
    // Equal durations where requests tie: which clip of a tie goes first follows addresses, and then the starts
    // are the same whichever it is.
    const std::vector<Case> cases = {
        { "three at 0 on an empty track", {},
            { { VideoTrack, 0, 1000 }, { VideoTrack, 0, 1000 }, { VideoTrack, 0, 1000 } }, {}, {} },
        { "one inside a clip, one past the end", { { VideoTrack, 0, 2000 }, { VideoTrack, 2000, 1000 } },
            { { VideoTrack, 1000, 300 }, { VideoTrack, 50000, 400 } }, { 0, 2300 }, { 2000, 3300 } },
        { "two inside one clip keep their order", { { VideoTrack, 0, 2000 }, { VideoTrack, 2000, 1000 } },
            { { VideoTrack, 1500, 300 }, { VideoTrack, 100, 400 } }, { 0, 2700 }, { 2400, 2000 } },
    };
    for (const Case& c : cases) {
        RulesFixture f;
        std::vector<Clip*> existing;
        for (const Placement& p : c.existing)
            existing.push_back(f.place(p));
        std::vector<Clip*> inserted;
        for (std::size_t i = 0; i < c.inserted.size(); ++i)
            inserted.push_back(f.make());
        f.edit([&](Object& v) {
            for (std::size_t i = 0; i < inserted.size(); ++i)
                v.clips[inserted[i]] = timingOf(c.inserted[i], 0);
        });
        for (std::size_t i = 0; i < existing.size(); ++i)
            EXPECT_EQ(f.at(existing[i]).timestamp, c.existingStarts[i]) << c.what << " existing " << i;
        if (c.insertedStarts.empty()) {
            const auto ordered = byAddress(inserted);
            for (std::size_t i = 0; i < ordered.size(); ++i)
                EXPECT_EQ(f.at(ordered[i]).timestamp, 1000 * static_cast<long long>(i)) << c.what << " inserted " << i;
        }
        for (std::size_t i = 0; i < c.insertedStarts.size(); ++i)
            EXPECT_EQ(f.at(inserted[i]).timestamp, c.insertedStarts[i]) << c.what << " inserted " << i;
        f.expectSound();
    }
}

TEST(OneChange, ANewNeighbourLimitsTheTransitionBeforeIt)
{
    RulesFixture f;
    const Clip* a = f.place({ VideoTrack, 0, 3000, 1000 });
    const Clip* b = f.place({ VideoTrack, 2000, 2000 });
    const Clip* own = f.place({ VideoAudioTrack, 2000, 2000 });
    f.link(b, own);
    Clip* x = f.make();
    Clip* y = f.make();
    f.edit([&](Object& v) {
        v.clips[x] = timingOf({ VideoTrack, 1999, 300 }, 0);
        v.clips[y] = timingOf({ VideoTrack, 99999, 5000 }, 0);
    });
    EXPECT_EQ(f.at(a).transitionDuration, 290);
    EXPECT_EQ(f.at(x).timestamp, 2710);
    EXPECT_EQ(f.at(b).timestamp, 3010);
    EXPECT_EQ(f.at(own).timestamp, 3010) << "own audio moves with its video clip";
    EXPECT_EQ(f.at(y).timestamp, 5010);
    f.expectSound();
}

TEST(OneChange, FollowersAreClampedToTheVideoEndTheSameChangeLeaves)
{
    RulesFixture f;
    const Clip* v = f.place({ VideoTrack, 0, 1000 });
    Clip* w = f.make();
    Clip* title = f.make(true);
    Clip* audio = f.make();
    f.edit([&](Object& e) {
        e.clips[w] = timingOf({ VideoTrack, 1000, 2000 }, 0);
        e.clips[title] = timingOf({ TitleTrack, 5000, 500 }, 0);
        e.clips[audio] = timingOf({ LinkedAudioTrack, 600, 300 }, 0);
    });
    EXPECT_EQ(f.at(title).timestamp, 2990) << "clamped against the end after the new video clip";
    EXPECT_EQ(f.owned.links.at(title).master, w);
    EXPECT_EQ(f.owned.links.at(title).offset, 1990);
    EXPECT_EQ(f.owned.links.at(audio).master, v);
    EXPECT_EQ(f.owned.links.at(audio).offset, 600);

    // Shortening the last video clip pulls the end in: a title inserted in the same change is clamped to the new
    // end.
    Clip* late = f.make(true);
    f.edit([&](Object& e) {
        e.clips.at(w).duration = 500;
        e.clips[late] = timingOf({ TitleTrack, 4000, 100 }, 0);
    });
    EXPECT_EQ(f.at(late).timestamp, 1490);
    EXPECT_EQ(f.owned.links.at(late).master, w);
    EXPECT_FALSE(f.has(title)) << "its offset no longer falls inside the trimmed clip";
    f.expectSound();
}

TEST(OneChange, OverlappingTitlesInsertedTogetherGetLevelsByPlacementWhateverTheirAddresses)
{
    struct Case
    {
        const char* what;
        std::vector<Placement> titles;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        { "the later start goes up", { { TitleTrack, 100, 500 }, { TitleTrack, 300, 500 } }, { 0, 1 } },
        { "of equal starts the longer goes up", { { TitleTrack, 200, 900 }, { TitleTrack, 200, 400 } }, { 1, 0 } },
        { "three over one another", { { TitleTrack, 0, 1000 }, { TitleTrack, 500, 1000 }, { TitleTrack, 600, 300 } },
            { 0, 2, 1 } },
        { "asked levels are kept where nothing overlaps",
            { { TitleTrack, 0, 1000, 0, 1 }, { TitleTrack, 500, 1000, 0, 0 }, { TitleTrack, 3000, 500, 0, 1 } },
            { 1, 0, 1 } },
    };
    for (const Case& c : cases) {
        // Every way of handing out the addresses: the first title on the lowest address, on the highest, ...
        std::vector<std::size_t> slot(c.titles.size());
        std::iota(slot.begin(), slot.end(), 0);
        do {
            RulesFixture f;
            f.place({ VideoTrack, 0, 9000 });
            std::vector<Clip*> made;
            for (std::size_t i = 0; i < c.titles.size(); ++i)
                made.push_back(f.make(true));
            const std::vector<Clip*> ordered = byAddress(made);
            f.edit([&](Object& v) {
                for (std::size_t i = 0; i < c.titles.size(); ++i)
                    v.clips[ordered[slot[i]]] = timingOf(c.titles[i], 0);
            });
            for (std::size_t i = 0; i < c.titles.size(); ++i)
                EXPECT_EQ(f.at(ordered[slot[i]]).trackLevel, c.levels[i])
                    << c.what << ", title " << i << " on address rank " << slot[i];
            f.expectSound();
        } while (std::next_permutation(slot.begin(), slot.end()));
    }
}

TEST(OneChange, MovingSeveralVideoClipsAndASlaveOfAnEarlierOne)
{
    RulesFixture f;
    const Clip* a = f.place({ VideoTrack, 0, 1000 });
    const Clip* b = f.place({ VideoTrack, 1000, 1000 });
    const Clip* c = f.place({ VideoTrack, 2000, 1000 });
    const Clip* d = f.place({ VideoTrack, 3000, 1000 });
    const Clip* title = f.place({ TitleTrack, 200, 300 }, true);
    f.link(a, title);
    f.edit([&](Object& v) {
        v.clips.at(d).timestamp = 1000; // before b
        v.clips.at(b).timestamp = 3500; // past the end
        v.clips.at(title).timestamp = 2500; // the video layout puts it back with its master first
    });
    EXPECT_EQ(f.at(a).timestamp, 0);
    EXPECT_EQ(f.at(d).timestamp, 1000);
    EXPECT_EQ(f.at(c).timestamp, 2000);
    EXPECT_EQ(f.at(b).timestamp, 3000);
    EXPECT_EQ(f.at(title).timestamp, 200);
    EXPECT_EQ(f.owned.links.at(title).master, a);
    f.expectSound();
}

// A trim of the second clip's right edge on a long packed line with own audio, titles and linked audio, its undo (every
// clip written back as it was) and its redo (every clip written as the trim left it): each lands exactly where it was.
// The requester shifts the later clips itself, as the timeline does, or leaves them for the rules to pack.
TEST(OneChange, ATrimNearTheStartOfALongLineUndoneAndRedone)
{
    for (const bool shifted : { true, false }) {
        SCOPED_TRACE(shifted ? "later clips shifted by the requester" : "later clips left in place");
        RulesFixture f;
        std::vector<const Clip*> videos;
        std::vector<std::pair<const Clip*, const Clip*>> slaves; // with their masters
        for (int i = 0; i < 400; ++i) {
            const long long start = i * 1000LL;
            const Clip* video = f.place({ VideoTrack, start, 1000 }, false, 5000);
            videos.push_back(video);
            slaves.emplace_back(f.place({ VideoAudioTrack, start, 1000 }, false, 5000), video);
            if (i % 3 == 0)
                slaves.emplace_back(f.place({ TitleTrack, start + 200, 500 }, true), video);
            if (i % 5 == 1)
                slaves.emplace_back(f.place({ LinkedAudioTrack, start + 600, 300 }), video);
        }
        for (const auto& [slave, master] : slaves)
            f.link(master, slave);
        f.expectSound();
        const Object before = f.owned;

        f.edit([&](Object& v) {
            v.clips.at(videos[1]).duration = 500;
            if (!shifted)
                return;
            for (const auto& [slave, master] : slaves) {
                if (master == videos[1] && v.clips.at(slave).track == VideoAudioTrack)
                    v.clips.at(slave).duration = 500;
            }
            for (auto& [clip, timing] : v.clips) {
                if (timing.timestamp >= 2000)
                    timing.timestamp -= 500;
            }
        });
        f.expectSound();
        for (std::size_t i = 0; i < videos.size(); ++i)
            EXPECT_EQ(f.at(videos[i]).timestamp, i < 2 ? 1000LL * i : 1000LL * i - 500) << i;
        for (const auto& [slave, master] : slaves) {
            const long long offset = before.clips.at(slave).timestamp - before.clips.at(master).timestamp;
            if (master == videos[1] && offset >= 500) {
                EXPECT_FALSE(f.has(slave)) << "what the trimmed clip no longer covers goes";
                continue;
            }
            EXPECT_EQ(f.at(slave).timestamp - f.at(master).timestamp, offset);
            EXPECT_EQ(f.owned.links.at(slave).master, master);
        }
        const Object trimmed = f.owned;

        // As the project's history gives them: the clips and links of each state.
        f.edit([&](Object& v) {
            v.clips = before.clips;
            v.links = before.links;
        });
        EXPECT_EQ(f.owned.clips, before.clips);
        EXPECT_EQ(f.owned.links, before.links);
        f.edit([&](Object& v) {
            v.clips = trimmed.clips;
            v.links = trimmed.links;
        });
        EXPECT_EQ(f.owned.clips, trimmed.clips);
        EXPECT_EQ(f.owned.links, trimmed.links);
    }
}

TEST(OneChange, AClipTiedBeforeTheFirstVideoClipStaysAtZeroWhenAnEarlierClipGoes)
{
    RulesFixture f;
    const Clip* first = f.place({ VideoTrack, 0, 2000 });
    const Clip* second = f.place({ VideoTrack, 2000, 3000 });
    const Clip* sound = f.place({ FreeAudioTrack, 1500, 500 });
    // The removal closes the gap after the sound became a title tied to the second clip, 500 ms before its start.
    f.edit([&](Object& v) {
        v.removeClip(first);
        v.clips.at(sound).track = TitleTrack;
    });
    EXPECT_EQ(f.at(second).timestamp, 0);
    EXPECT_EQ(f.at(sound).track, TitleTrack);
    EXPECT_EQ(f.at(sound).timestamp, 0);
    f.expectSound();
}

// A seeded walk of changes such as the timeline view sends, several edits per change; every state must be sound.
class Walk
{
public:
    explicit Walk(unsigned seed)
        : random(seed)
    { }

    void step()
    {
        const int edits = pick(1, 3);
        std::vector<std::function<void(Object&)>> parts;
        for (int i = 0; i < edits; ++i)
            parts.push_back(edit());
        f.edit([&](Object& v) {
            for (auto& part : parts)
                part(v);
        });
    }

    RulesFixture f;

private:
    long long pick(long long from, long long to) { return std::uniform_int_distribution<long long>(from, to)(random); }

    // Clips of the timeline before this change that the change still holds: the user edits what is there.
    std::vector<const Clip*> on(const Object& v, std::initializer_list<TrackType> tracks) const
    {
        std::vector<const Clip*> result;
        for (const auto& [clip, t] : f.owned.clips) {
            if (v.clips.count(clip) && std::find(tracks.begin(), tracks.end(), v.clips.at(clip).track) != tracks.end())
                result.push_back(clip);
        }
        return result;
    }
    const Clip* any(const std::vector<const Clip*>& clips)
    {
        return clips.empty() ? nullptr
                             : clips[static_cast<std::size_t>(pick(0, static_cast<long long>(clips.size()) - 1))];
    }
    long long end(const Object& v) const { return v.trackDuration(v.trackTiming(VideoTrack)); }

    std::function<void(Object&)> edit()
    {
        switch (pick(0, 7)) {
        case 0:
        case 1: // a video clip, often with its own audio
            return [this](Object& v) {
                const long long source = pick(10, 6000);
                const bool still = pick(0, 4) == 0;
                Clip* video = f.make(still, source);
                ClipTiming t
                    = timingOf({ VideoTrack, pick(0, end(v) + 500), source, pick(0, 3) ? 0 : pick(0, 2000) }, source);
                v.clips[video] = t;
                if (!still && pick(0, 1)) {
                    Clip* own = f.make(false, source);
                    t.track = VideoAudioTrack;
                    v.clips[own] = t;
                    v.addLink(video, own, 0);
                }
            };
        case 2: // a title or linked audio over a video clip
            return [this](Object& v) {
                const Clip* master = any(on(v, { VideoTrack }));
                const bool title = pick(0, 1);
                Clip* clip = f.make(title, 3000);
                const long long start
                    = master ? v.clips.at(master).timestamp + pick(0, v.clips.at(master).duration - 1) : pick(0, 2000);
                v.clips[clip] = timingOf(
                    { title ? TitleTrack : LinkedAudioTrack, start, pick(10, 3000), 0, static_cast<int>(pick(0, 2)) },
                    3000);
                if (master)
                    v.addLink(master, clip, start - v.clips.at(master).timestamp);
            };
        case 3: // a move
            return [this](Object& v) {
                if (const Clip* clip = any(on(v, { VideoTrack, LinkedAudioTrack, TitleTrack, FreeAudioTrack })))
                    v.clips.at(clip).timestamp = pick(-100, end(v) + 1000);
            };
        case 4: // a trim
            return [this](Object& v) {
                if (const Clip* clip = any(on(v, { VideoTrack, LinkedAudioTrack, TitleTrack }))) {
                    ClipTiming& t = v.clips.at(clip);
                    t.sourcePosition = pick(0, t.sourceDuration);
                    t.duration = pick(clip->unlimitedDuration ? Clip::MIN_DURATION : 1, t.sourceDuration + 100);
                }
            };
        case 5: // a transition
            return [this](Object& v) {
                if (const Clip* clip = any(on(v, { VideoTrack })))
                    v.clips.at(clip).transitionDuration = pick(0, 3000);
            };
        case 6: // a removal; a video clip goes with the clips linked to it
            return [this](Object& v) {
                const Clip* clip = any(on(v, { VideoTrack, LinkedAudioTrack, TitleTrack, FreeAudioTrack }));
                if (!clip)
                    return;
                for (const auto& [slave, link] : f.owned.links) {
                    if (link.master == clip)
                        v.removeClip(slave);
                }
                v.removeClip(clip);
            };
        default: // free audio, or a follower moved between tracks
            return [this](Object& v) {
                if (pick(0, 1)) {
                    Clip* clip = f.make(false, 4000);
                    v.clips[clip] = timingOf({ FreeAudioTrack, pick(-500, end(v) + 2000), 4000 }, 4000);
                } else if (const Clip* clip = any(on(v, { LinkedAudioTrack, TitleTrack, FreeAudioTrack }))) {
                    v.clips.at(clip).track = static_cast<TrackType>(pick(LinkedAudioTrack, FreeAudioTrack));
                }
            };
        }
    }

    std::mt19937 random;
};

TEST(OneChange, SeededWalksOfCombinedEditsStaySound)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Walk walk(seed);
        for (int step = 0; step < 60; ++step) {
            walk.step();
            const auto problems = Audit::check(walk.f.owned);
            ASSERT_TRUE(problems.empty()) << "seed " << seed << " step " << step << ": " << problems.front();
        }
    }
}

} // namespace
} // namespace TimelineTest
