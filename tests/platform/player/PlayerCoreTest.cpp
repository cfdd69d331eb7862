// The player core over generated media and synthetic streams: positioning, stepping, playing to the end on the
// null audio device or the steady clock, failing reads, and dropping a playing core.
#include "PlayerTestSupport.h"

#include "DecoderTestSupport.h"
#include "MediaFixtures.h"
#include "SyntheticStreams.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace PlayerTestSupport;
using Korrin::Player::IPlayerControl;
using Korrin::Player::PlayerCoreImpl;

// 2 s of 25 fps 320 x 180 H.264 whose pictures carry their frame number, and a 1 kHz tone.
std::string TwoSeconds()
{
    QStringList arguments = MediaFixtures::CodedVideo(320, 180, 25, 2);
    arguments << MediaFixtures::Tone(44100, 2, 2)
              << QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-shortest" };
    return MediaFixtures::Generate("player-2s-25fps.mp4", arguments);
}

// The player's sound: the file's, converted to 48 kHz 16-bit stereo as the playback updater does.
boost::intrusive_ptr<Korrin::Proc::IStreamAudio> PlayerAudio(const std::string& path)
{
    const auto converter = Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioFilter(
        DecoderTestSupport::Audio(path), Korrin::Proc::ImplNames::DEFAULT);
    Korrin::Conf::SampleInfo output;
    output.Init(Korrin::Conf::SampleFormats(1), 48000, Korrin::Conf::ChannelLayout(2));
    converter->SetSampleInfo(output);
    return converter;
}

int NumberOf(const boost::intrusive_ptr<Korrin::Proc::IDataVideo>& frame)
{
    return frame ? MediaFixtures::ReadFrameNumber(*frame) : -1;
}

// The statuses as a user sees them: a frame that comes late under a loaded machine adds a Buffering and a Playing
// in the middle, which these checks leave out.
std::vector<Statuses> Settled(const std::vector<Statuses>& statuses)
{
    std::vector<Statuses> settled;
    for (const Statuses status : statuses) {
        if (status == IPlayerControl::Buffering)
            continue;
        if (settled.empty() || settled.back() != status)
            settled.push_back(status);
    }
    return settled;
}

class PlayerCore : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
            Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
        setenv("SPLICERLY_AUDIO_OUTPUT", "null", 1);
    }

    void SetUp() override
    {
        core = new PlayerCoreImpl();
        renderer = new RecordingVideoRenderer();
        core->SetVideoRenderer(renderer);
        core->GetEventSender()->RegisterObserver(&log);
    }
    void TearDown() override
    {
        if (core)
            core->GetEventSender()->UnregisterObserver(&log);
    }

    std::vector<int> shownNumbers()
    {
        const std::lock_guard<std::mutex> lock(renderer->mutex);
        std::vector<int> numbers;
        for (const auto& frame : renderer->frames)
            numbers.push_back(NumberOf(frame));
        return numbers;
    }

    bool ended()
    {
        return log.waitFor(
            [&] { return std::count(log.statuses.begin(), log.statuses.end(), IPlayerControl::EndReached); });
    }

    boost::intrusive_ptr<PlayerCoreImpl> core;
    boost::intrusive_ptr<RecordingVideoRenderer> renderer;
    EventLog log;
};

TEST_F(PlayerCore, PositioningShowsTheFrameCoveringThePosition)
{
    core->SetStreamsSync(DecoderTestSupport::Video(TwoSeconds()), PlayerAudio(TwoSeconds()));
    core->SetPositionSync(1500999);
    EXPECT_EQ(shownNumbers(), std::vector<int> { 37 });
    EXPECT_EQ(NumberOf(core->GetCurrentImage()), 37);
    EXPECT_EQ(renderer->unprepared, 0) << "PrepareForRender comes before every frame";
    EXPECT_EQ(log.positions, std::vector<long long> { 1500999 });
    EXPECT_EQ(core->GetPosition(), 1500999);
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
}

