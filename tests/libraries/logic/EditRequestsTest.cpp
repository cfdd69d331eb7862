#include "ControllerFixture.h"

#include "Transition/Object.h"

namespace TimelineTest {
namespace {

using EditRequestsTest = ControllerFixture;

const Clip* onlyNewClip(const Object& timeline, const std::set<const Clip*>& before)
{
    for (const auto& entry : timeline.clips) {
        if (!before.count(entry.first))
            return entry.first;
    }
    return nullptr;
}

std::set<const Clip*> clipSet(const Object& timeline)
{
    std::set<const Clip*> clips;
    for (const auto& entry : timeline.clips)
        clips.insert(entry.first);
    return clips;
}

TEST_F(EditRequestsTest, TitlesStartTheVideoTrackOrFollowTheClipUnderThem)
{
    editor.send(TitleAddRequest(timeline, new Overlay::Preset(), 3000, Clip::DEFAULT_OVERLAY_CLIP_DURATION));
    ASSERT_EQ(timeline->clips.size(), 1u);
    const Clip* first = timeline->clips.begin()->first;
    EXPECT_EQ(at(first).track, VideoTrack) << "on an empty project a title becomes the first video clip";
    EXPECT_EQ(at(first).timestamp, 0);
    EXPECT_EQ(at(first).duration, 10000);
    expectSound();

    const auto before = clipSet(*timeline);
    editor.send(TitleAddRequest(timeline, new Overlay::Preset(), 3000, 10000, TitleTrack));
    const Clip* title = onlyNewClip(*timeline, before);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(at(title).track, TitleTrack);
    EXPECT_EQ(at(title).timestamp, 3000);
    EXPECT_EQ(at(title).duration, 10000);
    EXPECT_TRUE(title->unlimitedDuration);
    EXPECT_TRUE(title->name && title->name->isEmpty());
    EXPECT_EQ(timeline->links.at(title).master, first);
    expectSound();

    editor.send(TitleAddRequest(timeline, nullptr, 0, 1000));
    EXPECT_EQ(timeline->clips.size(), 2u) << "no preset, no title";
}

TEST_F(EditRequestsTest, TransitionDurationsFitTheirNeighbours)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<Placement, bool>> video; // placement, still picture
        int target;
        long long requested;
        long long expected;
    };
    const std::vector<Case> cases = {
        { "room after an incoming transition",
            { { { VideoTrack, 0, 4000, 1000 }, false }, { { VideoTrack, 1, 3000 }, false },
                { { VideoTrack, 2, 5000 }, false } },
            1, 2000, 1000 },
        { "still followed by still", { { { VideoTrack, 0, 4000 }, true }, { { VideoTrack, 1, 4000 }, true } }, 0, 2000,
            2000 },
        { "last clip alone", { { { VideoTrack, 0, 1500 }, false } }, 0, 2000, 750 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Clip*> clips;
        editor.edit(timeline, [&](Object& e) {
            e.clips.clear();
            e.links.clear();
            for (const auto& [p, still] : c.video)
                clips.push_back(clipIn(e, p, still));
        });
        editor.send(TransitionAddRequest(timeline, clips[c.target], new Transition::Object(), c.requested));
        EXPECT_EQ(at(clips[c.target]).transitionDuration, c.expected);
        EXPECT_NE(clips[c.target]->transition, nullptr);
        expectSound();
    }
}

TEST_F(EditRequestsTest, ReplacingATransitionKeepsItsDurationAndRefusalsDeleteThePayload)
{
    Clip* clip = nullptr;
    Clip* audio = nullptr;
    Clip* title = nullptr;
    editor.edit(timeline, [&](Object& e) {
        clip = clipIn(e, { VideoTrack, 0, 5000 });
        clipIn(e, { VideoTrack, 1, 5000 });
        audio = clipIn(e, { LinkedAudioTrack, 100, 1000 });
        title = clipIn(e, { TitleTrack, 100, 1000 });
    });
    editor.send(TransitionAddRequest(timeline, clip, new Transition::Object(), 800));
    ASSERT_EQ(at(clip).transitionDuration, 800);
    const Transition::Object* replaced = clip->transition;
    editor.send(TransitionAddRequest(timeline, clip, new Transition::Object(), 2000));
    EXPECT_EQ(at(clip).transitionDuration, 800);
    EXPECT_NE(clip->transition, replaced); // the old one was deleted (LeakSanitizer and ASan watch)
    const auto before = placements(*timeline);
    editor.send(TransitionAddRequest(timeline, audio, new Transition::Object(), 2000));
    editor.send(TransitionAddRequest(timeline, title, new Transition::Object(), 2000));
    Clip stranger;
    editor.send(TransitionAddRequest(timeline, &stranger, new Transition::Object(), 2000));
    EXPECT_EQ(placements(*timeline), before);
    EXPECT_EQ(audio->transition, nullptr);
    expectSound();
}

class SplitTest : public ControllerFixture
{
protected:
    // A video clip of 8000 ms with its own audio and a title of 3000 ms at `titleOffset`.
    void build(long long titleOffset)
    {
        editor.edit(timeline, [&](Object& e) {
            video = clipIn(e, { VideoTrack, 0, 8000 }, false, 20000);
            own = clipIn(e, { VideoAudioTrack, 0, 8000 }, false, 20000);
            title = clipIn(e, { TitleTrack, titleOffset, 3000 });
            e.addLink(video, own, 0);
            e.addLink(video, title, titleOffset);
        });
        video->effects = {};
    }
    std::vector<const Clip*> on(TrackType track) const
    {
        std::vector<const Clip*> clips;
        for (const auto& [start, clip] : timeline->trackTiming(track))
            clips.push_back(clip);
        return clips;
    }
    Clip* video = nullptr;
    Clip* own = nullptr;
    Clip* title = nullptr;
};

TEST_F(SplitTest, AVideoClipIsCutWithItsAudioAndItsTitlesMoveWhole)
{
    const auto clear = [this] {
        editor.edit(timeline, [](Object& e) {
            e.clips.clear();
            e.links.clear();
        });
    };
    const std::size_t emptySources = relations.trackedSources();
    for (const long long titleOffset : { 1000LL, 6000LL }) {
        SCOPED_TRACE(titleOffset);
        clear();
        build(titleOffset);
        editor.splitClips(timeline, { { video, 5000 } });
        const auto parts = on(VideoTrack);
        const auto sound = on(VideoAudioTrack);
        const auto titles = on(TitleTrack);
        ASSERT_EQ(parts.size(), 2u);
        ASSERT_EQ(sound.size(), 2u);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(timeline->clips.count(video), 0u) << "the cut clip leaves the timeline";
        EXPECT_EQ(at(parts[0]).duration, 5000);
        EXPECT_EQ(at(parts[1]).timestamp, 5000);
        EXPECT_EQ(at(parts[1]).sourcePosition, 5000);
        EXPECT_EQ(timeline->links.at(sound[0]).master, parts[0]);
        EXPECT_EQ(timeline->links.at(sound[1]).master, parts[1]);
        const Link& link = timeline->links.at(titles[0]);
        EXPECT_EQ(link.master, titleOffset < 5000 ? parts[0] : parts[1]);
        EXPECT_EQ(link.offset, titleOffset < 5000 ? 1000 : 1000);
        EXPECT_EQ(at(titles[0]).timestamp, titleOffset) << "the title is not cut";
        EXPECT_EQ(editor.selected(), (std::set<const Clip*> { parts[0], parts[1], sound[0], sound[1] }));
        expectSound();
        // The clips cut or copied away let go of their ranges with the split, and those of the parts go with them
        // (deselected first, so that only ranges count).
        editor.selectOnly({});
        clear();
        EXPECT_EQ(relations.trackedSources(), emptySources) << "no range of a clip split away stays listed";
    }
}

TEST_F(SplitTest, EveryViewKnowsExactlyTheClipsOfTheSplitTimeline)
{
    // The controller tells the views which clips came and went with a split: a view that took a wrong list would
    // keep observing and offering for selection a clip cut away, or miss a part.
    build(6000);
    Editor other;
    other.observe(timeline);
    const auto timelineClips = [this] { return clipSet(*timeline); };
    for (const long long offset : { 2000LL, 3000LL }) {
        SCOPED_TRACE(offset);
        const Clip* cutClip = on(VideoTrack).back();
        editor.splitClips(timeline, { { cutClip, offset } });
        ASSERT_EQ(timeline->clips.count(cutClip), 0u);
        for (const Editor* view : { &editor, &other }) {
            EXPECT_EQ(view->knownClips(), timelineClips());
            EXPECT_EQ(view->selectables(), timelineClips());
        }
        expectSound();
    }
    // The composition hidden with the last clip and shown with the next ones changes nothing else: each view keeps
    // the clips it knows.
    editor.edit(timeline, [](Object& e) {
        e.clips.clear();
        e.links.clear();
    });
    settle();
    EXPECT_EQ(timeline->composition, nullptr);
    EXPECT_TRUE(other.knownClips().empty());
    build(1000);
    EXPECT_NE(timeline->composition, nullptr);
    for (const Editor* view : { &editor, &other }) {
        EXPECT_EQ(view->knownClips(), timelineClips());
        EXPECT_EQ(view->selectables(), timelineClips());
    }
}

TEST_F(SplitTest, CutsTooCloseToAnEdgeOrInsideATransitionAreRefused)
{
    build(1000);
    Clip* next = nullptr;
    editor.edit(timeline, [&](Object& e) { next = clipIn(e, { VideoTrack, 8000, 6000 }); });
    editor.send(TransitionAddRequest(timeline, video, new Transition::Object(), 2000));
    ASSERT_EQ(at(video).transitionDuration, 2000);
    const long long nextStart = at(next).timestamp;
    struct Case
    {
        const Clip* clip;
        long long offset;
    };
    for (const Case& c :
        { Case { video, 5 }, Case { video, 7995 }, Case { video, 8000 - 2009 }, Case { next, 2005 } }) {
        const auto before = clipSet(*timeline);
        editor.splitClips(timeline, { { c.clip, c.offset } });
        EXPECT_EQ(clipSet(*timeline), before) << "offset " << c.offset;
    }
    EXPECT_EQ(at(next).timestamp, nextStart);
    editor.splitClips(timeline, { { video, 8000 - 2010 } });
    const auto parts = on(VideoTrack);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(at(parts[0]).transitionDuration, 0);
    EXPECT_EQ(parts[0]->transition, nullptr);
    EXPECT_EQ(at(parts[1]).transitionDuration, 2000);
    EXPECT_NE(parts[1]->transition, nullptr);
    expectSound();
}

TEST_F(SplitTest, NamingAVideoClipAndItsOwnAudioCutsTheAudioOnce)
{
    build(1000);
    editor.splitClips(timeline, { { video, 4000 }, { own, 4000 } });
    EXPECT_EQ(on(VideoTrack).size(), 2u);
    EXPECT_EQ(on(VideoAudioTrack).size(), 2u);
    expectSound();
}

TEST_F(SplitTest, AnEmptyRequestCommitsOneUnchangedChangeAndShortClipsStayWhole)
{
    build(1000);
    const int changes = editor.timelineChanges;
    const auto before = placements(*timeline);
    editor.splitClips(timeline, {});
    EXPECT_EQ(editor.timelineChanges, changes + 1);
    EXPECT_EQ(placements(*timeline), before);
    Clip* tiny = nullptr;
    editor.edit(timeline, [&](Object& e) { tiny = clipIn(e, { VideoTrack, 9000, 15 }); });
    editor.splitClips(timeline, { { tiny, 10 } });
    EXPECT_EQ(timeline->clips.count(tiny), 1u);
    expectSound();
}

} // namespace
} // namespace TimelineTest
