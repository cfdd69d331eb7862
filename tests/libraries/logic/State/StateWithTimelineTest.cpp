// The project state controller over the real timeline controller: edits sent as change requests, undo and redo as
// state requests, with the timeline's invariants audited after every step.
#include "CaseName.h"
#include "StateFixture.h"

#include "../ControllerFixture.h"
#include "../RandomWalk.h"

#include "State/LoadState.h"
#include "Timeline/Requests.h"
#include "Transition/Object.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <set>
#include <string>

namespace TimelineTest {
namespace {

class StateWithTimeline : public ControllerFixture
{
protected:
    StateWithTimeline()
        : state(std::make_unique<State::Controller>())
    {
        state->projectsFolder = folder.path() + "/projects";
        // The state controller must see the timeline arrive to keep its history.
        editor.remove(timeline);
        timeline = editor.addTimeline();
        client.attach(timeline);
        settle();
    }
    ~StateWithTimeline() override
    {
        client.detach();
        if (timeline)
            editor.remove(timeline);
        timeline = nullptr;
        settle();
        state.reset();
    }

    void undo() { client.undoRedo(timeline, State::UndoRedo<Object>::Undo); }
    void redo() { client.undoRedo(timeline, State::UndoRedo<Object>::Redo); }

    QTemporaryDir folder;
    std::unique_ptr<State::Controller> state;
    StateTest::StateClient client;
};

TEST_F(StateWithTimeline, RandomWalkOfEditsUndoAndRedoKeepsTheTimelineSound)
{
    const unsigned seed = walkSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with SPLICERLY_WALK_SEED)");
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto anyClip = [&]() -> const Clip* {
        const std::vector<const Clip*> clips = clipsInPlacementOrder(*timeline);
        return clips.empty() ? nullptr : clips[std::size_t(pick(static_cast<int>(clips.size())))];
    };
    // Undo steps below and above the present; an edit that the timeline refuses records none.
    int below = 0;
    int above = 0;
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto before = placements(*timeline);
        const int choice = pick(10);
        if (choice < 2) {
            undo();
            settle();
            if (below > 0) {
                --below;
                ++above;
            }
        } else if (choice == 2) {
            redo();
            settle();
            if (above > 0) {
                --above;
                ++below;
            }
        } else {
            const Clip* clip = anyClip();
            if (choice < 5 || !clip) {
                editor.edit(timeline, [&](Object& e) {
                    // Own audio only ever arrives with its video clip, never alone.
                    const TrackType tracks[] = { VideoTrack, VideoTrack, TitleTrack, FreeAudioTrack };
                    const TrackType track = tracks[pick(4)];
                    clipIn(e, { track, pick(20000), 10 + pick(5000) }, pick(3) == 0);
                });
            } else if (choice < 6) {
                editor.edit(timeline, [&](Object& e) { e.clips.at(clip).timestamp = pick(20000); });
            } else if (choice < 7) {
                editor.edit(timeline, [&](Object& e) {
                    auto& t = e.clips.at(clip);
                    const long long duration = 5 + pick(6000);
                    t.sourceDuration = t.sourceDuration * duration / std::max(1LL, t.duration);
                    t.duration = duration;
                });
            } else if (choice < 9) {
                editor.edit(timeline, [&](Object& e) { e.removeClip(clip); });
            } else {
                // A change of speed: the same source over a new length.
                editor.edit(timeline, [&](Object& e) { e.clips.at(clip).duration = 5 + pick(6000); });
            }
            settle();
            if (placements(*timeline) != before) {
                ++below;
                above = 0;
            }
        }
        for (const auto& line : Audit::check(*timeline))
            FAIL() << line;
        ASSERT_NE(composition(), nullptr);
        for (const auto& line : Audit::checkComposition(*timeline, *composition()))
            FAIL() << line;
        ASSERT_EQ(client.record->canUndo, below > 0) << below << " steps to undo";
        ASSERT_EQ(client.record->canRedo, above > 0) << above << " steps to redo";
    }
    int undone = 0;
    while (client.record->canUndo && undone <= below) {
        undo();
        settle();
        ++undone;
    }
    EXPECT_EQ(undone, below);
    EXPECT_TRUE(timeline->clips.empty()) << timeline->clips.size() << " clips after " << undone << " undo steps";
    expectSound();
}