TEST_F(PlayerCore, StepsFrameByFrame)
{
    core->SetStreamsSync(DecoderTestSupport::Video(TwoSeconds()), nullptr);
    core->SetBufferSize(0);
    core->SetPositionSync(0);
    core->GoToNextFrameSync();
    core->GoToNextFrameSync();
    core->GoToNextFrameSync();
    core->GoToPrevFrameSync();
    EXPECT_EQ(shownNumbers(), (std::vector<int> { 0, 1, 2, 3, 2 }));
    EXPECT_EQ(log.positions, (std::vector<long long> { 0, 40000, 80000, 120000, 80000 }));
    core->GoToPrevFrameSync();
    core->GoToPrevFrameSync();
    core->GoToPrevFrameSync();
    EXPECT_EQ(NumberOf(core->GetCurrentImage()), 0) << "the first frame stays";
}

TEST_F(PlayerCore, StepsOnFromWherePlayingStopped)
{
    core->SetStreamsSync(DecoderTestSupport::Video(TwoSeconds()), nullptr);
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 4; }));
    core->StopSync();
    const int stoppedAt = NumberOf(core->GetCurrentImage());
    core->GoToNextFrameSync();
    EXPECT_EQ(NumberOf(core->GetCurrentImage()), stoppedAt + 1) << "read ahead is not skipped";
}

TEST_F(PlayerCore, PlaysToTheEndOnTheNullDeviceAndReportsTheEndOnce)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    core->SetAudioRenderer(device->GetRenderer());
    core->SetStreamsSync(DecoderTestSupport::Video(TwoSeconds()), PlayerAudio(TwoSeconds()));
    core->SetBufferSize(10);
    core->SetPositionSync(1000999);
    const Korrin::Util::SteadyTime started = Korrin::Util::SteadyTime::Now();
    core->StartSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Playing);
    ASSERT_TRUE(ended());
    const long long took = (Korrin::Util::SteadyTime::Now() - started).Milliseconds();
    EXPECT_GE(took, 900) << "played in real time";
    EXPECT_EQ(core->GetStatus(), IPlayerControl::EndReached);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(
            Settled(log.statuses), (std::vector<Statuses> { IPlayerControl::Playing, IPlayerControl::EndReached }));
        EXPECT_TRUE(std::is_sorted(log.positions.begin(), log.positions.end()));
    }
    const std::vector<int> numbers = shownNumbers();
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_EQ(numbers.at(0), 25);
    EXPECT_EQ(numbers.at(1), 26) << "playing goes on from the frame on show, which stays on show";
    EXPECT_EQ(numbers.back(), 49) << "and ends with the last";
    EXPECT_FALSE(device->GetRenderer()->IsPlaying()) << "the sound stops at the end";
    core->StopSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
    EXPECT_EQ(NumberOf(core->GetCurrentImage()), 49) << "the picture stays";
}

TEST_F(PlayerCore, StartsAfterThePictureOnShowOrReadsTheFrameCoveringThePositionAgain)
{
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(10000000, 90);
    core->SetStreamsSync(video, nullptr);
    core->SetBufferSize(10);
    core->SetPositionSync(200999);
    EXPECT_EQ(video->reads.load(), 1);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 3; }));
    core->StopSync();
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.positions.at(0), 200999);
        EXPECT_EQ(log.positions.at(1), 240000) << "the positioned frame is not read or shown again";
    }

    // Playing read ahead of the picture it stopped at: starting again reads the frame covering the position.
    const long long stoppedAt = core->GetPosition();
    std::size_t before = 0;
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        before = log.positions.size();
    }
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() > before; }));
    core->StopSync();
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.positions.at(before), stoppedAt);
}

// The first frame takes long to read: a decoder opened again, or a movie decoded again from a key frame far back, on
// a slow machine; also longer than the start waits for the sound.
struct FirstRead
{
    std::string name;
    int delayMs;
};

class FirstFrame : public PlayerCore, public testing::WithParamInterface<FirstRead>
{
};

