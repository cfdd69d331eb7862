// The typed views of the run-time records: which hooks one change fires, in which order, and the state requests that
// State::View sends. Each case edits a record that the view owns through a setter chain, so the view's own change
// hooks run exactly as an observer's would.
#include "Capture/View.h"
#include "Device/View.h"
#include "Preview/View.h"
#include "State/View.h"
#include "Stream/View.h"
#include "Task/View.h"
#include "Timeline/Object.h"
#include "Types/String.h"

#include "FakeStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Owns one record and runs each case's edit through a change chain.
template <class View, class Record> class Recorder : public View
{
public:
    Recorder()
        : Message::Details::Agent("Recorder", false)
    { }
    // The set-up runs before the record is added, so its edits fire no change hook. Adding can
    // itself write to the journal; clearing it afterwards leaves only what edit() causes.
    void start(const std::function<void(Record&)>& setUp)
    {
        setUp(record);
        this->doAdd(&record, true);
        journal.clear();
    }
    // The chain is a local of this function, so it is finished and destroyed before the caller
    // reads the journal.
    void edit(const std::function<void(Record&)>& change)
    {
        // `this->` is needed twice over: the base class depends on a template parameter, so its
        // members aren't found by plain name, and the parameter `change` hides the member function
        // of the same name.
        auto chain = this->change(&record);
        change(*chain.value);
    }

    // Public, because the last state test takes its address to forget and observe the record by
    // hand.
    Record record;
    Journal journal;
};

// One row of a table test. `before` prepares the record silently, `change` is the edit under test,
// and `expected` is the complete journal in order, so an empty list states that no hook may fire.
template <class Record> struct Case
{
    const char* name;
    std::function<void(Record&)> before;
    std::function<void(Record&)> change;
    Journal expected;
};

// Both template arguments have to be spelled out by the callers: the view type appears in no
// parameter, and the record type can't be deduced from a braced list.
template <class Recorder, class Record> void runCases(const std::vector<Case<Record>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new view with a new record, so no field or journal entry carries over
        // to the next one.
        Recorder view;
        view.start(c.before);
        view.edit(c.change);
        // The whole journal is compared, so a missing, an extra and a misplaced hook all fail the
        // case. EXPECT lets the remaining cases run.
        EXPECT_EQ(view.journal, c.expected);
    }
}

// Serves as a set-up that keeps the default record and as a change that edits nothing. As a change
// it shows what the view reports when only its own comparison of old and new values can cause a
// hook.
template <class Record> void nothing(Record&) { }

// Streams ---------------------------------------------------------------------------------------------------------

using StreamRecord = Stream::Object<Media::Video, Fake::Stream>;

class StreamRecorder : public Recorder<Stream::View<Media::Video, Fake::Stream>, StreamRecord>
{
protected:
    void sourceChanged() override { journal.push_back("sourceChanged"); }
    void implChanged() override { journal.push_back("implChanged"); }
    void versionChanged() override { journal.push_back("versionChanged"); }
    void isUsing(bool on) override { journal.push_back(std::string("isUsing ") + (on ? "on" : "off")); }
    void isAvailable(bool on) override { journal.push_back(std::string("isAvailable ") + (on ? "on" : "off")); }
    // No expected list contains this text, so a call that arrives through this form fails the
    // case. The single-field hooks are expected to fire although this override forwards nothing.
    void streamChanged(const StreamRecord*, const StreamRecord*, const StreamRecord*) override
    {
        journal.push_back("streamChanged with three arguments");
    }
};

const Media::Video someVideo;
// Two separate streams, so that putting the second in place of the first counts as a changed
// `impl`.
const auto someStream = Fake::makeStream();
const auto otherStream = Fake::makeStream();

// The common starting point: a built stream at version 1 that nobody uses. `isUsing` is left alone
// so that a case can turn it on.
void available(StreamRecord& r)
{
    r.source = &someVideo;
    r.impl = someStream;
    r.version = 1;
    r.isAvailable = true;
}