// Placements without the clips they belong to, for clips that come back as new objects.
std::vector<std::array<long long, 7>> contentOf(const std::map<const Clip*, std::array<long long, 7>>& placed)
{
    std::vector<std::array<long long, 7>> lines;
    for (const auto& entry : placed)
        lines.push_back(entry.second);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A run of edits in one pass, as the slideshow makes them: transitions that move every clip after them, a move, a
// removal among them and more moves afterwards. One undo step gives back every placement and transition, and redo the
// edited timeline, clip for clip.
TEST_F(StateWithTimeline, ARunOfMovesWithARemovalAmongThemIsOneExactStep)
{
    std::vector<Clip*> clips;
    Clip* title = nullptr;
    editor.edit(timeline, [&](Object& e) {
        for (int i = 0; i < 40; ++i)
            clips.push_back(clipIn(e, { VideoTrack, i * 3000LL, 3000 }, i % 3 == 0, 6000));
        title = clipIn(e, { TitleTrack, 500, 2000 });
    });
    settle();
    const auto built = placements(*timeline);
    ASSERT_EQ(built.size(), 41u);
    const bool buildUndoable = client.record->canUndo;

    for (std::size_t i = 0; i < clips.size(); i += 2) {
        editor.send(TransitionAddRequest(timeline, clips[i], new Transition::Object(), 1000));
        if (i == 10)
            editor.edit(timeline, [&](Object& e) { e.clips.at(title).timestamp = 9000; });
        if (i == 20)
            editor.edit(timeline, [&](Object& e) { e.removeClip(clips[5]); });
    }
    editor.edit(timeline, [&](Object& e) { e.clips.at(title).duration = 2500; });
    settle();
    const auto edited = placements(*timeline);
    ASSERT_EQ(edited.size(), 40u);
    ASSERT_NE(clips[0]->transition, nullptr);
    expectSound();

    undo();
    settle();
    EXPECT_EQ(client.record->canUndo, buildUndoable) << "the run is one step: the build's own step is left";
    EXPECT_EQ(timeline->clips.size(), 41u);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i == 5)
            continue; // it comes back as a new clip
        EXPECT_EQ(placements(*timeline).at(clips[i]), built.at(clips[i])) << "clip " << i;
        EXPECT_EQ(clips[i]->transition, nullptr) << "clip " << i;
    }
    EXPECT_EQ(contentOf(placements(*timeline)), contentOf(built));
    expectSound();

    redo();
    settle();
    EXPECT_EQ(placements(*timeline), edited);
    EXPECT_NE(clips[0]->transition, nullptr);
    expectSound();
}