TEST_P(FirstFrame, TheClockStartsWithTheFirstFrameAtHand)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    const boost::intrusive_ptr<Korrin::Player::IAudioRenderer> sound = device->GetRenderer();
    core->SetAudioRenderer(sound);
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(2000000, 90);
    core->SetStreamsSync(video, new SyntheticAudio(2000000));
    core->SetBufferSize(10);
    std::vector<long long> clockAtFrames;
    renderer->onFrame = [&](const boost::intrusive_ptr<Korrin::Proc::IDataVideo>&) {
        clockAtFrames.push_back(sound->GetCurrentPosition());
    };
    video->nextReadDelayMs = GetParam().delayMs;
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 2; }));
    core->StopSync();
    const std::lock_guard<std::mutex> lock(renderer->mutex);
    renderer->onFrame = nullptr;
    ASSERT_FALSE(clockAtFrames.empty());
    EXPECT_EQ(renderer->frames.front()->GetTime(), 0) << "the first frame is not dropped";
    EXPECT_LT(clockAtFrames.front(), 100000) << "the sound did not run on while the first frame was read";
}

INSTANTIATE_TEST_SUITE_P(Reads, FirstFrame,
    testing::Values(FirstRead { "Slow", 300 }, FirstRead { "LongerThanTheSoundIsWaitedFor", 5500 }),
    [](const testing::TestParamInfo<FirstRead>& info) { return info.param.name; });

// The sound output's clock is 200 ms on by the time the presenter looks at it first, as when a loaded machine keeps
// the presenting thread waiting right after the clock started: the frame the clock started with is shown all the
// same, and the frames the clock passed after it are dropped.
TEST_F(PlayerCore, TheFirstFrameIsShownHoweverLateThePresenterComesToIt)
{
    class LeapingAudioRenderer : public SetClockAudioRenderer
    {
    public:
        bool Start() override
        {
            position += 200000;
            return true;
        }
    };
    const boost::intrusive_ptr<LeapingAudioRenderer> sound = new LeapingAudioRenderer();
    core->SetAudioRenderer(sound);
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(2000000, 90), new SyntheticAudio(2000000));
    core->SetBufferSize(10);
    core->SetPositionSync(400999);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return !log.positions.empty() && log.positions.back() >= 600000; }));
    core->StopSync();
    const std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_GE(log.positions.size(), 3u);
    EXPECT_EQ(log.positions.at(0), 400999) << "positioned";
    EXPECT_EQ(log.positions.at(1), 440000) << "the frame after the one on show";
    // A machine that keeps the reader from its processor for long may have the screen show one passed frame.
    EXPECT_LE(log.positions.size(), 4u) << "the frames the clock passed were dropped";
    EXPECT_EQ(log.positions.back(), 600000) << "the frame due at the clock";
}

TEST_F(PlayerCore, PlaysOnTheSteadyClockWhenTheSoundOutputRefuses)
{
    core->SetAudioRenderer(new RefusingAudioRenderer());
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(1000000, 90), new SyntheticAudio(1000000));
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(ended());
    const std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_FALSE(log.positions.empty());
    EXPECT_EQ(log.positions.back(), 960000) << "every frame up to the last was shown";
}

TEST_F(PlayerCore, PlaysSoundAloneReportingTheClock)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    core->SetAudioRenderer(device->GetRenderer());
    core->SetStreamsSync(nullptr, new SyntheticAudio(600000));
    core->SetPositionSync(200000);
    core->StartSync();
    ASSERT_TRUE(ended());
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_GE(log.positions.size(), 5u) << "about every 40 ms";
    EXPECT_GE(log.positions.front(), 200000);
    EXPECT_TRUE(std::is_sorted(log.positions.begin(), log.positions.end()));
    EXPECT_EQ(renderer->count(), 0u);
}