// A hook depends on whether its field differs between the old and the new record, not on whether
// the edit assigned it.
TEST(StreamViews, OneChangeFiresAHookPerChangedFieldInFieldOrder)
{
    runCases<StreamRecorder, StreamRecord>({
        { "turning availability off", available, [](StreamRecord& r) { r.isAvailable = false; },
            { "isAvailable off" } },
        { "installing a new build", available,
            [](StreamRecord& r) {
                r.impl = otherStream;
                r.version += 1;
                // Already true from the set-up, so this assignment fires nothing. The version goes
                // from 1 to 2, which leaves implChanged and versionChanged as the only entries.
                r.isAvailable = true;
            },
            { "implChanged", "versionChanged" } },
        { "rebuilt after being unavailable",
            [](StreamRecord& r) {
                available(r);
                // Starts unavailable with everything else filled in, so the same edit as in the
                // case before now also reports isAvailable on, after the other two.
                r.isAvailable = false;
            },
            [](StreamRecord& r) {
                r.impl = otherStream;
                r.version += 1;
                r.isAvailable = true;
            },
            { "implChanged", "versionChanged", "isAvailable on" } },
        { "taking the stream", available, [](StreamRecord& r) { r.isUsing = true; }, { "isUsing on" } },
        { "a new source", nothing<StreamRecord>, [](StreamRecord& r) { r.source = &someVideo; }, { "sourceChanged" } },
        { "preview and its time only", available,
            [](StreamRecord& r) {
                // Neither of these two fields has a hook of its own in this view, hence the empty
                // expected list.
                r.preview = otherStream;
                r.previewTime = 500;
            },
            {} },
    });
}

// Forgetting is reported like a change from the record back to a default one, so a user of the
// stream hears that source, stream and version are gone and that both flags went off.
TEST(StreamViews, ForgettingAnAvailableStreamInUseReportsEveryHandOverField)
{
    StreamRecord owned;
    available(owned);
    // Needed for the "isUsing off" entry: available() doesn't set the flag, and a flag that was
    // never on has nothing to report.
    owned.isUsing = true;
    StreamRecorder view;
    view.streamObserve(&owned);
    // Observing a filled record is reported too; only what forgetting causes should be compared.
    view.journal.clear();

    view.streamForget(&owned);

    EXPECT_EQ(
        view.journal, Journal({ "sourceChanged", "implChanged", "versionChanged", "isUsing off", "isAvailable off" }));
    EXPECT_FALSE(view.streamIsObserved(&owned));
}

// An owner of every new stream record, as the providers are.
class StreamOwner : public Stream::View<Media::Video, Fake::Stream>
{
public:
    // Agent isn't a direct base but is named here because it is a virtual one, which the most
    // derived class has to construct itself.
    StreamOwner()
        : Message::Details::Agent("StreamOwner", false)
    {
        this->ownAllNewObjects(true);
    }
    // The records come from the requesting view's chain and nobody else in the test frees them, so
    // this owner does. The loop runs before the base class is destroyed.
    ~StreamOwner() override
    {
        for (StreamRecord* record : taken)
            delete record;
    }
    std::vector<StreamRecord*> taken;

protected:
    // Keeps the pointer for the checks and the clean-up, then passes the request on. The base call
    // has to stay, since the override would otherwise replace the view's own handling of it.
    void addRequested(StreamRecord* record) override
    {
        taken.push_back(record);
        Stream::View<Media::Video, Fake::Stream>::addRequested(record);
    }
};

TEST(StreamViews, ChangeWithoutARecordOnAnEmptyViewAddsANewRecord)
{
    // Declared before the consumer and so destroyed after it: the consumer, which still observes
    // the record, is gone by the time the owner deletes it.
    StreamOwner owner;
    StreamRecorder consumer;
    {
        // The consumer knows no record yet, so the chain supplies a new one to fill in. The inner
        // block ends the chain before the checks look for the result.
        auto chain = consumer.streamChange();
        chain.value->source = &someVideo;
    }
    // An ASSERT, because front() on an empty vector would be undefined behaviour in the lines
    // below.
    ASSERT_EQ(owner.taken.size(), 1u);
    EXPECT_EQ(owner.taken.front()->source, &someVideo);
    EXPECT_TRUE(owner.streamIsOwned(owner.taken.front()));
    EXPECT_TRUE(consumer.streamIsObserved(owner.taken.front()));
    EXPECT_FALSE(consumer.streamIsOwned(owner.taken.front()));
}

// Previews --------------------------------------------------------------------------------------------------------

using PreviewRecord = Preview::Object<Transition::Object>;

const Transition::Object firstTransition;
const Transition::Object secondTransition;
const Composition::Object firstComposition;

class PreviewRecorder : public Recorder<Preview::View<Transition::Object>, PreviewRecord>
{
protected:
    // Tells only firstTransition apart; every other previous target reads as "none". That is
    // enough here, since the cases replace either the first transition or no target.
    void targetChanged(const PreviewRecord*, const Transition::Object* previous) override
    {
        journal.push_back(previous == &firstTransition ? "targetChanged from first" : "targetChanged from none");
    }
    void compositionChanged(const PreviewRecord*, const Composition::Object* previous) override
    {
        journal.push_back(previous ? "compositionChanged from built" : "compositionChanged from none");
    }
    void previewChanged() override { journal.push_back("previewChanged"); }
};

