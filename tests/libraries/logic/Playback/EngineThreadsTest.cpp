// The playback engine under a player's threads: reports, frames and sound calls from two threads while the GUI thread
// changes the composition's end, swaps the real renderers and blocks the video. Needs no media files, so it also runs
// in the ThreadSanitizer build.
#include "logic/Playback/Controller.h"
#include "logic/Playback/Engine.h"

#include "Composition/Object.h"
#include "Playback/View.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/RefCountedObject.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The counters are plain ints, so two threads inside one Screen at once are a data race that
// ThreadSanitizer can report. The test body reads them only after both worker threads have been
// joined.
class Screen : public Korrin::RefCountedObject<Korrin::Player::IVideoRenderer>
{
public:
    void DisplayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame) override
    {
        ++images;
        last = frame; // unguarded on purpose: the engine's mutex must keep callers apart
    }
    void DisplayOverlayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo>, AlignmentFlag) override { ++overlays; }
    void PrepareForRender(unsigned int, unsigned int) override { ++prepares; }

    int images = 0;
    int overlays = 0;
    int prepares = 0;
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> last;
};

// Even the queries write the shared counter, so an overlap of two calls here is a write conflict.
// The increment comes before the comparison, so the first call already returns true (1 > 0).
class Speaker : public Korrin::RefCountedObject<Korrin::Player::IAudioRenderer>
{
public:
    bool Initialize(Korrin::Player::IAudioDataProvider*) override { return ++calls > 0; }
    bool Start() override { return ++calls > 0; }
    void Stop() override { ++calls; }
    bool IsPlaying() override { return ++calls > 0; }
    void SetStartingPosition(long long) override { ++calls; }
    long long GetCurrentPosition() override { return ++calls; }

    long long calls = 0; // unguarded on purpose, like the screen's counters
};

class Panel : public Playback::View
{
public:
    Panel()
        : Message::Details::Agent("Panel", false)
    { }
    void add(Playback::Object* playback) { Message::View<Playback::Object>::doAdd(playback, false); }
    void remove(Playback::Object* playback) { Message::View<Playback::Object>::doRemove(playback); }
    void ownMarker(Composition::Marker* marker) { Message::View<Composition::Marker>::doAdd(marker, true); }
    void seek(const Composition::Marker* marker, long long ms)
    {
        Message::View<Composition::Marker>::change(marker).value->position = ms;
    }
};

// Handles what is pending for about a millisecond and does not wait for a given event. Callers
// that need a result therefore loop over it against a timer.
void turnEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

TEST(PlaybackEngineThreads, ReportsFramesAndSoundAgainstRendererSwapsAndAMovingEnd)
{
    Panel panel;
    Playback::Controller controller(nullptr, nullptr, nullptr); // without outputs no task is ever made
    Composition::Range range;
    range.to = 10000;
    Composition::Object composition;
    composition.range = &range;
    Composition::Marker marker;
    marker.parent = &composition;
    Playback::Object playback;
    playback.position = &marker;
    panel.ownMarker(&marker);
    panel.add(&playback);
    Playback::Controller::Engine* engine = controller.engineOf(&playback);
    // The fatal check stands before the threads start. A fatal failure later would return past
    // joinable std::thread objects, whose destructors call std::terminate.
    ASSERT_TRUE(engine);
    panel.seek(&marker, 1); // the engine has its end bound once the controller hears of the marker

    const boost::intrusive_ptr<Screen> screen = new Screen();
    const boost::intrusive_ptr<Speaker> speaker = new Speaker();
    const auto frame = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, 8, 8, 1, 1);
    std::atomic<bool> running { true };
    std::atomic<long long> highest { 0 };
    std::thread pictures([&] {
        long long us = 0;
        while (running) {
            engine->PrepareForRender(8, 8);
            engine->DisplayImage(frame);
            engine->DisplayOverlayImage(frame, 36);
            // Reports run 40 ms further each pass and never restart, so the 251st (10,040,000 us)
            // lies beyond the largest end. From then on, only the engine's own bound keeps the
            // stored position within it.
            engine->HandlePosChange(us += 40000);
            engine->HandleStatusChange(Korrin::Player::IPlayerControl::Playing);
            const long long stored = engine->playerPosition();
            long long seen = highest;
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop
            // retries after a spurious failure and ends once the stored value is no longer larger.
            while (stored > seen && !highest.compare_exchange_weak(seen, stored)) { }
        }
    });
    // The null provider is fine for Speaker, which ignores it. Results are dropped because the
    // speaker may be swapped out between any two of these calls.
    std::thread sound([&] {
        while (running) {
            engine->Initialize(nullptr);
            engine->Start();
            engine->IsPlaying();
            engine->SetStartingPosition(5);
            engine->GetCurrentPosition();
            engine->Stop();
        }
    });

    QElapsedTimer clock;
    clock.start();
    int round = 0;
    while (clock.elapsed() < 1500) {
        ++round;
        // Periods 3 and 2 give all four combinations within six rounds: both in rounds 1 and 5,
        // screen alone in 2 and 4, speaker alone in 3, neither in 6.
        engine->installRenderers(round % 3 ? screen.get() : nullptr, round % 2 ? speaker.get() : nullptr);
        // A block lasts until the next round unblocks. Five shares no factor with six, so over 30
        // rounds blocking meets each of the combinations above.
        if (round % 5 == 0)
            engine->blockVideoRenderer();
        else
            engine->unblockVideoRenderer();
        engine->clearRenderers();
        // The end cycles through 8000, 9000 and 10000 ms. It is written straight into the range
        // without a message, so the seek on the next line is what the controller gets to hear.
        range.to = 8000 + (round % 3) * 1000; // the composition's end moves; the controller hands the bound over
        panel.seek(&marker, round % 100);
        turnEventLoop();
    }
    // Stop, join, then detach the renderers and read. The joins order the threads' last writes
    // before the reads below, which is what makes the unlocked counters readable here.
    running = false;
    pictures.join();
    sound.join();
    engine->installRenderers(nullptr, nullptr);
    // The range counts milliseconds and the engine microseconds, so the limit is 10000 * 1000.
    EXPECT_LE(highest.load(), 10000000) << "no stored position beyond the largest end";
    // Without these counts the test could pass with no call ever reaching a renderer.
    EXPECT_GT(screen->images, 0);
    EXPECT_GT(screen->overlays, 0);
    EXPECT_GT(speaker->calls, 0);
    panel.remove(&playback);
    QElapsedTimer down;
    down.start();
    // The engine goes away only as events are handled, so the loop turns them for up to two
    // seconds. On a timeout the check below fails instead of the test hanging.
    while (controller.liveEngineCount() != 0 && down.elapsed() < 2000)
        turnEventLoop();
    EXPECT_EQ(0u, controller.liveEngineCount());
}

} // namespace