TEST_F(PlayerCore, AFailingReadReportsAnErrorThenTheEnd)
{
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(10000000, 90);
    core->SetStreamsSync(video, new SyntheticAudio(10000000));
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 3; }));
    video->failNextRead = true;
    ASSERT_TRUE(ended());
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(Settled(log.statuses),
        (std::vector<Statuses> { IPlayerControl::Playing, IPlayerControl::Error, IPlayerControl::EndReached }));
}

TEST_F(PlayerCore, ReportsWaitingWhileTheNextFrameIsLateAndPlayingWhenItComes)
{
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(1000000, 90);
    core->SetStreamsSync(video, nullptr);
    core->SetBufferSize(1);
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 3; }));
    video->nextReadDelayMs = 500;
    ASSERT_TRUE(log.waitFor(
        [&] { return std::count(log.statuses.begin(), log.statuses.end(), IPlayerControl::Buffering) >= 1; }));
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Buffering) << "while the reading holds the next frame back";
    ASSERT_TRUE(ended());
    const std::lock_guard<std::mutex> lock(log.mutex);
    const auto waiting = std::find(log.statuses.begin(), log.statuses.end(), IPlayerControl::Buffering);
    ASSERT_NE(waiting, log.statuses.end());
    ASSERT_NE(waiting + 1, log.statuses.end());
    EXPECT_EQ(*(waiting + 1), IPlayerControl::Playing) << "playing again once the frame came";
    EXPECT_EQ(log.statuses.front(), IPlayerControl::Playing);
    EXPECT_EQ(log.statuses.back(), IPlayerControl::EndReached);
    EXPECT_EQ(log.positions.back(), 960000) << "the reading caught up and played to the last frame";
}

TEST_F(PlayerCore, DropsLateFramesWhileTheReadingCatchesUpAndShowsOneWhenTheScreenStoodStill)
{
    const boost::intrusive_ptr<SetClockAudioRenderer> sound = new SetClockAudioRenderer();
    core->SetAudioRenderer(sound);
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(2000000, 90);
    core->SetStreamsSync(video, new SyntheticAudio(2000000));
    core->SetBufferSize(1); // the next frame is read once the one before is taken: no successor to compare with
    core->SetPositionSync(0);
    core->StartSync();
    const auto shown
        = [&](long long position) { return std::count(log.positions.begin(), log.positions.end(), position) > 0; };
    // The clock moves only while the reader waits for room, not during a read, which would make reads seem dear.
    const auto readerWaits = [&] {
        for (int lastReads = -1; lastReads != video->reads.load();) {
            lastReads = video->reads.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    // Late by less than a frame: shown.
    readerWaits();
    sound->position = 70000;
    ASSERT_TRUE(log.waitFor([&] { return shown(40000); }));
    // The clock jumps ahead, as when the reading fell behind and now reads faster than the clock: the frames it passed
    // by a frame or more are dropped and the one due now is shown. The clock stands still while the reader reads, so
    // that reads cost nothing on it and the reading catches up without moving on.
    readerWaits();
    sound->position = 400000;
    ASSERT_TRUE(log.waitFor([&] { return shown(400000); }));
    std::size_t shownBefore = 0;
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        shownBefore = log.positions.size();
        // A machine that keeps the test from its processor for long may have the screen show one passed frame.
        EXPECT_LE(shownBefore, 4u) << "the frames the clock passed were dropped";
    }
    // The reader has the next frame at hand and waits for room: then a read takes long. The frame at hand, late by
    // then, is shown once the screen stood still long enough, rather than no picture until the read is done.
    readerWaits();
    video->nextReadDelayMs = 3000;
    const Korrin::Util::SteadyTime stalled = Korrin::Util::SteadyTime::Now();
    const long long clock = sound->position + 200000;
    sound->position = clock;
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() > shownBefore; }));
    EXPECT_LT((Korrin::Util::SteadyTime::Now() - stalled).Milliseconds(), 2500) << "shown before the read was done";
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_LE(log.positions.at(shownBefore), clock - 40000) << "a late picture";
    }
    // The clock leaves every frame behind: the stream's last one is on show at the end.
    sound->position = 10000000;
    ASSERT_TRUE(log.waitFor([&] { return shown(1960000); }));
    core->StopSync();
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.positions.back(), 1960000);
    EXPECT_LE(log.positions.size(), 7u) << "the frames between were dropped, or never read";
}