// previewChanged comes first and for every difference in the record. The hooks for target and
// composition follow only if that pointer changed, and they are handed the old one.
TEST(PreviewViews, TargetAndCompositionChangesReportWhatWasThereBefore)
{
    const auto withFirst = [](PreviewRecord& r) { r.target = &firstTransition; };
    // The two-argument change still reaches the argument-free hook; the replaced three-argument form does not.
    runCases<PreviewRecorder, PreviewRecord>({
        { "duration only", withFirst, [](PreviewRecord& r) { r.duration = 3000; }, { "previewChanged" } },
        { "files only", withFirst, [](PreviewRecord& r) { r.files.push_back(nullptr); }, { "previewChanged" } },
        { "another target", withFirst, [](PreviewRecord& r) { r.target = &secondTransition; },
            { "previewChanged", "targetChanged from first" } },
        { "first target and built composition", nothing<PreviewRecord>,
            [](PreviewRecord& r) {
                r.target = &firstTransition;
                r.composition = &firstComposition;
            },
            { "previewChanged", "targetChanged from none", "compositionChanged from none" } },
    });
}

// Capture ---------------------------------------------------------------------------------------------------------

class CaptureRecorder : public Recorder<Capture::AudioView, Capture::Audio>
{
protected:
    void captureStarted() override { journal.push_back("started"); }
    void captureStopped() override { journal.push_back("stopped"); }
    void captureErrored() override { journal.push_back("errored"); }
};

// The hooks follow from the pair of old and new state: entering Recording starts, leaving it
// stops, entering Failed is an error. Going from Recording to Failed does two of these, and the
// stop is reported before the error.
TEST(CaptureViews, StateTransitionsBecomeStartedStoppedAndErrored)
{
    using State = Capture::Audio::State;
    // Makes the function that puts a record into the given state, for use as set-up and as change.
    // The state is captured by value because the returned function outlives this call.
    const auto in = [](State s) { return [s](Capture::Audio& r) { r.state = s; }; };
    runCases<CaptureRecorder, Capture::Audio>({
        { "idle to prepared", in(State::Idle), in(State::Prepared), {} },
        { "prepared to recording", in(State::Prepared), in(State::Recording), { "started" } },
        { "recording to idle", in(State::Recording), in(State::Idle), { "stopped" } },
        { "recording to failed", in(State::Recording), in(State::Failed), { "stopped", "errored" } },
        { "prepared to failed", in(State::Prepared), in(State::Failed), { "errored" } },
        { "failed to idle", in(State::Failed), in(State::Idle), {} },
        { "failed to recording", in(State::Failed), in(State::Recording), { "started" } },
        { "levels while recording", in(State::Recording),
            [](Capture::Audio& r) {
                // The state stays Recording, so new values for duration, peak and volume fire none
                // of the three hooks.
                r.duration = 1200;
                r.peakValue = 0.7;
                r.volume = 80;
            },
            {} },
    });
}

// Devices ---------------------------------------------------------------------------------------------------------

using VideoOutput = Device::Output<Media::Video>;
using AudioOutput = Device::Output<Media::Audio>;

// This recorder overrides the playback hook that takes the record, and the audio one below
// overrides the form without arguments, so both forms are exercised. A "?" in the journal means
// that the hook was handed some other record.
class VideoOutputRecorder : public Recorder<Device::View<VideoOutput>, VideoOutput>
{
protected:
    void playbackChanged(const VideoOutput* r) override { journal.push_back(r == &record ? "playback" : "?"); }
    void paddingChanged() override { journal.push_back("padding"); }
    void geometryChanged() override { journal.push_back("geometry"); }
    void fullScreenChanged() override { journal.push_back("fullScreen"); }
};

class AudioOutputRecorder : public Recorder<Device::View<AudioOutput>, AudioOutput>
{
protected:
    void playbackChanged() override { journal.push_back("playback"); }
    void volumeChanged(const AudioOutput* r) override { journal.push_back(r == &record ? "volume" : "?"); }
};

const Playback::Object somePlayback;