// The timeline by content, since clips come back as new objects: every placement, sorted, and the number of links.
std::vector<std::array<long long, 6>> shape(const Object& timeline)
{
    std::vector<std::array<long long, 6>> lines;
    for (const auto& [clip, t] : timeline.clips)
        lines.push_back({ t.track, t.timestamp, t.duration, t.sourcePosition, t.sourceDuration,
            static_cast<long long>(timeline.links.count(clip)) });
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The timeline by content with its links: every placement, sorted, each followed by its master's placement and the
// link's offset, so that a link to another clip at the same time still shows.
std::vector<std::string> shapeWithLinks(const Object& timeline)
{
    const auto line = [](const ClipTiming& t) {
        return std::to_string(t.track) + " level " + std::to_string(t.trackLevel) + " at " + std::to_string(t.timestamp)
            + " dur " + std::to_string(t.duration) + " src " + std::to_string(t.sourcePosition) + "+"
            + std::to_string(t.sourceDuration) + " tr " + std::to_string(t.transitionDuration);
    };
    std::vector<std::string> lines;
    for (const auto& [clip, t] : timeline.clips) {
        std::string text = line(t);
        if (const auto link = timeline.links.find(clip); link != timeline.links.end()) {
            const auto master = timeline.clips.find(link->second.master);
            text += " -> [" + (master == timeline.clips.end() ? std::string("gone") : line(master->second)) + "] +"
                + std::to_string(link->second.offset);
        }
        lines.push_back(text);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Two 10 s movies at speeds 0.5 and 2 with a transition between them, and two titles linked to the first well inside
// it. The inspector's speed slider dragged to 1 for the first clip, one live edit per position in one transaction,
// shortens it until the later title's place lies in the transition's overlap and then past the clip's end, so the rules
// remove it. One undo gives back every placement, link and level as they were before: no title comes back tied to the
// second clip, which starts under it on the way.
TEST_F(StateWithTimeline, UndoOfASpeedChangeThatRemovedALinkedTitleGivesBackTheTimeline)
{
    const double slow = std::pow(10.0, -0.3); // the speed slider's 0.50
    const double fast = std::pow(10.0, 0.3); // and its 2.00
    Clip* first = nullptr;
    Clip* second = nullptr;
    editor.edit(timeline, [&](Object& e) {
        first = clipIn(e, { VideoTrack, 0, 10000 }, false, 10000);
        Clip* firstSound = clipIn(e, { VideoAudioTrack, 0, 10000 }, false, 10000);
        second = clipIn(e, { VideoTrack, 10000, 10000 }, false, 10000);
        Clip* secondSound = clipIn(e, { VideoAudioTrack, 10000, 10000 }, false, 10000);
        e.addLink(first, firstSound, 0);
        e.addLink(second, secondSound, 0);
    });
    settle();
    editor.edit(timeline, [&](Object& e) { e.setClipSpeed(first, slow).setClipSpeed(second, fast); });
    settle();
    auto* barnDoor = new Transition::Object;
    barnDoor->tag = "transition_barn_door";
    editor.send(TransitionAddRequest(timeline, first, barnDoor, 2000));
    settle();
    editor.edit(timeline, [&](Object& e) {
        Clip* title = clipIn(e, { TitleTrack, 10638, 4000 });
        e.addLink(first, title, 10638);
    });
    settle();
    editor.edit(timeline, [&](Object& e) {
        Clip* title = clipIn(e, { TitleTrack, 9000, 4000 });
        e.addLink(first, title, 9000);
    });
    settle();
    ASSERT_EQ(timeline->clips.size(), 6u);
    ASSERT_NE(first->transition, nullptr);
    const auto before = shapeWithLinks(*timeline);
    expectSound();
    const auto dragSpeedToOne = [&] {
        for (int position = -29; position <= 0; ++position) {
            editor.edit(timeline, [&](Object& e) { e.setClipSpeed(first, std::pow(10.0, position / 100.0)); });
            settle();
        }
    };

    client.transaction(timeline, State::Transaction<Object>::Start);
    dragSpeedToOne();
    client.transaction(timeline, State::Transaction<Object>::Commit);
    settle();
    ASSERT_EQ(timeline->clips.size(), 5u) << "the title past the clip's end goes";
    const auto edited = shapeWithLinks(*timeline);
    expectSound();

    undo();
    settle();
    EXPECT_EQ(shapeWithLinks(*timeline), before);
    expectSound();
    redo();
    settle();
    EXPECT_EQ(shapeWithLinks(*timeline), edited);
    undo();
    settle();
    EXPECT_EQ(shapeWithLinks(*timeline), before);

    // Cancel takes the same drag back the same way.
    client.transaction(timeline, State::Transaction<Object>::Start);
    dragSpeedToOne();
    client.transaction(timeline, State::Transaction<Object>::Rollback);
    settle();
    EXPECT_EQ(shapeWithLinks(*timeline), before);
    expectSound();
}

// A paste into a packed video line, at a clip's start, inside a clip and at the line's end: the line stays packed
// from 0, the pasted clip starts at the position, everything after it moves by the pasted length exactly and keeps
// its linked title, and one undo gives the line back.
TEST_F(StateWithTimeline, APasteIntoAPackedLineLeavesNeitherAGapNorAnOverlap)
{
    for (const long long position : { 0LL, 4000LL, 5500LL, 11000LL }) {
        SCOPED_TRACE("paste at " + std::to_string(position));
        std::vector<Clip*> videos;
        editor.edit(timeline, [&](Object& e) {
            for (const auto& [start, duration] : { std::pair { 0LL, 4000LL }, { 4000, 3000 }, { 7000, 4000 } }) {
                videos.push_back(clipIn(e, { VideoTrack, start, duration }));
                e.addLink(videos.back(), clipIn(e, { TitleTrack, start + 500, 1000 }), 500);
            }
        });
        settle();
        const auto before = placements(*timeline);
        const std::set<const Clip*> old(videos.begin(), videos.end());
        ASSERT_EQ(timeline->trackDuration(timeline->trackTiming(VideoTrack)), 11000);
        StateTest::Picker picker;
        picker.pick(timeline, { videos[1] });
        client.copyPaste(timeline, State::CopyPaste<Object>::Copy, 0);
        client.copyPaste(timeline, State::CopyPaste<Object>::Paste, position);
        settle();
        expectSound();

        long long end = 0;
        int pasted = 0;
        for (const auto& [start, clip] : timeline->trackTiming(VideoTrack)) {
            EXPECT_EQ(start, end) << "a gap or an overlap before the clip at " << start;
            const ClipTiming& timing = at(clip);
            end = start + timing.duration - timing.transitionDuration;
            if (!old.count(clip) && timing.sourcePosition == 0 && timing.duration == 3000) {
                ++pasted;
                EXPECT_EQ(start, position) << "the pasted clip";
            }
        }
        EXPECT_EQ(pasted, 1);
        EXPECT_EQ(end, 11000 + 3000) << "the line grows by the pasted clip's length";
        for (const auto& [title, link] : timeline->links) {
            if (at(title).track == TitleTrack)
                EXPECT_EQ(at(title).timestamp, at(link.master).timestamp + 500) << "a title away from its clip";
        }

        undo();
        settle();
        EXPECT_EQ(contentOf(placements(*timeline)), contentOf(before));
        editor.edit(timeline, [&](Object& e) {
            while (!e.clips.empty())
                e.removeClip(e.clips.begin()->first);
        });
        settle();
    }
}

// The timeline by content with the clips' own properties: each line of shapeWithLinks followed by the clip's volume,
// angle and transition.
std::vector<std::string> contentWithProperties(const Object& timeline)
{
    std::vector<std::string> lines = shapeWithLinks(timeline);
    std::vector<std::string> properties;
    for (const auto& [clip, t] : timeline.clips)
        properties.push_back(std::to_string(t.track) + " at " + std::to_string(t.timestamp) + " level "
            + std::to_string(t.trackLevel) + ": volume " + std::to_string(clip->volume) + " angle "
            + std::to_string(clip->angle) + (clip->transition ? " transition" : ""));
    std::sort(properties.begin(), properties.end());
    lines.insert(lines.end(), properties.begin(), properties.end());
    return lines;
}

// One kind of step a user makes, on the timeline of EveryKindOfStep.
struct Step
{
    const char* name;
    std::function<void(Editor&, StateTest::StateClient&, Object*)> apply;
};

// The clips of `timeline` on `track` in the order of their starts.
std::vector<const Clip*> onTrack(const Object* timeline, TrackType track)
{
    std::vector<std::pair<long long, const Clip*>> found;
    for (const auto& [clip, t] : timeline->clips) {
        if (t.track == track)
            found.emplace_back(t.timestamp, clip);
    }
    std::sort(found.begin(), found.end());
    std::vector<const Clip*> clips;
    for (const auto& entry : found)
        clips.push_back(entry.second);
    return clips;
}

// Every kind of step, each after the ones above it, on a packed line of video clips with their own audio, linked
// titles, linked audio and free audio: the rules shift, pack, relink and remove clips in them. A step keeps only the
// placements and links it changed, so each is undone and redone on a timeline of clips it does not name.
const Step steps[] = {
    { "add linked clips at the end",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.edit(timeline, [&](Object& e) {
                const long long end = 24 * 2000;
                Clip* video = newClipIn(e, timeline, { VideoTrack, end, 3000 }, false, 6000);
                Clip* own = newClipIn(e, timeline, { VideoAudioTrack, end, 3000 }, false, 6000);
                e.addLink(video, own, 0);
            });
        } },
    { "add a linked title",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(3);
            editor.edit(timeline, [&](Object& e) {
                Clip* title = newClipIn(e, timeline, { TitleTrack, e.clips.at(video).timestamp + 500, 1000 });
                e.addLink(video, title, 500);
            });
        } },
    { "move free audio",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* audio = onTrack(timeline, FreeAudioTrack).at(0);
            editor.edit(timeline, [&](Object& e) { e.clips.at(audio).timestamp += 7000; });
        } },
    { "move a video clip past two others",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(1);
            editor.edit(timeline, [&](Object& e) { e.clips.at(video).timestamp = 6500; });
        } },
    { "trim the right edge early in the line",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(0);
            editor.edit(timeline, [&](Object& e) {
                ClipTiming& t = e.clips.at(video);
                t.sourceDuration = t.sourceDuration * 1200 / t.duration;
                t.duration = 1200;
            });
        } },
    { "trim the left edge",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(5);
            editor.edit(timeline, [&](Object& e) {
                ClipTiming& t = e.clips.at(video);
                t.sourcePosition += 400;
                t.sourceDuration -= 400;
                t.duration -= 400;
            });
        } },
    { "split",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.splitClips(timeline, { { onTrack(timeline, VideoTrack).at(7), 700 } });
        } },
    { "delete a video clip with its own audio and title",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(3);
            editor.edit(timeline, [&](Object& e) {
                for (const auto& [slave, link] : timeline->links) {
                    if (link.master == video)
                        e.removeClip(slave);
                }
                e.removeClip(video);
            });
        } },
    { "delete free audio",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.edit(timeline, [&](Object& e) { e.removeClip(onTrack(timeline, FreeAudioTrack).at(1)); });
        } },
    { "add a transition",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.send(
                TransitionAddRequest(timeline, onTrack(timeline, VideoTrack).at(9), new Transition::Object(), 800));
        } },
    { "change a speed",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(11);
            editor.edit(timeline, [&](Object& e) { e.setClipSpeed(video, 2.0); });
        } },
    { "change a volume",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.editClip(onTrack(timeline, VideoAudioTrack).at(2), [](Clip& c) { c.volume = 30; });
        } },
    { "copy three clips and paste them into a clip",
        [](Editor& editor, StateTest::StateClient& client, Object* timeline) {
            const auto videos = onTrack(timeline, VideoTrack);
            editor.selectOnly({ videos.at(12), videos.at(13), videos.at(14) });
            client.copyPaste(timeline, State::CopyPaste<Object>::Copy);
            client.copyPaste(
                timeline, State::CopyPaste<Object>::Paste, timeline->clips.at(videos.at(4)).timestamp + 300);
        } },
    { "cut two clips",
        [](Editor& editor, StateTest::StateClient& client, Object* timeline) {
            const auto videos = onTrack(timeline, VideoTrack);
            editor.selectOnly({ videos.at(15), videos.at(16) });
            client.copyPaste(timeline, State::CopyPaste<Object>::Cut);
        } },
    { "add linked audio under a video clip",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = onTrack(timeline, VideoTrack).at(2);
            editor.edit(timeline, [&](Object& e) {
                Clip* sound = newClipIn(e, timeline, { LinkedAudioTrack, e.clips.at(video).timestamp + 300, 1200 });
                e.addLink(video, sound, 300);
            });
        } },
    { "move a video clip with its linked audio",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const auto videos = onTrack(timeline, VideoTrack);
            const Clip* video = videos.at(2);
            const long long to = timeline->clips.at(videos.at(4)).timestamp + 500;
            editor.edit(timeline, [&](Object& e) { e.clips.at(video).timestamp = to; });
        } },
    { "move linked audio under another video clip",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* sound = onTrack(timeline, LinkedAudioTrack).at(0);
            const Clip* video = onTrack(timeline, VideoTrack).at(8);
            editor.edit(timeline, [&](Object& e) { e.clips.at(sound).timestamp = e.clips.at(video).timestamp + 600; });
        } },
    { "trim a video clip shorter than its linked title's offset",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const Clip* video = nullptr;
            long long offset = 0;
            for (const auto& [slave, link] : timeline->links) {
                if (timeline->clips.at(slave).track == TitleTrack && link.offset > 0) {
                    video = link.master;
                    offset = link.offset;
                    break;
                }
            }
            ASSERT_NE(video, nullptr);
            editor.edit(timeline, [&](Object& e) {
                ClipTiming& t = e.clips.at(video);
                const long long duration = std::max(Clip::MIN_DURATION, offset);
                t.sourceDuration = t.sourceDuration * duration / t.duration;
                t.duration = duration;
                t.transitionDuration = 0;
            });
        } },
    { "several edits in one pass",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            const auto videos = onTrack(timeline, VideoTrack);
            editor.edit(timeline, [&](Object& e) { e.clips.at(videos.at(2)).duration -= 300; });
            editor.edit(timeline, [&](Object& e) { e.removeClip(videos.at(6)); });
            editor.edit(timeline, [&](Object& e) { newClipIn(e, timeline, { FreeAudioTrack, 1000, 4000 }); });
        } },
    { "select all and delete",
        [](Editor& editor, StateTest::StateClient&, Object* timeline) {
            editor.edit(timeline, [&](Object& e) {
                for (const auto& entry : timeline->clips)
                    e.removeClip(entry.first);
            });
        } },
};

