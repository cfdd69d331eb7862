#include "ControllerFixture.h"
#include "RandomWalk.h"

#include "Composition/Range.h"
#include "Connection/RawObject.h"
#include "Connection/View.h"
#include "Media/Source.h"
#include "Overlay/Preset.h"
#include "Selection/Group.h"
#include "Timeline/Requests.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace TimelineTest {
namespace {

using ControllerTest = ControllerFixture;

TEST_F(ControllerTest, EveryChangeIsCompletedBeforeItIsAnnounced)
{
    Clip* a = nullptr;
    Clip* b = nullptr;
    Clip* own = nullptr;
    Clip* title = nullptr;
    editor.edit(timeline, [&](Object& e) {
        a = clipIn(e, { VideoTrack, 500, 3000 });
        b = clipIn(e, { VideoTrack, 9000, 2000 });
        own = clipIn(e, { VideoAudioTrack, 500, 3000 });
        e.addLink(a, own, 0);
        title = clipIn(e, { TitleTrack, 99000, 1000 });
    });
    EXPECT_EQ(at(a).timestamp, 0);
    EXPECT_EQ(at(b).timestamp, 3000);
    EXPECT_EQ(at(title).timestamp, 4990) << "clamped into the video track";
    EXPECT_EQ(timeline->links.at(title).master, b);
    expectSound();

    struct Step
    {
        const char* what;
        std::function<void(Object&)> change;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        { "move the second video clip first", [&](Object& e) { e.clips.at(b).timestamp = 0; },
            [&] {
                EXPECT_EQ(at(b).timestamp, 0);
                EXPECT_EQ(at(a).timestamp, 2000);
                EXPECT_EQ(at(own).timestamp, 2000) << "own audio follows its video clip";
            } },
        { "trim below the minimum", [&](Object& e) { e.clips.at(a).duration = 3; },
            [&] { EXPECT_EQ(at(a).duration, Clip::MIN_DURATION); } },
        { "a transition on a title", [&](Object& e) { e.clips.at(title).transitionDuration = 500; },
            [&] { EXPECT_EQ(at(title).transitionDuration, 0); } },
        { "remove the first video clip", [&](Object& e) { e.removeClip(a); },
            [&] {
                EXPECT_EQ(timeline->clips.count(own), 0u) << "its own audio goes with it";
                EXPECT_EQ(at(b).timestamp, 0);
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        editor.edit(timeline, step.change);
        step.check();
        expectSound();
    }
}

TEST_F(ControllerTest, ATimelineHandedOverWithClipsIsTakenUnchanged)
{
    editor.remove(timeline);
    timeline = new Object();
    auto* clip = new Clip();
    clip->type = VideoTrack;
    clip->timeline = timeline;
    clip->sourceDuration = 5000;
    timeline->clips[clip] = timingOf({ VideoTrack, 0, 5000 }, 0);
    editor.addTimeline(timeline);
    EXPECT_EQ(at(clip).duration, 5000);
    expectSound();
    EXPECT_EQ(timeline->composition, nullptr) << "published one pass later";
    settle();
    EXPECT_EQ(timeline->composition, composition());
}

// Published as the change that gives the timeline its first length ends, before the window can paint the new clips
// without it (a project opened showed its clips with a total time of 00:00 and Export off); withdrawn a pass later.
TEST_F(ControllerTest, CompositionIsPublishedWithTheFirstLengthAndWithdrawnWhenEmpty)
{
    Clip* clip = nullptr;
    editor.edit(timeline, [&](Object& e) { clip = clipIn(e, { VideoTrack, 0, 5000 }); });
    ASSERT_NE(composition(), nullptr);
    EXPECT_EQ(composition()->range->to, 5000);
    EXPECT_EQ(composition()->ranges.size(), 2u);
    EXPECT_EQ(timeline->composition, composition());
    for (const Composition::Range* range : composition()->ranges)
        EXPECT_EQ(range->parent, composition());
    settle();
    EXPECT_EQ(timeline->composition, composition());

    editor.edit(timeline, [&](Object& e) { e.removeClip(clip); });
    EXPECT_EQ(composition()->range->to, 0);
    EXPECT_EQ(composition()->ranges.size(), 1u);
    EXPECT_EQ(timeline->composition, composition()) << "withdrawn one pass later";
    settle();
    EXPECT_EQ(timeline->composition, nullptr);
}

// A held composition keeps its ranges while the timeline only gains clips; a change that takes clips out brings it in
// step at once, so that no range of a clip gone stays in it, and so does the end of the hold. The
// timeline goes with its composition still held at the end.
TEST_F(ControllerTest, AHeldCompositionWaitsForClipsThatComeButNotForClipsThatGo)
{
    Clip* first = nullptr;
    editor.edit(timeline, [&](Object& e) { first = clipIn(e, { VideoTrack, 0, 2000 }); });
    settle();
    const auto ranges = [&] { return composition()->ranges.size(); };
    const auto inStep = [&] { return Audit::checkComposition(*timeline, *composition()).empty(); };
    ASSERT_EQ(ranges(), 2u);

    editor.send(CompositionHoldRequest(timeline, true));
    editor.edit(timeline, [&](Object& e) {
        clipIn(e, { VideoTrack, 2000, 3000 });
        clipIn(e, { FreeAudioTrack, 500, 1000 });
    });
    editor.edit(timeline, [&](Object& e) { clipIn(e, { VideoTrack, 5000, 1000 }); });
    settle();
    EXPECT_EQ(ranges(), 2u) << "the clips that came wait for the end of the hold";
    EXPECT_EQ(composition()->range->to, 2000);
    EXPECT_FALSE(inStep());

    editor.edit(timeline, [&](Object& e) { e.removeClip(first); });
    EXPECT_TRUE(inStep()) << "a change that takes clips out is composed at once";
    expectSound();

    editor.edit(timeline, [&](Object& e) { clipIn(e, { VideoTrack, 2500, 1000 }); });
    EXPECT_FALSE(inStep()) << "still held";
    editor.send(CompositionHoldRequest(timeline, false));
    EXPECT_TRUE(inStep());
    expectSound();
    settle();
    EXPECT_EQ(timeline->composition, composition());

    editor.send(CompositionHoldRequest(timeline, true));
    editor.edit(timeline, [&](Object& e) { clipIn(e, { VideoTrack, 3500, 1000 }); });
    settle();
}

TEST_F(ControllerTest, BlankRangesUnderTitlesOnTheVideoTrackAndTheClosingTransition)
{
    Clip* first = nullptr;
    Clip* last = nullptr;
    editor.edit(timeline, [&](Object& e) {
        first = clipIn(e, { VideoTrack, 0, 3000 }, true);
        last = clipIn(e, { VideoTrack, 3000, 9000 });
        Clip* sound = clipIn(e, { VideoAudioTrack, 3000, 9000 });
        e.addLink(last, sound, 0);
        first->type = TitleTrack;
    });
    expectSound();
    EXPECT_EQ(blanks.videoOut, 1) << "black under the title on the video track";
    editor.editClip(last, [](Clip& c) { c.transition = new Transition::Object(); });
    editor.edit(timeline, [&](Object& e) { e.clips.at(last).transitionDuration = 1000; });
    expectSound();
    EXPECT_EQ(blanks.videoOut, 2);
    EXPECT_EQ(blanks.audioOut, 1) << "silence under the own audio of the last clip";
    editor.edit(timeline, [&](Object& e) { e.clips.at(last).transitionDuration = 0; });
    expectSound();
    EXPECT_EQ(blanks.videoOut, 1);
    EXPECT_EQ(blanks.audioOut, 0) << "every blank descriptor handed back";
}

// A broken clip (its file is missing) leaves the composition, but the composition keeps its length wherever the clip
// stands, the last one included: what the timeline shows is what plays and what is exported.
TEST_F(ControllerTest, BrokenClipsLeaveTheCompositionButKeepTheirPlace)
{
    Clip* a = nullptr;
    Clip* b = nullptr;
    Clip* sound = nullptr;
    editor.edit(timeline, [&](Object& e) {
        a = clipIn(e, { VideoTrack, 0, 3000 });
        b = clipIn(e, { VideoTrack, 3000, 2000 });
        sound = clipIn(e, { FreeAudioTrack, 4000, 3000 });
    });
    const auto ranges = [&] { return composition()->ranges.size(); };
    settle();
    const std::size_t whole = ranges();
    for (Clip* broken : { b, sound, a }) {
        editor.editClip(broken, [](Clip& c) { c.broken = true; });
        settle(); // a broken flag asks for a deferred update
        expectSound();
    }
    EXPECT_EQ(ranges(), whole - 3) << "no range of a broken clip";
    EXPECT_EQ(composition()->range->to, 7000) << "the broken free audio at the end keeps the length";
    editor.edit(timeline, [&](Object& e) { e.removeClip(sound); });
    settle();
    expectSound();
    EXPECT_EQ(composition()->range->to, 5000) << "the broken last video clip keeps the length";
    EXPECT_EQ(at(b).timestamp, 3000);
}

// A long timeline's composition lists again only the clips whose engines came, went or changed since its last edit;
// every other clip keeps its entry. Each step then moves the clips after the one it touches, so that an entry kept
// for a clip whose engine went would be written through (AddressSanitizer fails it), and one missing or stale would
// leave the ranges apart from the timeline.
TEST_F(ControllerTest, ALongTimelineFollowsEachClipThatComesGoesOrBreaks)
{
    std::vector<Clip*> clips;
    editor.edit(timeline, [&](Object& e) {
        for (int i = 0; i < 48; ++i)
            clips.push_back(clipIn(e, { VideoTrack, i * 1000LL, 1000 }, false, 3000));
    });
    settle();
    expectSound();
    const auto firstVideo = [&] { return timeline->trackTiming(VideoTrack).begin()->second; };
    const auto shiftAll = [&] { editor.edit(timeline, [&](Object& e) { e.clips.at(firstVideo()).duration -= 100; }); };
    struct Step
    {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        { "remove one clip", [&] { editor.edit(timeline, [&](Object& e) { e.removeClip(clips[3]); }); } },
        { "add one clip", [&] { editor.edit(timeline, [&](Object& e) {
                                    clipIn(e, { VideoTrack, 2500, 800 });
                                }); } },
        { "split one clip",
            [&] {
                editor.splitClips(timeline, { { clips[10], 400 } });
            } },
        { "break one clip", [&] { editor.editClip(clips[20], [](Clip& c) { c.broken = true; }); } },
        { "mend it", [&] { editor.editClip(clips[20], [](Clip& c) { c.broken = false; }); } },
        { "remove one clip and add two in one edit",
            [&] {
                editor.edit(timeline, [&](Object& e) {
                    e.removeClip(clips[30]);
                    clipIn(e, { VideoTrack, 100, 700 });
                    clipIn(e, { FreeAudioTrack, 5000, 700 });
                });
            } },
        { "remove a third of the clips at once",
            [&] {
                editor.edit(timeline, [&](Object& e) {
                    for (int i = 32; i < 48; ++i)
                        e.removeClip(clips[i]);
                });
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        settle();
        expectSound();
        shiftAll();
        settle();
        expectSound();
    }
}

// Counts the announced changes of each range, and keeps the span each one had before its first.
class RangeChanges : public Message::Subscriber<Message::Types::Changed<Composition::Range>>
{
public:
    RangeChanges()
        : Message::Details::Agent("RangeChanges", false)
    {
        subscribe(nullptr);
    }
    void notify(const Message::Types::Changed<Composition::Range>& message) override
    {
        ++count[message.object];
        old.emplace(message.object, std::make_pair(message.old->from, message.old->to));
    }

    std::map<const Composition::Range*, int> count;
    std::map<const Composition::Range*, std::pair<long long, long long>> old;
};

// The composition's views rely on hearing of every range that moved, once; the ranges that kept their span send
// nothing, so an edit near the start of a long timeline costs the moves and nothing more.
TEST_F(ControllerTest, AnEditTellsOfEachRangeWhoseSpanItChangedOnceAndOfNoOther)
{
    std::vector<Clip*> clips;
    editor.edit(timeline, [&](Object& e) {
        for (int i = 0; i < 12; ++i)
            clips.push_back(clipIn(e, { VideoTrack, i * 1000LL, 1000 }, false, 2000));
    });
    settle();
    const Composition::Range* whole = composition()->range;
    struct Step
    {
        const char* what;
        std::function<void(Object&)> change;
        std::size_t ranges; // the clip ranges told of
        bool length; // whether the whole range was told of
    };
    const std::vector<Step> steps = {
        { "trim the first clip: the ones after it close up", [&](Object& e) { e.clips.at(clips[0]).duration = 500; },
            12, true },
        { "trim the last clip", [&](Object& e) { e.clips.at(clips[11]).duration = 700; }, 1, true },
        { "move the source window of a clip", [&](Object& e) { e.clips.at(clips[5]).sourcePosition = 300; }, 0, false },
        { "lengthen the first clip back", [&](Object& e) { e.clips.at(clips[0]).duration = 1000; }, 12, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::map<const Composition::Range*, std::pair<long long, long long>> before;
        for (const Composition::Range* range : composition()->ranges)
            before.emplace(range, std::make_pair(range->from, range->to));
        RangeChanges changes;
        editor.edit(timeline, step.change);
        settle();
        expectSound();
        for (const auto& [range, span] : changes.old) {
            EXPECT_EQ(before.at(range), span) << "a change tells the span the range had";
            EXPECT_NE(std::make_pair(range->from, range->to), span);
        }
        EXPECT_EQ(changes.count.erase(whole), step.length ? 1u : 0u);
        EXPECT_EQ(changes.count.size(), step.ranges);
        for (const auto& [range, told] : changes.count)
            EXPECT_EQ(told, 1) << "a range told of " << told << " times";
    }
}

TEST_F(ControllerTest, RemovingATimelineReleasesItsClipsFilesAndComposition)
{
    Clip* video = nullptr;
    auto* file = new Media::File();
    const Types::String path("/media/a.mp4");
    file->path = &path;
    const void* transition = nullptr;
    const void* preset = nullptr;
    editor.edit(timeline, [&](Object& e) {
        video = clipIn(e, { VideoTrack, 0, 3000 });
        video->file = file;
        Clip* title = clipIn(e, { TitleTrack, 100, 1000 });
        title->overlay = new Overlay::Preset();
        title->transition = new Transition::Object();
        transition = title->transition;
        preset = title->overlay;
    });
    EXPECT_FALSE(relations.storedConnections(transition).empty());
    ASSERT_EQ(media.files().size(), 1u) << "the clip's file is handed to the media side";
    settle();
    const int changesBefore = editor.timelineChanges;
    editor.remove(timeline);
    timeline = nullptr;
    EXPECT_EQ(editor.timelineChanges, changesBefore + 1);
    EXPECT_EQ(editor.clipsAtLastChange, 0u) << "one change empties the timeline before it goes";
    EXPECT_EQ(editor.timelineRemovals, 1);
    EXPECT_TRUE(media.files().empty());
    EXPECT_TRUE(compositions.compositions().empty());
    EXPECT_EQ(blanks.videoOut, 0);
    // Ranges let go of what they played before it was deleted.
    EXPECT_TRUE(relations.storedConnections(transition).empty());
    EXPECT_TRUE(relations.storedConnections(preset).empty());
}

// Counts the changes announced for every object of one type that `counted` accepts: composition ranges, the records
// of the relations of ranges.
template <class T> class ChangeCounter : public Message::View<T>
{
public:
    explicit ChangeCounter(std::function<bool(const T&)> counted = [](const T&) { return true; })
        : Message::Details::Agent("ChangeCounter", false)
        , counted(std::move(counted))
    {
        this->observeAllNewObjects(true);
    }
    int changes = 0;

protected:
    void changed(const T* object, const T*) override { changes += counted(*object) ? 1 : 0; }

private:
    std::function<bool(const T&)> counted;
};

// Counts the changes announced for each relation record of ranges, by target type: those announced already (the
// controller keeps one record per kind for all its clips) and those to come.
class RecordChanges : public Message::View<Connection::RawObject>
{
public:
    explicit RecordChanges(const Connection::Synchronizer& owner)
        : Message::Details::Agent("RecordChanges", false)
    {
        observeAllNewObjects(true);
        for (const auto& entry : owner.knownObjects())
            observe(entry.first);
    }
    // The changes of the records of each target type (the selection views' records list clips and are left out).
    std::map<std::string, int> changes;
    int total() const
    {
        int sum = 0;
        for (const auto& entry : changes)
            sum += entry.second;
        return sum;
    }

protected:
    void changed(const Connection::RawObject* record, const Connection::RawObject*) override
    {
        if (*record->targetType != typeid(Selection::Group))
            ++changes[record->targetType->name()];
    }
};

const std::string videoSourceType = typeid(Media::Source<Media::Video>).name();
const std::string audioSourceType = typeid(Media::Source<Media::Audio>).name();
const std::string pictureType = typeid(Types::Image).name();
const std::string presetType = typeid(Overlay::Preset).name();
const std::string transitionType = typeid(Transition::Object).name();

TEST_F(ControllerTest, ClipsThatGoTellTheirRangesAndRelationsOnce)
{
    // A closing project's clips go all at once: each one's range leaves without a change before; each relation
    // record its clips were connected through changes twice in all, whatever the number of clips: the connections
    // end while the ranges are listed, then the ranges are unlisted (the thumbnail record, whose connections stay
    // known as a withdrawn record's do, once). Emptied by an edit (a new project) or removed with its timeline
    // (exit), the same.
    for (const bool removeTimeline : { false, true }) {
        SCOPED_TRACE(removeTimeline ? "timeline removed" : "timeline emptied");
        if (!timeline)
            timeline = editor.addTimeline();
        const std::size_t sourcesBefore = relations.trackedSources();
        ChangeCounter<Composition::Range> ranges;
        const int clips = 12;
        std::vector<const void*> transitions;
        editor.edit(timeline, [&](Object& e) {
            for (int i = 0; i < clips / 2; ++i) {
                Clip* video = clipIn(e, { VideoTrack, i * 2000, 1000 });
                clipIn(e, { VideoAudioTrack, i * 2000, 1000 });
                if (i % 2 == 0) {
                    video->transition = new Transition::Object();
                    transitions.push_back(video->transition);
                }
            }
        });
        settle();
        RecordChanges records(relations);
        ranges.changes = 0;
        if (removeTimeline) {
            editor.remove(timeline);
            timeline = nullptr;
        } else {
            editor.edit(timeline, [](Object& e) {
                e.clips.clear();
                e.links.clear();
            });
        }
        EXPECT_EQ(ranges.changes, 0) << "a range that goes is removed, not changed first";
        EXPECT_EQ(records.changes,
            (std::map<std::string, int> {
                { videoSourceType, 2 }, { audioSourceType, 2 }, { transitionType, 2 }, { pictureType, 1 } }));
        for (const void* transition : transitions)
            EXPECT_TRUE(relations.storedConnections(transition).empty());
        EXPECT_EQ(relations.trackedSources(), sourcesBefore) << "no range stays listed";
    }
}

TEST_F(ControllerTest, ManyClipsTakenMovedOrLetGoChangeEachSharedRecordOnceOrTwice)
{
    // Loading, pasting or undoing a delete takes clips by the thousand, a trim of many moves their source windows, and
    // a delete lets them go: the relation records of the clips' ranges change a fixed number of times in each, not
    // once per clip, and every range ends up connected to what its clip holds.
    Clip* first = nullptr;
    std::set<const Clip*> staying;
    editor.edit(timeline, [&](Object& e) {
        first = clipIn(e, { VideoTrack, 0, 1000 });
        first->transition = new Transition::Object();
        Clip* title = clipIn(e, { TitleTrack, 0, 1000 });
        title->overlay = new Overlay::Preset();
        staying = { first, clipIn(e, { VideoAudioTrack, 0, 1000 }), title };
    });
    settle();
    const std::size_t sourcesBefore = relations.trackedSources();
    const int many = 300;
    std::vector<Clip*> made;
    std::vector<const void*> targets; // the transitions and title presets
    RecordChanges adding(relations);
    editor.edit(timeline, [&](Object& e) {
        for (int i = 1; i <= many; ++i) {
            Clip* video = clipIn(e, { VideoTrack, i * 2000, 1000 });
            made.push_back(video);
            made.push_back(clipIn(e, { VideoAudioTrack, i * 2000, 1000 }));
            if (i % 3 == 0) {
                video->transition = new Transition::Object();
                targets.push_back(video->transition);
            }
            if (i % 5 == 0) {
                Clip* title = clipIn(e, { TitleTrack, i * 2000, 1000 });
                title->overlay = new Overlay::Preset();
                targets.push_back(title->overlay);
                made.push_back(title);
            }
        }
    });
    const std::map<std::string, int> once { { videoSourceType, 1 }, { audioSourceType, 1 }, { presetType, 1 },
        { transitionType, 1 }, { pictureType, 1 } };
    EXPECT_EQ(adding.changes, once);
    for (const void* target : targets)
        EXPECT_EQ(relations.storedConnections(target).size(), 1u) << "each transition and preset has its range";
    settle();
    ASSERT_NE(composition(), nullptr);
    EXPECT_GE(composition()->ranges.size(), made.size() + 3);

    // Each moved window signals the clip's source again: the connections end in one change and come back in one.
    RecordChanges trimming(relations);
    editor.edit(timeline, [&](Object& e) {
        for (Clip* clip : made) {
            if (clip->type != TitleTrack)
                e.clips.at(clip).duration = 600;
        }
    });
    EXPECT_EQ(trimming.changes.at(videoSourceType), 2);
    EXPECT_EQ(trimming.changes.at(audioSourceType), 2);
    EXPECT_EQ(trimming.changes.at(transitionType), 2);
    EXPECT_LE(trimming.total(), 8);
    int kept = 0;
    for (const auto& placed : timeline->clips) {
        const Clip* clip = placed.first;
        for (const void* target :
            { static_cast<const void*>(clip->transition), static_cast<const void*>(clip->overlay) }) {
            if (target) {
                ++kept;
                EXPECT_EQ(relations.storedConnections(target).size(), 1u) << "signalled again, still connected";
            }
        }
    }
    EXPECT_GT(kept, 100) << "the rules drop the titles over what the trims left empty, not the rest";

    // A delete of all of them: every connection ends in one change of each record, every range is unlisted in one
    // more.
    RecordChanges deleting(relations);
    targets.clear();
    editor.edit(timeline, [&](Object& e) {
        for (const auto& placed : timeline->clips) {
            if (staying.count(placed.first))
                continue;
            for (const void* target : { static_cast<const void*>(placed.first->transition),
                     static_cast<const void*>(placed.first->overlay) }) {
                if (target)
                    targets.push_back(target);
            }
            e.removeClip(placed.first);
        }
    });
    EXPECT_EQ(deleting.changes,
        (std::map<std::string, int> { { videoSourceType, 2 }, { audioSourceType, 2 }, { presetType, 2 },
            { transitionType, 2 }, { pictureType, 1 } }));
    for (const void* target : targets)
        EXPECT_TRUE(relations.storedConnections(target).empty()) << "no deleted range stays connected";
    EXPECT_EQ(relations.trackedSources(), sourcesBefore) << "no deleted range stays listed";
    EXPECT_EQ(relations.storedConnections(first->transition).size(), 1u) << "the clip that stays keeps its own";
}

// Every relation record announced while it lives, but the selection views'.
class RecordWatcher : public Message::View<Connection::RawObject>
{
public:
    RecordWatcher()
        : Message::Details::Agent("RecordWatcher", false)
    {
        observeAllNewObjects(true);
    }
    // The target types of the records that list `source`.
    std::set<std::string> listing(const void* source) const
    {
        std::set<std::string> types;
        for (const auto& entry : knownObjects()) {
            const Connection::RawObject& record = *entry.first;
            if (*record.targetType != typeid(Selection::Group) && record.src2tgt.count(source))
                types.insert(record.targetType->name());
        }
        return types;
    }
};

// Offers a picture to a range the way the video stream provider hands out thumbnails.
class ThumbnailOffer : public Connection::View<Composition::Range, Types::Image>
{
public:
    ThumbnailOffer(const Composition::Range* range, const Types::Image* picture)
        : Message::Details::Agent("ThumbnailOffer", false)
    {
        addConnection(range, picture);
        removeConnection(range, picture);
    }
};

TEST_F(ControllerTest, EachClipTakesPartInTheRelationsOfItsKindOnly)
{
    // A video clip's range goes to its video source, its transition and the thumbnails; an own-audio clip's to its
    // audio source; a title's to its title preset. Nothing else lists them: a range listed by a relation takes part in
    // every connection made to it there.
    RecordWatcher records;
    Clip* video = nullptr;
    Clip* sound = nullptr;
    Clip* title = nullptr;
    editor.edit(timeline, [&](Object& e) {
        video = clipIn(e, { VideoTrack, 0, 4000 });
        sound = clipIn(e, { VideoAudioTrack, 0, 4000 });
        e.addLink(video, sound, 0);
        title = clipIn(e, { TitleTrack, 1000, 2000 });
        title->overlay = new Overlay::Preset();
    });
    settle();
    expectSound();
    const auto rangeOf = [&](const Clip* clip) -> const Composition::Range* {
        const ClipTiming& t = at(clip);
        for (const Composition::Range* range : composition()->ranges) {
            if (range->level == t.track && range->from == t.timestamp && range->to == t.timestamp + t.duration)
                return range;
        }
        return nullptr;
    };
    const Composition::Range* videoRange = rangeOf(video);
    const Composition::Range* soundRange = rangeOf(sound);
    const Composition::Range* titleRange = rangeOf(title);
    ASSERT_NE(videoRange, nullptr);
    ASSERT_NE(soundRange, nullptr);
    ASSERT_NE(titleRange, nullptr);
    const std::string& videoSource = videoSourceType;
    const std::string& audioSource = audioSourceType;
    const std::string& picture = pictureType;
    const std::string& preset = presetType;
    const std::string& transition = transitionType;
    EXPECT_EQ(records.listing(videoRange), (std::set<std::string> { videoSource, picture }));
    EXPECT_EQ(records.listing(soundRange), (std::set<std::string> { audioSource }));
    EXPECT_EQ(records.listing(titleRange), (std::set<std::string> { preset }));

    // A transition given later, a title preset replaced: the range is connected to what the clip holds now.
    editor.editClip(video, [](Clip& c) { c.transition = new Transition::Object(); });
    editor.editClip(title, [](Clip& c) { c.overlay = new Overlay::Preset(); });
    EXPECT_EQ(records.listing(videoRange), (std::set<std::string> { videoSource, picture, transition }));
    EXPECT_EQ(records.listing(titleRange), (std::set<std::string> { preset }));
    EXPECT_EQ(relations.storedConnections(video->transition).size(), 1u);
    EXPECT_EQ(relations.storedConnections(title->overlay).size(), 1u);

    // A thumbnail made for the video clip's range becomes its preview; the others have none to take.
    const Types::Image thumbnail;
    for (const Composition::Range* range : { videoRange, soundRange, titleRange })
        const ThumbnailOffer offer(range, &thumbnail);
    EXPECT_NE(video->preview, nullptr);
    EXPECT_EQ(sound->preview, nullptr);
    EXPECT_EQ(title->preview, nullptr);
}

TEST_F(ControllerTest, ClipsThatFillAnEmptyTimelineNameItsCompositionFromTheStart)
{
    // An emptied timeline shows no composition; the clips that fill it again (an undo, a paste) bring it back with
    // their ranges naming it already, without a change of each range after.
    editor.edit(timeline, [&](Object& e) { clipIn(e, { VideoTrack, 0, 1000 }); });
    settle();
    editor.edit(timeline, [](Object& e) {
        e.clips.clear();
        e.links.clear();
    });
    settle();
    EXPECT_EQ(timeline->composition, nullptr);
    const Composition::Object* hidden = composition();
    ASSERT_NE(hidden, nullptr);
    int reparented = 0;
    struct ParentWatch : Message::View<Composition::Range>
    {
        explicit ParentWatch(int& count)
            : Message::Details::Agent("ParentWatch", false)
            , count(count)
        {
            observeAllNewObjects(true);
        }
        void changed(const Composition::Range* range, const Composition::Range* old) override
        {
            count += range->parent != old->parent ? 1 : 0;
        }
        int& count;
    } watch(reparented);
    editor.edit(timeline, [&](Object& e) {
        for (int i = 0; i < 4; ++i) {
            Clip* video = clipIn(e, { VideoTrack, i * 1000, 1000 });
            e.addLink(video, clipIn(e, { VideoAudioTrack, i * 1000, 1000 }), 0);
        }
    });
    settle();
    expectSound();
    EXPECT_EQ(timeline->composition, hidden);
    EXPECT_EQ(reparented, 0);
    for (const Composition::Range* range : hidden->ranges)
        EXPECT_EQ(range->parent, hidden);
}

TEST_F(ControllerTest, AFileIsReleasedWhenItsLastClipLeaves)
{
    auto* file = new Media::File();
    Clip* a = nullptr;
    Clip* b = nullptr;
    editor.edit(timeline, [&](Object& e) {
        a = clipIn(e, { VideoTrack, 0, 3000 });
        b = clipIn(e, { VideoTrack, 3000, 3000 });
        a->file = b->file = file;
    });
    editor.edit(timeline, [&](Object& e) { e.removeClip(a); });
    EXPECT_EQ(media.removed, 0);
    editor.edit(timeline, [&](Object& e) { e.removeClip(b); });
    EXPECT_EQ(media.removed, 1);
}

TEST_F(ControllerTest, RequestsForTimelinesItDoesNotOwnChangeNothing)
{
    Object stranger;
    editor.send(TitleAddRequest(&stranger, new Overlay::Preset(), 0, 1000)); // deleted, not leaked
    editor.send(TransitionAddRequest(&stranger, nullptr, new Transition::Object(), 2000));
    editor.send(SplitRequest(&stranger, {}));
    EXPECT_TRUE(stranger.clips.empty());
    EXPECT_TRUE(media.files().empty());
}

TEST_F(ControllerTest, ASecondTimelineGetsItsOwnEngines)
{
    Object* second = editor.addTimeline();
    Clip* clip = nullptr;
    editor.edit(second, [&](Object& e) {
        clip = clipIn(e, { VideoTrack, 0, 1000 });
        clip->timeline = second;
    });
    EXPECT_EQ(compositions.compositions().size(), 2u);
    EXPECT_EQ(second->clips.size(), 1u);
    EXPECT_TRUE(timeline->clips.empty());
    editor.remove(second);
    EXPECT_EQ(compositions.compositions().size(), 1u);
}

TEST_F(ControllerTest, ClipChangesRebindTheirObjectsAndDeleteWhatTheyReplace)
{
    Clip* clip = nullptr;
    editor.edit(timeline, [&](Object& e) { clip = clipIn(e, { VideoTrack, 0, 3000 }); });
    // Effects: nulls and audio effects leave a video clip, a run of equal ids keeps its last entry, and what the
    // list lost is deleted (the run under LeakSanitizer shows nothing is leaked or freed twice).
    struct AudioEffect : Effect::Object
    {
        int type() const override { return AUDIO_EFFECT; }
    };
    auto* first = new Effect::Object();
    first->id = 5;
    auto* second = new Effect::Object();
    second->id = 5;
    auto* other = new Effect::Object();
    other->id = 7;
    editor.editClip(clip, [&](Clip& c) { c.effects = { first, nullptr, second, new AudioEffect(), other }; });
    EXPECT_EQ(clip->effects, (std::deque<const Effect::Object*> { second, other }));
    editor.editClip(clip, [&](Clip& c) { c.effects = { other }; });
    EXPECT_EQ(clip->effects, (std::deque<const Effect::Object*> { other }));
    editor.editClip(clip, [](Clip& c) { c.transition = new Transition::Object(); });
    editor.editClip(clip, [](Clip& c) { c.transition = new Transition::Object(); });
    const Types::String name("renamed");
    editor.editClip(clip, [&](Clip& c) { c.name = &name; });
    ASSERT_NE(clip->name, nullptr);
    EXPECT_NE(clip->name, &name) << "the engine keeps its own copy";
    EXPECT_EQ(*clip->name, QString("renamed"));
}

// A second timeline view beside the editor, as the scene and the inspectors are: it follows the clips of the
// timeline it observes and lists them as selectables.
class ClipWatcher : public Timeline::View
{
public:
    explicit ClipWatcher(const Object* timeline)
        : Message::Details::Agent("ClipWatcher", false)
    {
        timelineObserve(timeline);
    }
    std::set<const Clip*> knownClips() const
    {
        std::set<const Clip*> clips;
        for (const auto& entry : Message::View<Clip>::knownObjects())
            clips.insert(entry.first);
        return clips;
    }
    const std::set<const Clip*>& selectables() const { return selection().selectables; }
};

std::set<const Clip*> clipsOf(const Object& timeline)
{
    std::set<const Clip*> clips;
    for (const auto& entry : timeline.clips)
        clips.insert(entry.first);
    return clips;
}

// Edits of every kind that change a few clips of a timeline among many: after each, the composition holds exactly
// the ranges the timeline calls for (clip spans, black under titles on the video track and under the last clip's
// closing transition, silence under its own audio), and every view knows and lists exactly the timeline's clips.
TEST_F(ControllerTest, RandomEditsKeepTheCompositionAndEveryViewInStep)
{
    const unsigned seed = walkSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with SPLICERLY_WALK_SEED)");
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto anyClip = [&](bool videoOnly) -> const Clip* {
        std::vector<const Clip*> candidates = clipsInPlacementOrder(*timeline);
        if (videoOnly) {
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                 [this](const Clip* clip) { return timeline->clips.at(clip).track != VideoTrack; }),
                candidates.end());
        }
        return candidates.empty() ? nullptr : candidates[pick(static_cast<int>(candidates.size()))];
    };
    ClipWatcher watcher(timeline);
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int choice = pick(12);
        const Clip* clip = anyClip(choice >= 8 && choice < 10);
        if (choice < 3 || !clip) {
            editor.edit(timeline, [&](Object& e) {
                const long long start = pick(30000);
                const long long length = 10 + pick(6000);
                const TrackType tracks[] = { VideoTrack, VideoTrack, VideoTrack, TitleTrack, FreeAudioTrack };
                const TrackType track = tracks[pick(5)];
                Clip* added = clipIn(e, { track, start, length }, track == VideoTrack && pick(3) == 0); // stills
                if (added->type == VideoTrack && !added->unlimitedDuration && pick(2) == 0) {
                    e.addLink(added, clipIn(e, { VideoAudioTrack, start, length }), 0); // the same source's sound
                } else if (added->type == VideoTrack && pick(3) == 0) {
                    added->type = TitleTrack; // a title on the video track
                    added->unlimitedDuration = true;
                }
            });
        } else if (choice < 5) {
            editor.edit(timeline, [&](Object& e) { e.clips.at(clip).timestamp = pick(30000); });
        } else if (choice < 6) {
            editor.edit(timeline, [&](Object& e) { e.clips.at(clip).duration = Clip::MIN_DURATION + pick(6000); });
        } else if (choice < 8) {
            editor.edit(timeline, [&](Object& e) { e.removeClip(clip); });
        } else if (choice < 10) {
            if (!clip->transition)
                editor.editClip(clip, [](Clip& c) { c.transition = new Transition::Object(); });
            editor.edit(timeline, [&](Object& e) { e.clips.at(clip).transitionDuration = pick(3000); });
        } else if (choice < 11) {
            editor.editClip(clip, [](Clip& c) { c.broken = !c.broken; });
        } else {
            editor.select(clip);
        }
        settle();
        for (const auto& line : Audit::check(*timeline))
            FAIL() << line;
        ASSERT_NE(composition(), nullptr);
        for (const auto& line : Audit::checkComposition(*timeline, *composition()))
            FAIL() << line;
        const std::set<const Clip*> clips = clipsOf(*timeline);
        ASSERT_EQ(watcher.knownClips(), clips);
        ASSERT_EQ(watcher.selectables(), clips);
        for (const Clip* selected : editor.selected())
            ASSERT_EQ(clips.count(selected), 1u) << "a selected clip that left the timeline";
    }
}

} // namespace
} // namespace TimelineTest