TEST(DeviceViews, OutputChangesAreReportedPerAspect)
{
    runCases<VideoOutputRecorder, VideoOutput>({
        { "both sides of the size", nothing<VideoOutput>,
            [](VideoOutput& r) {
                // Width and height share one hook, which fires once even if both change.
                r.width = 640;
                r.height = 360;
            },
            { "geometry" } },
        { "height only", nothing<VideoOutput>, [](VideoOutput& r) { r.height = 360; }, { "geometry" } },
        { "everything", nothing<VideoOutput>,
            [](VideoOutput& r) {
                // Assigned in the reverse of the expected order, which shows that the view decides
                // the order of the hooks and the edit doesn't.
                r.fullScreen = true;
                r.width = 1920;
                r.paddingColor = 0xff202020;
                r.playback = &somePlayback;
            },
            { "playback", "padding", "geometry", "fullScreen" } },
        { "same values", nothing<VideoOutput>, nothing<VideoOutput>, {} },
    });
    // NaN compares unequal to itself, so a record whose volume is NaN reports a volume change even
    // when the edit touches nothing. A repeated 0.5 reports none.
    runCases<AudioOutputRecorder, AudioOutput>({
        { "volume", nothing<AudioOutput>, [](AudioOutput& r) { r.volume = 0.5; }, { "volume" } },
        { "same volume", [](AudioOutput& r) { r.volume = 0.5; }, [](AudioOutput& r) { r.volume = 0.5; }, {} },
        { "NaN volume stays NaN", [](AudioOutput& r) { r.volume = std::nan(""); }, nothing<AudioOutput>, { "volume" } },
        { "playback and volume", nothing<AudioOutput>,
            [](AudioOutput& r) {
                r.volume = 1.0;
                r.playback = &somePlayback;
            },
            { "playback", "volume" } },
    });
}

// Tasks -----------------------------------------------------------------------------------------------------------

class TaskRecorder : public Recorder<Task::View, Task::Object>
{
protected:
    void typeChanged() override { journal.push_back("type"); }
    void executorChanged() override { journal.push_back("executor"); }
    void progressChanged(const Task::Object* r) override { journal.push_back(r == &record ? "progress" : "?"); }
    void isStarted() override { journal.push_back("started"); }
    void isCancelled() override { journal.push_back("cancelled"); }
    void isFinished() override { journal.push_back("finished"); }
    void taskChanged(const Task::Object*, const Task::Object*, const Task::Object*) override
    {
        journal.push_back("taskChanged with three arguments");
    }
};

// Exists to have an address: a task pointing at it differs from one without an executor.
class NoWork : public Task::Object::Executor
{
    void execute() override { }
};
NoWork someExecutor;

// Type, executor and progress are compared like the values above. The three flags are heard only
// on their way from false to true, so turning `isStarted` back off leaves the journal empty.
TEST(TaskViews, FlagsFireWhenTheyTurnOnAndValuesWhenTheyDiffer)
{
    const auto started = [](Task::Object& r) { r.isStarted = true; };
    const auto halfway = [](Task::Object& r) { r.progress = 0.5; };
    runCases<TaskRecorder, Task::Object>({
        { "start", nothing<Task::Object>, started, { "started" } },
        { "started turned back off", started, [](Task::Object& r) { r.isStarted = false; }, {} },
        { "same progress", halfway, halfway, {} },
        { "progress", nothing<Task::Object>, halfway, { "progress" } },
        { "NaN progress", [](Task::Object& r) { r.progress = std::nan(""); }, nothing<Task::Object>, { "progress" } },
        { "everything at once", nothing<Task::Object>,
            [](Task::Object& r) {
                // All six fields change at once, with the flags set first, yet the values are
                // reported before the flags and "started" comes before "cancelled" and "finished".
                r.isFinished = r.isCancelled = r.isStarted = true;
                r.progress = 1.0;
                r.executor = &someExecutor;
                // Has to be something other than the default type, which is Playing as the next
                // test checks, or typeChanged wouldn't fire.
                r.type = Task::Object::Opening;
            },
            { "type", "executor", "progress", "started", "cancelled", "finished" } },
        { "cancel and finish", started,
            [](Task::Object& r) {
                // `isStarted` was on before and stays on, so it isn't reported again.
                r.isCancelled = true;
                r.isFinished = true;
            },
            { "cancelled", "finished" } },
    });
}

TEST(TaskRecords, DefaultExecutorRunsTheJobAndIgnoresTheReporter)
{
    struct Counting : Task::Object::Executor
    {
        void execute() override { ++runs; }
        int runs = 0;
    } executor;
    // The call has to go through the base class: the execute() declared in Counting hides the
    // base's overload that takes a reporter.
    Task::Object::Executor& job = executor;
    job.execute(nullptr);
    EXPECT_EQ(executor.runs, 1);
    EXPECT_EQ(Task::Object().type, Task::Object::Playing);
}