// Every kind of step, each undone and redone at once and then all undone and redone in a row: after each undo the
// timeline is the one before its step, clip for clip with its links and properties, and after each redo the one after.
TEST_F(StateWithTimeline, EveryKindOfStepUndoesToTheTimelineBeforeIt)
{
    editor.edit(timeline, [&](Object& e) {
        for (int i = 0; i < 24; ++i) {
            Clip* video = clipIn(e, { VideoTrack, i * 2000LL, 2000 }, false, 5000);
            Clip* own = clipIn(e, { VideoAudioTrack, i * 2000LL, 2000 }, false, 5000);
            e.addLink(video, own, 0);
            if (i % 5 == 1) {
                Clip* title = clipIn(e, { TitleTrack, i * 2000LL + 200, 1000 });
                e.addLink(video, title, 200);
            }
        }
        clipIn(e, { FreeAudioTrack, 0, 9000 });
        clipIn(e, { FreeAudioTrack, 12000, 5000 });
    });
    settle();
    expectSound();
    std::vector<std::vector<std::string>> history { contentWithProperties(*timeline) };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(editor, client, timeline);
        settle();
        expectSound();
        const auto after = contentWithProperties(*timeline);
        ASSERT_NE(after, history.back()) << "the step changed nothing";
        undo();
        settle();
        EXPECT_EQ(contentWithProperties(*timeline), history.back()) << "undone at once";
        expectSound();
        redo();
        settle();
        EXPECT_EQ(contentWithProperties(*timeline), after) << "redone at once";
        history.push_back(after);
    }
    for (std::size_t i = history.size() - 1; i > 0; --i) {
        SCOPED_TRACE(std::string("undo of ") + steps[i - 1].name);
        ASSERT_TRUE(client.record->canUndo);
        undo();
        settle();
        EXPECT_EQ(contentWithProperties(*timeline), history[i - 1]);
        expectSound();
    }
    for (std::size_t i = 1; i < history.size(); ++i) {
        SCOPED_TRACE(std::string("redo of ") + steps[i - 1].name);
        ASSERT_TRUE(client.record->canRedo);
        redo();
        settle();
        EXPECT_EQ(contentWithProperties(*timeline), history[i]);
        expectSound();
    }
}

