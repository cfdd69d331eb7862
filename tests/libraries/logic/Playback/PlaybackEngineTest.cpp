// The playback engine between a player core's threads and the GUI thread: positions bounded by the composition's end,
// the renderer proxies with and without real renderers, the block on frames, and reports coalesced into one wake-up.
#include "PlaybackWorld.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace PlaybackTest {
namespace {

// Counts what reaches it.
class CountingRenderer : public Korrin::RefCountedObject<Korrin::Player::IVideoRenderer>
{
public:
    void DisplayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame) override
    {
        // The counters are atomic because a test's player thread may call in here. The frame is
        // kept by pointer, so a test can compare it with the one it sent and see whether it was
        // copied.
        ++images;
        lastImage = frame;
    }
    void DisplayOverlayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo>, AlignmentFlag alignment) override
    {
        ++overlays;
        lastAlignment = alignment;
    }
    void PrepareForRender(unsigned int, unsigned int) override { ++prepares; }

    std::atomic<int> images { 0 };
    std::atomic<int> overlays { 0 };
    std::atomic<int> prepares { 0 };
    // This and lastImage are plain members, so a test reads them only after joining the thread
    // that made the calls.
    int lastAlignment = 0;
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> lastImage;
};

class CountingAudio : public Korrin::RefCountedObject<Korrin::Player::IAudioRenderer>
{
public:
    bool Initialize(Korrin::Player::IAudioDataProvider*) override { return true; }
    bool Start() override { return true; }
    void Stop() override { ++stops; }
    bool IsPlaying() override { return true; }
    void SetStartingPosition(long long us) override { start = us; }
    // A value unlike the engine's neutral 0 shows that the answer came from here.
    long long GetCurrentPosition() override { return 1234; }

    int stops = 0;
    // Starts at -1 so that a position passed on by the engine can be told from no call.
    long long start = -1;
};

// One report of the player and the position the engine should hold afterwards. The length is in
// milliseconds, the positions in microseconds: 10000 ms bounds them at 10000000 µs.
struct BoundCase
{
    std::string name;
    long long toMs; // -1: the playback has no marker
    long long reportedUs;
    long long storedUs;
};

class EngineBound : public ::testing::TestWithParam<BoundCase>
{
};

// The report comes from a second thread, as a player core would send it, and the join makes sure
// it has been handled before the position is read.
TEST_P(EngineBound, PositionsStopAtTheEndOfTheComposition)
{
    World world;
    const BoundCase& c = GetParam();
    // The case without a marker still needs a project of some length. It gets 10000 ms and then
    // loses its marker, so 50000000 staying unbounded comes from the missing marker and not from
    // an empty range.
    Project& project = world.project(c.toMs < 0 ? 10000 : c.toMs, 0);
    if (c.toMs < 0)
        world.panel.edit(&project.playback, [](Playback::Object& p) { p.position = nullptr; });
    runFor(20); // the controller's pass hands the engine its bound
    Playback::Controller::Engine* engine = world.engine(project);
    ASSERT_TRUE(engine);
    std::thread player([&] { engine->HandlePosChange(c.reportedUs); });
    player.join();
    EXPECT_EQ(c.storedUs, engine->playerPosition());
}

// 10500000 is cut to 10000000, while the end itself and 9999999 pass unchanged. An empty
// composition or a missing marker sets no bound, and a negative position is kept, as there is no
// lower limit.
INSTANTIATE_TEST_SUITE_P(Reports, EngineBound,
    ::testing::Values(BoundCase { "PastTheEnd", 10000, 10500000, 10000000 },
        BoundCase { "OneMicrosecondShort", 10000, 9999999, 9999999 },
        BoundCase { "AtTheEnd", 10000, 10000000, 10000000 }, BoundCase { "EmptyComposition", 0, 50000000, 50000000 },
        BoundCase { "NoMarker", -1, 50000000, 50000000 }, BoundCase { "BeforeTheStart", 10000, -5000, -5000 }),
    TestSupport::CaseName());

// The bound is taken again on a later pass, not just once at the start. Under the first bound of
// 10000000 the report of 4500000 would be stored as it is, so 4000000 proves that the new end is
// in use.
TEST(PlaybackEngine, TheBoundFollowsTheMarkersComposition)
{
    World world;
    Project& project = world.project(10000, 0);
    runFor(20);
    Playback::Controller::Engine* engine = world.engine(project);
    // The range is written directly, which announces nothing, hence the explicit mark on the next
    // line.
    project.range.to = 4000; // the composition got shorter; its stream is rebuilt and the engine marked
    world.controller.markDirty(engine);
    runFor(20);
    engine->HandlePosChange(4500000);
    EXPECT_EQ(4000000, engine->playerPosition());
}