// Each picture with the steady time when it was reported.
class TimedLog : public EventLog
{
public:
    void HandlePosChange(long long us) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            at.push_back(Korrin::Util::SteadyTime::Now());
        }
        EventLog::HandlePosChange(us);
    }
    std::vector<Korrin::Util::SteadyTime> at;
};

class SlowReading : public PlayerCore, public testing::WithParamInterface<bool>
{
};

// Reading takes twice the frames' time, on the sound device's clock or, without one, on the steady clock: the
// picture keeps to the clock, and pictures keep coming.
TEST_P(SlowReading, KeepsThePictureToTheClockAndShowsPictures)
{
    const bool withSound = GetParam();
    const long long duration = 4000000;
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    if (withSound)
        core->SetAudioRenderer(device->GetRenderer());
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(duration, 90);
    TimedLog timed;
    core->GetEventSender()->RegisterObserver(&timed);
    core->SetStreamsSync(video, withSound ? new SyntheticAudio(duration) : nullptr);
    core->SetBufferSize(10);
    core->SetPositionSync(0);
    video->everyReadDelayMs = 80;
    core->StartSync();
    ASSERT_TRUE(ended());
    core->GetEventSender()->UnregisterObserver(&timed);
    const std::lock_guard<std::mutex> lock(timed.mutex);
    ASSERT_GE(timed.positions.size(), 3u);
    // The drift against the first picture, which the clock starts with; the movie's last picture may come late.
    long long worstDrift = 0;
    long long longestStill = 0;
    std::string seen;
    for (std::size_t i = 1; i < timed.positions.size(); ++i) {
        const long long clock = (timed.at[i] - timed.at[0]).Microseconds();
        if (i + 1 < timed.positions.size())
            worstDrift = std::max(worstDrift, std::llabs(clock - (timed.positions[i] - timed.positions[0])));
        longestStill = std::max(longestStill, (timed.at[i] - timed.at[i - 1]).Microseconds());
        seen += std::to_string(timed.positions[i] / 1000) + "@" + std::to_string(clock / 1000) + " ";
    }
    EXPECT_LT(worstDrift, 300000) << "the picture trails the clock: " << seen;
    EXPECT_LT(longestStill, 1000000) << "the screen stood still: " << seen;
    EXPECT_GE(timed.positions.size(), 15u) << "pictures keep coming: " << seen;
    EXPECT_EQ(timed.positions.back(), duration - 40000) << "and the movie ends on its last picture";
}

INSTANTIATE_TEST_SUITE_P(Clocks, SlowReading, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "SoundDevice" : "SteadyClock"; });

TEST_F(PlayerCore, StepsReportSteppingAndAStopReportsStopped)
{
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(2000000, 90), nullptr);
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 2; }));
    core->GoToNextFrameSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stepping) << "a step stops playing";
    core->GoToPrevFrameSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stepping);
    core->StopSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(Settled(log.statuses),
        (std::vector<Statuses> { IPlayerControl::Playing, IPlayerControl::Stepping, IPlayerControl::Stopped }));
}

// A stop requested from another thread does not wait for the calls before it: the start waiting for a first frame
// that takes long to read returns at once, and a playing run halts; nothing is shown or reported after it, the
// position stays where it stood, and the StopSync that follows ends the run.
struct HaltCase
{
    std::string name;
    bool whileStarting; // else while playing
};

class StopRequest : public PlayerCore, public testing::WithParamInterface<HaltCase>
{
};