struct LinkedEdit
{
    const char* name;
    std::function<void(Editor&, Object*, const Clip* video)> apply;
};

class LinkedEdits : public StateWithTimeline, public ::testing::WithParamInterface<LinkedEdit>
{
};

// A video clip with its own audio and a linked title, edited once, then undone and redone.
TEST_P(LinkedEdits, UndoGivesBackTheLinkedClipsAndRedoTheEdit)
{
    Clip* video = nullptr;
    editor.edit(timeline, [&](Object& e) {
        video = clipIn(e, { VideoTrack, 0, 8000 }, false, 20000);
        Clip* own = clipIn(e, { VideoAudioTrack, 0, 8000 }, false, 20000);
        Clip* title = clipIn(e, { TitleTrack, 1000, 3000 });
        e.addLink(video, own, 0);
        e.addLink(video, title, 1000);
    });
    settle();
    const auto built = shape(*timeline);
    ASSERT_EQ(built.size(), 3u);
    GetParam().apply(editor, timeline, video);
    settle();
    const auto edited = shape(*timeline);
    ASSERT_NE(edited, built);
    expectSound();
    undo();
    settle();
    EXPECT_EQ(shape(*timeline), built);
    expectSound();
    EXPECT_TRUE(client.record->canRedo);
    redo();
    settle();
    EXPECT_EQ(shape(*timeline), edited);
    expectSound();
    EXPECT_FALSE(client.record->canRedo);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedEdits,
    ::testing::Values(LinkedEdit { "move_linked_title",
                          [](Editor& editor, Object* timeline, const Clip* video) {
                              const Clip* title = nullptr;
                              for (const auto& [clip, link] : timeline->links)
                                  if (link.master == video && timeline->clips.at(clip).track == TitleTrack)
                                      title = clip;
                              editor.edit(timeline, [&](Object& e) { e.clips.at(title).timestamp = 4000; });
                          } },
        LinkedEdit { "split",
            [](Editor& editor, Object* timeline, const Clip* video) {
                editor.splitClips(timeline, { { video, 5000 } });
            } },
        LinkedEdit { "remove_with_links",
            [](Editor& editor, Object* timeline, const Clip* video) {
                editor.edit(timeline, [&](Object& e) { e.removeClip(video); });
            } }),
    TestSupport::CaseName());

