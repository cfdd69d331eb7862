// The player's threads against each other, also run under ThreadSanitizer: frames from a worker thread and overlays
// from the GUI thread into one window, a core driven from two threads while it plays, and playing cores dropped on
// other threads.
#include "PlayerTestSupport.h"
#include "SyntheticStreams.h"
#include "WindowTestSupport.h"

#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace PlayerTestSupport;
using Korrin::Player::IPlayerControl;
using Korrin::Player::PlayerCoreImpl;
using Korrin::Util::SteadyTime;

TEST(PlayerThreads, WorkerFramesAndGuiOverlaysMeetInOneWindow)
{
    EmbeddedWindow embedded(320, 180);
    std::atomic<bool> done { false };
    std::atomic<int> sent { 0 };
    // The worker holds its own reference to the renderer, while done and sent are captured by
    // reference, so the join below has to come before they go out of scope.
    std::thread worker([&, renderer = embedded.renderer] {
        for (int n = 0; !done; ++n) {
            renderer->PrepareForRender(64, 36);
            // Only red changes from frame to frame. Green stays 40, so the check at the end holds
            // whichever frame came last.
            renderer->DisplayImage(Picture(64, 36, n % 256, 40, 40));
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    });
    const SteadyTime started = SteadyTime::Now();
    for (int n = 0; (SteadyTime::Now() - started).Milliseconds() < 5000; ++n) {
        // Every third call passes null and takes the overlay away. A 16 x 9 overlay on a 64 x 36
        // picture covers 80 x 45 in the middle of the window, so pixel (10, 10) shows the worker's
        // frame either way.
        embedded.renderer->DisplayOverlayImage(n % 3 ? Picture(16, 9, 100, 100, 100, 200) : nullptr, 36);
        QApplication::processEvents();
        QTest::qWait(5);
    }
    done = true;
    worker.join();
    EXPECT_GT(sent.load(), 10);
    const QImage shown
        = GrabWhen(embedded.renderer->window(), [](const QImage& image) { return qGreen(image.pixel(10, 10)) == 40; });
    EXPECT_EQ(qGreen(shown.pixel(10, 10)), 40) << "the worker's frames reach the screen";
}

class PlayingCores : public testing::Test
{
protected:
    // Runs before the first fixture object is built, so the variable is set by the time the device
    // member is created.
    static void SetUpTestSuite() { setenv("SPLICERLY_AUDIO_OUTPUT", "null", 1); }

    // Durations are in microseconds. The log's reference counting does nothing, so registering
    // does not keep it alive: declare it before the core, and unregister it or drop the core
    // before it goes.
    boost::intrusive_ptr<PlayerCoreImpl> playingCore(EventLog& log, avTime duration)
    {
        boost::intrusive_ptr<PlayerCoreImpl> core = new PlayerCoreImpl();
        core->SetVideoRenderer(new RecordingVideoRenderer());
        core->SetAudioRenderer(device->GetRenderer());
        core->GetEventSender()->RegisterObserver(&log);
        core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(duration, 90), new SyntheticAudio(duration));
        core->SetBufferSize(10);
        core->SetPositionSync(0);
        core->StartSync();
        return core;
    }

    boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
};

TEST_F(PlayingCores, TakeCallsFromTwoThreadsOneAfterAnother)
{
    EventLog log;
    const boost::intrusive_ptr<PlayerCoreImpl> core = playingCore(log, 30000000);
    std::atomic<bool> done { false };
    std::thread other([&] {
        for (int n = 0; !done; ++n) {
            core->StopSync();
            // Cycles through five positions from 999 to 1600999, all well inside the 30 s stream;
            // n = 7 gives 800999.
            core->SetPositionSync(n % 5 * 400000 + 999);
            core->StartSync();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    for (int n = 0; n < 20; ++n) {
        core->GoToNextFrameSync();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        (void)core->GetCurrentImage();
        (void)core->GetStatus();
    }
    done = true;
    other.join();
    // The condition runs with the log's mutex held, so it reads the fields directly; calling
    // reports() there would lock the mutex twice.
    ASSERT_TRUE(log.waitFor([&] { return log.positions.size() > 20; }));
    core->StopSync();
    core->GetEventSender()->UnregisterObserver(&log);
    EXPECT_EQ(core->GetStatus(), IPlayerControl::Stopped);
}

TEST_F(PlayingCores, DroppedOnAnotherThreadWhilePlaying)
{
    for (int round = 0; round < 5; ++round) {
        EventLog log;
        boost::intrusive_ptr<PlayerCoreImpl> core = playingCore(log, 30000000);
        // Proves that reports arrive, since the equal counts below would also hold for a core that
        // never reported.
        ASSERT_TRUE(log.waitFor([&] { return !log.positions.empty(); }));
        std::thread pool([held = std::move(core)]() mutable { held.reset(); });
        pool.join();
        // Counted after the join, so reports made during the teardown are allowed and only later
        // ones fail the test.
        const std::size_t reports = log.reports();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(log.reports(), reports) << round;
    }
}

TEST_F(PlayingCores, PlayShortStreamsToTheirEnd)
{
    EventLog log;
    // 0.3 s of sound is three chunks of 4800 samples; the fourth read returns null.
    const boost::intrusive_ptr<PlayerCoreImpl> core = playingCore(log, 300000);
    ASSERT_TRUE(
        log.waitFor([&] { return !log.statuses.empty() && log.statuses.back() == IPlayerControl::EndReached; }));
    core->GetEventSender()->UnregisterObserver(&log);
}

} // namespace