// Document state --------------------------------------------------------------------------------------------------

using Timeline_ = Timeline::Object;

// Hears the four state requests on one timeline, as the project-state controller does.
class StateRequestReceiver : public Message::Subscriber<State::SaveLoad<Timeline_>, State::UndoRedo<Timeline_>,
                                 State::CopyPaste<Timeline_>, State::Transaction<Timeline_>>
{
public:
    // One subscribe call covers the four message types, for this timeline alone.
    explicit StateRequestReceiver(const Timeline_* timeline)
        : Message::Details::Agent("StateRequestReceiver", false)
    {
        subscribe(timeline);
    }
    void notify(const State::SaveLoad<Timeline_>& m) override
    {
        // The path is optional and is written as "-" when null. Operations are written as numbers,
        // so the expected texts below also pin the values of the enumerators: Save is 0 and Flush
        // is 5.
        journal.push_back("saveLoad " + std::to_string(m.operation) + " " + (m.path ? m.path->toStdString() : "-"));
    }
    void notify(const State::UndoRedo<Timeline_>& m) override
    {
        journal.push_back("undoRedo " + std::to_string(m.operation));
    }
    void notify(const State::CopyPaste<Timeline_>& m) override
    {
        journal.push_back("copyPaste " + std::to_string(m.operation) + " at " + std::to_string(m.position));
    }
    void notify(const State::Transaction<Timeline_>& m) override
    {
        journal.push_back("transaction " + std::to_string(m.operation));
    }
    Journal journal;
};

class StateSender : public State::View<Timeline_>
{
public:
    StateSender()
        : Message::Details::Agent("StateSender", false)
    { }
};

// Six requests are sent and five are expected. Each entry shows the operation and, where there is
// one, the path or position that the message carried.
TEST(StateViews, RequestsReachTheAgentsOfTheirTimelineWithTheirFields)
{
    const Timeline_ timeline;
    const Timeline_ otherTimeline;
    const Types::String path(QStringLiteral("/projects/a.zvrj"));
    StateRequestReceiver receiver(&timeline);
    StateSender sender;

    sender.publish(State::SaveLoad<Timeline_>(&timeline, State::SaveLoad<Timeline_>::Save, &path));
    sender.publish(State::SaveLoad<Timeline_>(&timeline, State::SaveLoad<Timeline_>::Flush));
    sender.publish(State::UndoRedo<Timeline_>(&timeline, State::UndoRedo<Timeline_>::Redo));
    sender.publish(State::CopyPaste<Timeline_>(&timeline, State::CopyPaste<Timeline_>::Paste, 4200));
    sender.publish(State::Transaction<Timeline_>(&timeline, State::Transaction<Timeline_>::Rollback));
    // Concerns the other timeline, so it must not show up in the journal.
    sender.publish(State::UndoRedo<Timeline_>(&otherTimeline, State::UndoRedo<Timeline_>::Undo));

    EXPECT_EQ(receiver.journal,
        Journal(
            { "saveLoad 0 /projects/a.zvrj", "saveLoad 5 -", "undoRedo 1", "copyPaste 2 at 4200", "transaction 2" }));
}

class StateRecorder : public Recorder<State::View<Timeline_>, State::Object<Timeline_>>
{
protected:
    void stateAdded() override { journal.push_back("added"); }
    void stateChanged() override { journal.push_back("changed"); }
    void stateRemoved() override { journal.push_back("removed"); }
};

// The same view goes through an edit, a forget and a new observe, and the journal runs on across
// all three.
TEST(StateViews, HooksAreRenamedAfterTheRecordAndForwardToTheirTwins)
{
    StateRecorder view;
    view.start([](State::Object<Timeline_>&) {});
    view.edit([](State::Object<Timeline_>& r) { r.canUndo = true; });
    view.stateForget(&view.record);
    // A change reaches the argument-free hook once through each of the framework's two change forms; so do the
    // default-record changes that accompany observing and forgetting.
    EXPECT_EQ(view.journal, Journal({ "changed", "changed", "changed", "removed" }));
    // Observing again appends to the journal, so only its last two entries are checked: the
    // addition, then a change.
    view.stateObserve(&view.record);
    EXPECT_EQ(view.journal.back(), "changed");
    EXPECT_EQ(view.journal[view.journal.size() - 2], "added");
}

} // namespace