// A project loaded in slices, by the state controller over the real timeline controller: a long video track from
// three files, with transitions, each video clip's own sound, titles of overlapping levels and linked sound following
// video clips, and free sound.
class LoadingInSlices : public StateWithTimeline
{
protected:
    using Record = State::LoadState<Object>;

    // The main window's side: it finishes each load as it starts and counts the records that go.
    class Answerer : public State::LoadStateView<Object>
    {
    public:
        Answerer()
            : Message::Details::Agent("Test::SliceAnswerer", false)
        {
            Message::View<Record>::observeAllNewObjects(true);
        }
        void answer()
        {
            for (const auto& [record, owned] : knownObjects()) {
                if (record->isStarted && !record->isFinished && !record->isAborted) {
                    auto chain = loadStateChange(record);
                    chain.value->isFinished = true;
                    return;
                }
            }
        }
        bool open() const { return !knownObjects().empty(); }
        std::function<void()> onRemoved;

    protected:
        void loadStateRemoved(const Record*) override
        {
            if (onRemoved)
                onRemoved();
        }
    };

    Clip* named(Clip* clip, const Media::File* file = nullptr)
    {
        clip->name = &names.emplace_back(QString("clip %1").arg(names.size()));
        clip->file = file;
        return clip;
    }

    // `count` video clips in a row (every third with a transition into the next), each with its own sound; a title
    // over every fourth, overlapping the next one's title a level up; linked sound under every fifth; free sound.
    void build(int count)
    {
        // The media side deletes a file once no clip plays it: each build has files of its own.
        std::vector<Media::File*> files;
        for (const char* name : { "a.mp4", "b.mp4", "c.mp4" }) {
            QFile(in(name)).open(QIODevice::WriteOnly);
            files.push_back(new Media::File);
            files.back()->path = &names.emplace_back(in(name));
        }
        std::vector<Clip*> video;
        editor.edit(timeline, [&](Object& e) {
            for (int i = 0; i < count; ++i) {
                const Media::File* file = files[static_cast<std::size_t>(i % 3)];
                Clip* clip = named(clipIn(e, { VideoTrack, i * 3000LL, 3000 }, false, 6000), file);
                video.push_back(clip);
                Clip* sound = named(clipIn(e, { VideoAudioTrack, i * 3000LL, 3000 }, false, 6000), file);
                e.addLink(clip, sound, 0);
                if (i % 4 == 0) {
                    Clip* title = named(clipIn(e, { TitleTrack, i * 3000LL + 500, 4000, 0, i % 8 == 0 ? 0 : 1 }));
                    e.addLink(clip, title, 500);
                }
                if (i % 5 == 0) {
                    Clip* linked = named(clipIn(e, { LinkedAudioTrack, i * 3000LL + 200, 1500 }, false, 6000), file);
                    e.addLink(clip, linked, 200);
                }
            }
            for (int i = 0; i < 4; ++i)
                named(clipIn(e, { FreeAudioTrack, i * 7000LL, 2500 }, false, 6000), files[2]);
        });
        settle();
        for (std::size_t i = 0; i < video.size(); i += 3)
            editor.send(TransitionAddRequest(timeline, video[i], new Transition::Object(), 1000));
        settle();
        expectSound();
    }

    // Every clip by name: its placement, what it plays and its own settings, and the clip it follows.
    std::map<std::string, std::string> content() const
    {
        std::map<std::string, std::string> lines;
        for (const auto& [clip, t] : timeline->clips) {
            QString line = QString("track %1 level %2 at %3 for %4 from %5 of %6 transition %7 | type %8 file %9 "
                                   "angle %10 volume %11 broken %12 still %13 source %14 effects %15 transition %16")
                               .arg(t.track)
                               .arg(t.trackLevel)
                               .arg(t.timestamp)
                               .arg(t.duration)
                               .arg(t.sourcePosition)
                               .arg(t.sourceDuration)
                               .arg(t.transitionDuration)
                               .arg(clip->type)
                               .arg(clip->file && clip->file->path ? QString(*clip->file->path) : QString("none"))
                               .arg(clip->angle)
                               .arg(clip->volume)
                               .arg(clip->broken)
                               .arg(clip->unlimitedDuration)
                               .arg(clip->sourceDuration)
                               .arg(clip->effects.size())
                               .arg(clip->transition != nullptr);
            if (const auto link = timeline->links.find(clip); link != timeline->links.end())
                line += QString(" | follows %1 by %2").arg(*link->second.master->name).arg(link->second.offset);
            lines[clip->name->toStdString()] = line.toStdString();
        }
        return lines;
    }

    QString in(const QString& name) const { return folder.path() + "/" + name; }

