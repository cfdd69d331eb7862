// A voice-over on a shown timeline panel: the real capture controller records from a generated input device, driven
// as the voice-over panel drives it, while the real media and timeline controllers turn the recorded file into a
// clip. The growing clip at the playhead, the clip that replaces it, a failed take, and two records of which one
// stops.
#include "FakeAudioClipItem.h"
#include "ScenarioStage.h"

#include "Capture/CaptureFixture.h"

#include "logic/Capture/Engine.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTime>

#include <boost/exception/exception.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace TimelineViewTest;
using Capture::Audio;
using CaptureTest::Requester;
using CaptureTest::waitFor;
using RecordState = Capture::Audio::State;
using Lines = std::vector<std::string>;

class VoiceOver : public CaptureTest::CaptureFixture
{
protected:
    void SetUp() override { useInput(CaptureTest::toneInput()); }

    // The record the voice-over panel adds for the only input.
    void addRecord(Requester& voice, Audio& record)
    {
        record.deviceId = onlyInput();
        ASSERT_FALSE(record.deviceId.empty());
        voice.add(record);
        ASSERT_NE(record.filePath, nullptr);
    }
    // Starts a take as the panel does: the input is prepared, then recorded.
    void start(Requester& voice, const Audio& record)
    {
        voice.setState(record, RecordState::Prepared);
        voice.setState(record, RecordState::Recording);
        ASSERT_EQ(record.state, RecordState::Recording) << record.errorString->toStdString();
    }
    TimelineScene::FakeAudioClipItem* growing() const { return stage.scene()->recordingItem(); }
    // The label of the growing clip: the time recorded as hh:mm:ss, then the file's name.
    static QString label(const Audio& record)
    {
        return QTime(0, 0).addMSecs(int(record.duration)).toString("hh:mm:ss") + " - "
            + QFileInfo(*record.filePath).fileName();
    }
    // While the take runs the growing clip stands at `position` on `track`, as long as the take so far, labelled,
    // selected; returns when `ms` are recorded.
    void watchGrowth(const Audio& record, TrackType track, long long position, long long ms)
    {
        ASSERT_NE(growing(), nullptr);
        EXPECT_EQ(growing()->timing().track, track);
        EXPECT_EQ(growing()->timing().trackLevel, 0);
        EXPECT_EQ(growing()->timing().timestamp, position);
        EXPECT_EQ(stage.scene()->clipItemMap().size(), stage.model().clips.size()) << "the growing clip is no clip";
        ASSERT_TRUE(waitFor([&] { return record.duration >= ms; }));
        // A poll may land between the checks: read what the scene was last told.
        ASSERT_TRUE(waitFor([&] { return growing()->timing().duration == record.duration; }, 500));
        EXPECT_EQ(growing()->displayText(), label(record));
        EXPECT_TRUE(growing()->isSelected());
        EXPECT_EQ(growing()->scenePos().x(), position);
    }
    // After the stop: the clip the recorded file became, at `position` on `track`, as long as the take, selected,
    // audited.
    void expectRecordedClip(const Audio& record, TrackType track, long long position, std::size_t clipsBefore)
    {
        ASSERT_TRUE(stage.waitForClips(clipsBefore + 1)) << "the recorded file opens and becomes a clip";
        const Clip* made = nullptr;
        for (const auto& [clip, timing] : stage.model().clips) {
            if (clip->file && clip->file->path && *clip->file->path == *record.filePath)
                made = clip;
        }
        ASSERT_NE(made, nullptr);
        const ClipTiming& timing = stage.model().clips.at(made);
        EXPECT_EQ(made->type, VideoAudioTrack) << "an audio clip";
        EXPECT_EQ(timing.track, track);
        EXPECT_EQ(timing.trackLevel, 0);
        EXPECT_EQ(timing.timestamp, position);
        // The take ran on after the last poll that the panel showed, by less than one poll of 100 ms; a busy
        // machine's generated device may be a little behind the clock when the take stops.
        EXPECT_LE(timing.duration, record.duration + 100);
        EXPECT_GE(timing.duration, record.duration - 250);
        EXPECT_EQ(stage.editor.selected(), (std::set<const Clip*> { made }));
        EXPECT_NE(stage.scene()->clipItem(made), nullptr);
        for (const auto& line : Timeline::Audit::check(stage.model()))
            ADD_FAILURE() << line;
    }

    ScenarioStage stage;
};