TEST(PlaybackEngine, BlockedFramesAreDroppedWhileOverlaysPass)
{
    World world;
    Project& project = world.project(2000, 0);
    runFor(20);
    Playback::Controller::Engine* engine = world.engine(project);
    const boost::intrusive_ptr<CountingRenderer> screen = new CountingRenderer();
    // Recording renderers are put straight into the engine, so the test needs no output records
    // and no player core.
    engine->installRenderers(screen.get(), nullptr);
    const auto frame = picture(4, 4);
    engine->DisplayImage(frame);
    EXPECT_EQ(1, screen->images);
    EXPECT_EQ(frame, screen->lastImage) << "the frame is passed on, not copied";

    // The block holds back frames alone: the image count stays at 1 while the prepare and overlay
    // calls from the player's thread still arrive.
    engine->blockVideoRenderer();
    std::thread player([&] {
        engine->PrepareForRender(4, 4);
        engine->DisplayImage(frame);
        engine->DisplayOverlayImage(frame, 36);
    });
    player.join();
    EXPECT_EQ(1, screen->images) << "blocked";
    EXPECT_EQ(1, screen->prepares);
    EXPECT_EQ(1, screen->overlays);
    EXPECT_EQ(36, screen->lastAlignment);

    engine->unblockVideoRenderer();
    engine->DisplayImage(frame);
    EXPECT_EQ(2, screen->images);
    // The empty frame goes through DisplayImage like any other, so the count rises from 2 to 3.
    engine->clearRenderers();
    EXPECT_EQ(3, screen->images);
    EXPECT_FALSE(screen->lastImage) << "clearing shows an empty frame";
    // The screen is declared after the world and leaves scope first, so the engine gives it up
    // here.
    engine->installRenderers(nullptr, nullptr);
}

TEST(PlaybackEngine, WithoutRealRenderersCallsAreDroppedWithNeutralResults)
{
    World world;
    Project& project = world.project(2000, 0);
    runFor(20);
    Playback::Controller::Engine* engine = world.engine(project);
    // With no audio renderer the answers are false and 0. The calls after them return nothing, and
    // the test asks just that they come back, even with a null overlay frame.
    EXPECT_FALSE(engine->Initialize(nullptr));
    EXPECT_FALSE(engine->Start());
    EXPECT_FALSE(engine->IsPlaying());
    EXPECT_EQ(0, engine->GetCurrentPosition());
    engine->SetStartingPosition(5);
    engine->Stop();
    engine->DisplayImage(picture(4, 4));
    engine->DisplayOverlayImage(nullptr, 36);
    engine->PrepareForRender(4, 4);

    const boost::intrusive_ptr<CountingAudio> speaker = new CountingAudio();
    engine->installRenderers(nullptr, speaker.get());
    // The same calls now reach the speaker, whose answers differ from the neutral ones in each
    // case.
    EXPECT_TRUE(engine->Initialize(nullptr));
    EXPECT_TRUE(engine->Start());
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_EQ(1234, engine->GetCurrentPosition());
    engine->SetStartingPosition(77);
    EXPECT_EQ(77, speaker->start);
    // The earlier Stop came before the speaker was installed, so the single stop counted below
    // comes from this replacement.
    engine->installRenderers(nullptr, nullptr);
    EXPECT_EQ(1, speaker->stops) << "a renderer taken away is silenced first";
}

TEST(PlaybackEngine, ManyReportsBetweenTwoPassesMakeOneCallThatSeesTheLast)
{
    World world;
    Project& project = world.project(5000, 0);
    settle(world, project); // the player rests; the marker follows it from here
    Playback::Controller::Engine* engine = world.engine(project);
    // Settling may already have moved the marker, so the test counts from here.
    const int before = world.panel.markerChanges;
    std::thread player([&] {
        // Ten positions from 100999 to 1000999 µs and one status arrive while the GUI thread waits
        // in join. Its event loop cannot turn in between, so the next pass finds them together and
        // changes the marker once.
        for (int report = 1; report <= 10; ++report)
            engine->HandlePosChange(report * 100000 + 999);
        engine->HandleStatusChange(Korrin::Player::IPlayerControl::Stopped);
    });
    player.join();
    runFor(50);
    EXPECT_EQ(before + 1, world.panel.markerChanges);
    EXPECT_EQ(1000, project.marker.position) << "1000999 µs is 1000 ms";
    // A move that follows the player is not marked as the user's, unlike Panel::seek.
    EXPECT_FALSE(project.marker.user);

    // 300000 µs is 300 ms, which lies before the marker's 1000 ms.
    std::thread behind([&] { engine->HandlePosChange(300000); });
    behind.join();
    runFor(50);
    EXPECT_EQ(1000, project.marker.position) << "the marker does not follow a position behind it";
}

} // namespace
} // namespace PlaybackTest