    // The timeline's content is `expected`: each clip missing, added or different is named.
    void expectContent(const std::map<std::string, std::string>& expected) const
    {
        const auto now = content();
        for (const auto& [name, line] : expected) {
            const auto found = now.find(name);
            if (found == now.end())
                ADD_FAILURE() << name << " is missing: " << line;
            else if (found->second != line)
                ADD_FAILURE() << name << " is\n  " << found->second << "\nnot\n  " << line;
        }
        for (const auto& [name, line] : now) {
            if (!expected.count(name))
                ADD_FAILURE() << name << " is more: " << line;
        }
    }

    // Saves the project and starts a new one, as the window does.
    void saveAndClear(const QString& path)
    {
        client.saveLoad(timeline, State::SaveLoad<Object>::Save, path);
        ASSERT_TRUE(client.record->isSaved);
        client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
        client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
        settle();
        ASSERT_TRUE(timeline->clips.empty());
    }

    // Asks for a load and runs the event loop until its first clips are in (`total` clips to come in all), answering
    // it as the window does; false when it came in whole at once.
    bool loadUntilPartlyIn(const QString& path, std::size_t total)
    {
        client.saveLoad(timeline, State::SaveLoad<Object>::Load, path);
        QElapsedTimer waited;
        waited.start();
        while (timeline->clips.empty() && waited.elapsed() < 60000) {
            answerer.answer();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return !timeline->clips.empty() && timeline->clips.size() < total;
    }

    // Runs the event loop one pass at a time until the load has ended; the clip counts seen after each pass.
    std::vector<std::size_t> untilLoaded()
    {
        std::vector<std::size_t> seen;
        QElapsedTimer waited;
        waited.start();
        while (answerer.open() && waited.elapsed() < 60000) {
            answerer.answer();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            seen.push_back(timeline->clips.size());
        }
        settle();
        return seen;
    }

    std::list<Types::String> names;
    Answerer answerer;
};

// However the clips are sliced, the timeline loaded is the one saved, placements, links and clip settings alike; it
// arrives in as many passes of the event loop as it has slices, the load ends only once it is whole, and the opening
// is no step to undo and leaves the project saved.
TEST_F(LoadingInSlices, TheTimelineLoadedInSlicesIsTheOneSaved)
{
    build(24);
    const auto saved = content();
    const std::size_t total = saved.size();
    ASSERT_GT(total, 60u);
    saveAndClear(in("slices.zvrj"));

    struct Case
    {
        std::size_t sliceClips;
        bool sliced;
    };
    for (const Case& each : { Case { 1, true }, Case { 4, true }, Case { 13, true }, Case { (total + 1) / 2, false },
             Case { 1000, false } }) {
        SCOPED_TRACE("slices of " + std::to_string(each.sliceClips));
        state->setLoadSliceClips(each.sliceClips);
        std::size_t atEnd = 0;
        answerer.onRemoved = [&] { atEnd = timeline->clips.size(); };
        EXPECT_EQ(loadUntilPartlyIn(in("slices.zvrj"), total), each.sliced);
        if (each.sliced)
            EXPECT_EQ(timeline->composition, nullptr) << "the composition waits for the whole timeline";
        const std::vector<std::size_t> seen = untilLoaded();
        EXPECT_EQ(atEnd, total) << "whoever waits for the load's end sees the whole timeline";
        expectContent(saved);
        expectSound();
        if (each.sliced)
            EXPECT_GT(std::set<std::size_t>(seen.begin(), seen.end()).size(), 2u) << "the clips come in over passes";
        EXPECT_FALSE(client.record->canUndo);
        EXPECT_TRUE(client.record->isSaved);
        EXPECT_TRUE(client.record->isAutoSaved);
        client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
        client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
        settle();
    }
}

// A load that another load or a new project replaces between its slices brings no more clips: the timeline is the
// next project's alone. The program closing between slices leaves nothing behind either.
TEST_F(LoadingInSlices, ALoadReplacedBetweenItsSlicesBringsNoMoreClips)
{
    build(6);
    const auto small = content();
    client.saveLoad(timeline, State::SaveLoad<Object>::Save, in("small.zvrj"));
    editor.edit(timeline, [&](Object& e) { e.clips.clear(), e.links.clear(); });
    settle();
    build(30);
    const std::size_t total = timeline->clips.size();
    saveAndClear(in("large.zvrj"));
    state->setLoadSliceClips(5);

    enum class Next {
        Load,
        NewProject,
        Close,
    };
    for (const Next next : { Next::Load, Next::NewProject, Next::Close }) {
        SCOPED_TRACE(static_cast<int>(next));
        ASSERT_TRUE(loadUntilPartlyIn(in("large.zvrj"), total));
        switch (next) {
        case Next::Load:
            client.saveLoad(timeline, State::SaveLoad<Object>::Load, in("small.zvrj"));
            untilLoaded();
            expectContent(small);
            break;
        case Next::NewProject:
            client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
            client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
            untilLoaded();
            EXPECT_TRUE(timeline->clips.empty());
            EXPECT_TRUE(client.record->isSaved);
            break;
        case Next::Close:
            // The window closes: its answerer goes with the load's record, then the project's clips and timeline.
            client.saveLoad(timeline, State::SaveLoad<Object>::Close);
            editor.remove(timeline);
            timeline = nullptr;
            for (int pass = 0; pass < 4; ++pass) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_FALSE(answerer.open());
            return;
        }
        settle();
        EXPECT_FALSE(answerer.open());
        expectSound();
        client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
        client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
        settle();
    }
}

// An edit made between slices acts and stays: the clips it deleted (every clip of one file among them) stay deleted,
// the move stays, the rest of the project comes in after them; the edit is the one step to undo, and its undo gives
// back what it deleted. Meanwhile no autosave is written, and a save writes the whole project.
TEST_F(LoadingInSlices, AnEditBetweenSlicesActsAndIsTheOneStepToUndo)
{
    build(30);
    const auto saved = content();
    const std::size_t total = saved.size();
    saveAndClear(in("large.zvrj"));
    state->setLoadSliceClips(8);
    QDateTime now = QDateTime::currentDateTimeUtc();
    state->setClock([&now] { return now; });

    ASSERT_TRUE(loadUntilPartlyIn(in("large.zvrj"), total));
    const std::map<std::string, std::string> first = content();
    std::set<std::string> deleted;
    editor.edit(timeline, [&](Object& e) {
        for (const auto& [clip, timing] : timeline->clips) {
            if (clip->file == nullptr || *clip->file->path == in("a.mp4")) {
                deleted.insert(clip->name->toStdString());
                e.removeClip(clip);
            }
        }
        for (auto link = e.links.begin(); link != e.links.end();) {
            const bool kept = e.clips.count(link->first) && e.clips.count(link->second.master);
            link = kept ? std::next(link) : e.links.erase(link);
        }
    });
    // The composition waits for the rest of the load, but a change that takes clips out brings it in step at once.
    expectSound();
    QCoreApplication::processEvents();
    ASSERT_FALSE(deleted.empty());
    ASSERT_TRUE(answerer.open()) << "the load still brings clips in";
    EXPECT_FALSE(client.record->isSaved);
    // Thirty seconds on, the autosave would be due; not while the project comes in.
    now = now.addSecs(30);
    state->periodic();
    EXPECT_TRUE(state->finishAutoSaves(10000));
    EXPECT_FALSE(client.record->isAutoSaved);

    untilLoaded();
    const auto loaded = content();
    expectSound();
    // The clips deleted stay deleted, and so do the clips to come that follow one of them; every other clip is in,
    // those of the file whose clips all went included.
    for (const auto& [name, line] : saved) {
        const QString text = QString::fromStdString(line);
        const auto follows = text.indexOf(" | follows ");
        const std::string master
            = follows < 0 ? std::string() : text.mid(follows + 11).section(" by ", 0, 0).toStdString();
        const bool gone = deleted.count(name) || (!first.count(name) && deleted.count(master));
        EXPECT_EQ(loaded.count(name), gone ? 0u : 1u) << name << ": " << line;
    }
    EXPECT_FALSE(client.record->isSaved);
    now = now.addSecs(30);
    state->periodic();
    EXPECT_TRUE(state->finishAutoSaves(10000));
    EXPECT_TRUE(client.record->isAutoSaved) << "once whole, the project is autosaved";

    // Saved now, the project reads back as it is.
    client.saveLoad(timeline, State::SaveLoad<Object>::Save, in("edited.zvrj"));
    ASSERT_TRUE(client.record->isSaved);
    state->setLoadSliceClips(1000);
    client.saveLoad(timeline, State::SaveLoad<Object>::Load, in("edited.zvrj"));
    untilLoaded();
    expectContent(loaded);

    // Reloaded in slices, with the edit made again: its undo gives the whole project back.
    state->setLoadSliceClips(8);
    client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
    ASSERT_TRUE(loadUntilPartlyIn(in("large.zvrj"), total));
    const Clip* victim = nullptr;
    for (const auto& [clip, timing] : timeline->clips)
        victim = timing.track == VideoAudioTrack && !victim ? clip : victim;
    ASSERT_NE(victim, nullptr);
    const std::string victimName = victim->name->toStdString();
    editor.edit(timeline, [&](Object& e) { e.removeClip(victim); });
    QCoreApplication::processEvents();
    untilLoaded();
    EXPECT_EQ(content().count(victimName), 0u);
    ASSERT_TRUE(client.record->canUndo);
    undo();
    settle();
    expectContent(saved);
    EXPECT_FALSE(client.record->canUndo) << "the load's slices are no steps";
    expectSound();
}

// A save asked for while the clips come in writes the whole project.
TEST_F(LoadingInSlices, ASaveBetweenSlicesWritesTheWholeProject)
{
    build(20);
    const auto saved = content();
    saveAndClear(in("large.zvrj"));
    state->setLoadSliceClips(6);
    ASSERT_TRUE(loadUntilPartlyIn(in("large.zvrj"), saved.size()));
    client.saveLoad(timeline, State::SaveLoad<Object>::Save, in("copy.zvrj"));
    expectContent(saved);
    untilLoaded();
    expectContent(saved);
    client.saveLoad(timeline, State::SaveLoad<Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Object>::Ready);
    state->setLoadSliceClips(1000);
    client.saveLoad(timeline, State::SaveLoad<Object>::Load, in("copy.zvrj"));
    untilLoaded();
    expectContent(saved);
}

} // namespace
} // namespace TimelineTest