TEST_F(VoiceOver, OnAnEmptyVideoLaneTheTakeBecomesAFreeAudioClipAtTheStart)
{
    Audio record;
    Capture::Controller controller;
    Requester voice;
    addRecord(voice, record);
    QSignalSpy focus(stage.scene(), &TimelineScene::focusRequested);

    voice.setState(record, RecordState::Prepared);
    EXPECT_EQ(growing(), nullptr) << "monitoring shows nothing";
    voice.setState(record, RecordState::Recording);
    ASSERT_EQ(record.state, RecordState::Recording) << record.errorString->toStdString();
    watchGrowth(record, FreeAudioTrack, 0, 1200);
    EXPECT_TRUE(growing()->displayText().startsWith("00:00:01 - Rec-1-"));

    voice.setState(record, RecordState::Idle);
    EXPECT_EQ(growing(), nullptr);
    EXPECT_EQ(stage.log->lines, (Lines { "clip " + record.filePath->toStdString() + " track 5 level 0 @0 select" }));
    EXPECT_EQ(focus.count(), 0) << "the focus is asked for on the next pass";
    expectRecordedClip(record, FreeAudioTrack, 0, 0);
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(VoiceOver, WithVideoOnTheTimelineTheTakeBecomesALinkedAudioClipAtThePlayhead)
{
    stage.panel.addFiles({ QString::fromStdString(GeneratedMedia::mp4()) });
    ASSERT_TRUE(stage.waitForClips(2));
    ASSERT_TRUE(stage.attachPlayhead());
    stage.markers.moveTo(2500);
    ControllerWorld::settle();
    stage.log->lines.clear();

    Audio record;
    Capture::Controller controller;
    Requester voice;
    addRecord(voice, record);
    start(voice, record);
    watchGrowth(record, LinkedAudioTrack, 2500, 1000);
    // The movie played on far slower than the take was spoken (200 ms of it in a second): the take is added where it
    // began, at its own length all the same.
    stage.markers.moveTo(2700);
    voice.setState(record, RecordState::Idle);
    EXPECT_EQ(growing(), nullptr);
    EXPECT_EQ(stage.log->lines, (Lines { "clip " + record.filePath->toStdString() + " track 3 level 0 @2500 select" }));
    expectRecordedClip(record, LinkedAudioTrack, 2500, 2);
}

TEST_F(VoiceOver, AFailedTakeRemovesTheGrowingClipAndAddsNothing)
{
    Audio record;
    Capture::Controller controller;
    Requester voice;
    addRecord(voice, record);
    QSignalSpy focus(stage.scene(), &TimelineScene::focusRequested);
    start(voice, record);
    watchGrowth(record, FreeAudioTrack, 0, 300);

    // The engine's worker fails; the next poll ends the take in the error state.
    std::thread worker(
        [&] { controller.engineOf(&record)->OnException(boost::copy_exception(std::runtime_error("disk full"))); });
    worker.join();
    controller.poll();
    ASSERT_EQ(record.state, RecordState::Failed);
    EXPECT_EQ(growing(), nullptr);
    EXPECT_TRUE(stage.log->lines.empty());
    CaptureTest::runFor(300);
    ControllerWorld::settle();
    EXPECT_TRUE(stage.model().clips.empty());
    EXPECT_EQ(focus.count(), 1) << "the focus comes back all the same";
    for (QGraphicsItem* item : stage.scene()->items())
        EXPECT_EQ(dynamic_cast<TimelineScene::FakeAudioClipItem*>(item), nullptr);
}

TEST_F(VoiceOver, OfTwoRecordsTheOneThatStoppedGivesTheFile)
{
    Audio idle;
    Audio taken;
    Capture::Controller controller;
    Requester voice;
    addRecord(voice, idle); // known first, never recorded
    addRecord(voice, taken);
    start(voice, taken);
    watchGrowth(taken, FreeAudioTrack, 0, 500);
    voice.setState(taken, RecordState::Idle);
    EXPECT_EQ(stage.log->lines, (Lines { "clip " + taken.filePath->toStdString() + " track 5 level 0 @0 select" }));
    expectRecordedClip(taken, FreeAudioTrack, 0, 0);

    // A take of the first record ends on the clip's lane after it, at the playhead, which the first clip moved.
    ASSERT_TRUE(stage.attachPlayhead());
    stage.markers.moveTo(stage.model().clips.begin()->second.duration + 300);
    ControllerWorld::settle();
    const long long at = stage.playhead();
    stage.log->lines.clear();
    start(voice, idle);
    watchGrowth(idle, FreeAudioTrack, at, 300);
    voice.setState(idle, RecordState::Idle);
    EXPECT_EQ(stage.log->lines,
        (Lines { "clip " + idle.filePath->toStdString() + " track 5 level 0 @" + std::to_string(at) + " select" }));
    expectRecordedClip(idle, FreeAudioTrack, at, 1);
}

} // namespace