TEST_P(StopRequest, HaltsAtOnceWhereThePlayerStands)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    core->SetAudioRenderer(device->GetRenderer());
    const boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> video
        = new CompositionTestSupport::SyntheticVideo(20000000, 90);
    core->SetStreamsSync(video, new SyntheticAudio(20000000));
    core->SetBufferSize(10);
    core->SetPositionSync(400000);
    if (GetParam().whileStarting)
        video->nextReadDelayMs = 1500; // the start's first frame: a decoder opened again, or a loaded machine
    std::thread starting([&] { core->StartSync(); });
    if (GetParam().whileStarting)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    else
        ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 4; }));
    const Korrin::Util::SteadyTime asked = Korrin::Util::SteadyTime::Now();
    core->RequestStop();
    const long long stoodAt = core->GetPosition();
    starting.join();
    if (GetParam().whileStarting)
        EXPECT_LT((Korrin::Util::SteadyTime::Now() - asked).Milliseconds(), 1000) << "not after the first frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a picture on its way at the stop
    const std::size_t shown = renderer->count();
    const std::size_t reports = log.reports();
    std::this_thread::sleep_for(std::chrono::milliseconds(1800)); // the start's first frame comes meanwhile
    EXPECT_EQ(renderer->count(), shown) << "nothing is shown after the stop";
    EXPECT_EQ(log.reports(), reports) << "nor reported";
    EXPECT_LE(core->GetPosition() - stoodAt, 40000) << "the position stays where it stood, or on a picture on its way";
    if (GetParam().whileStarting)
        EXPECT_EQ(core->GetPosition(), 400000);
    core->StopSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopRequest,
    testing::Values(HaltCase { "WhileTheStartWaitsForItsFirstFrame", true }, HaltCase { "WhilePlaying", false }),
    [](const testing::TestParamInfo<HaltCase>& info) { return info.param.name; });

// A stop requested before a start is not lost: the start does not play. The StopSync after it ends the request.
TEST_F(PlayerCore, AStartAfterAStopRequestedDoesNotPlayUntilAStopSync)
{
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(20000000, 90), nullptr);
    core->SetPositionSync(0);
    core->RequestStop();
    core->StartSync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(core->GetStatus(), IPlayerControl::Playing);
    EXPECT_EQ(core->GetPosition(), 0);
    EXPECT_EQ(renderer->count(), 1u) << "the picture at the position only";
    core->StopSync();
    core->StartSync();
    EXPECT_TRUE(log.waitFor([&] { return !log.positions.empty() && log.positions.back() >= 200000; }))
        << "the next start plays";
    core->StopSync();
}

TEST_F(PlayerCore, StepsWithoutVideoChangeNothing)
{
    core->SetStreamsSync(nullptr, new SyntheticAudio(1000000));
    core->GoToNextFrameSync();
    core->GoToPrevFrameSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
    EXPECT_TRUE(log.statuses.empty());
}

TEST_F(PlayerCore, ShortAndEmptyStreamsEndAtOnce)
{
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(0, 90), new SyntheticAudio(0));
    core->SetPositionSync(0);
    EXPECT_FALSE(core->GetCurrentImage());
    core->StartSync();
    ASSERT_TRUE(ended());
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(30000, 90), nullptr);
    core->SetPositionSync(0);
    core->StopSync();
    core->StartSync();
    ASSERT_TRUE(log.waitFor(
        [&] { return std::count(log.statuses.begin(), log.statuses.end(), IPlayerControl::EndReached) == 2; }));
}

TEST_F(PlayerCore, StartingWithoutStreamsWaitsForThem)
{
    core->StartSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Buffering);
    core->StopSync();
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
}

TEST_F(PlayerCore, APlayingCoreDroppedOnAnotherThreadJoinsAndReportsNoMore)
{
    core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(60000000, 90), new SyntheticAudio(60000000));
    core->SetPositionSync(0);
    core->StartSync();
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() >= 3; }));
    std::thread pool([held = std::move(core)]() mutable { held.reset(); });
    pool.join();
    const std::size_t reports = log.reports();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.reports(), reports);
}

} // namespace
