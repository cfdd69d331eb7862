// The playback controller's stage machine over a real player core, its tasks run one by one when the test says:
// playing, stopping, the end, steps, requests that come while a task runs, the one-playing rule, the busy and idle
// signals, and what it does with no renderer, a failing stream and outputs of playbacks it does not own.
#include "PlaybackWorld.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace PlaybackTest {
namespace {

using Stage = Playback::Controller::Stage;

// The count is clamped to the size, so a list that is too short comes back whole: two entries
// asked for three give two. The comparison then fails with readable output instead of reading
// before the beginning.
template <class T> std::vector<T> tail(const std::vector<T>& all, std::size_t count)
{
    return std::vector<T>(all.end() - std::min(count, all.size()), all.end());
}

// A missing record counts as not in use, so a true result also proves that the record exists,
// while a false one does not.
bool inUse(const Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* record)
{
    return record && record->isUsing;
}

// Settles a project, starts it playing and runs the tasks up to the player's first play update.
void playThroughTheFirstUpdate(World& world, Project& project)
{
    settle(world, project);
    world.panel.setState(&project.playback, State::Playing);
    // A fatal failure leaves only this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(world.tasks.finishThrough("update play"));
}

TEST(PlaybackController, PlaysFollowsThePlayerAndStopsOnTheLastPicture)
{
    World world;
    Project& project = world.project(3000, 0);
    // The renderer has to be attached before the first task is awaited, since the controller
    // starts none for a playback without one.
    auto& screen = world.screen(&project.playback);
    ASSERT_TRUE(world.tasks.finishThrough("create"));
    ASSERT_TRUE(world.tasks.finishThrough("update stop"));
    world.tasks.finishAll();
    EXPECT_GE(screen.count(), 1u) << "the picture at the marker shows before anything plays";
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_FALSE(project.playback.isWaiting);
    EXPECT_EQ(1, world.busy.count()) << "busy once the first finished task has been removed";

    world.panel.setState(&project.playback, State::Playing);
    // Waits only until the task is queued. It has not run yet, so the busy flag can be seen before
    // finishNext clears the way.
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    EXPECT_TRUE(project.playback.isBusy);
    ASSERT_TRUE(world.tasks.finishNext());
    EXPECT_TRUE(runUntil([&] { return project.marker.position >= 500; }));
    EXPECT_EQ(State::Playing, project.playback.state);
    // Busy covers the controller's tasks, not the playing itself: the state is still Playing here
    // while the flag is already down.
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_TRUE(inUse(world.pictures.recordOf(&project.video)));
    EXPECT_FALSE(project.marker.user);

    world.panel.setState(&project.playback, State::Stopped);
    world.tasks.finishAll();
    EXPECT_EQ("release", world.tasks.done.back());
    EXPECT_EQ(State::Stopped, project.playback.state);
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_FALSE(inUse(world.pictures.recordOf(&project.video))) << "a released stream may be rebuilt";
    const long long stoppedAt = project.marker.position;
    // The marker had reached at least 500, so 400 leaves 100 ms of slack for where the stop
    // settles. The upper bound shows that the stop, not the end at 3000, finished the playing.
    EXPECT_GT(stoppedAt, 400);
    EXPECT_LT(stoppedAt, 3000);
    // Counted after the last task, then compared after 200 ms more of events. A player still
    // running would add pictures and move the marker in that time.
    const std::size_t shown = screen.count();
    runFor(200);
    EXPECT_EQ(shown, screen.count()) << "nothing plays on";
    EXPECT_EQ(stoppedAt, project.marker.position);
    // Fatal, because calling back on an empty list is undefined.
    ASSERT_FALSE(screen.frames.empty());
    EXPECT_TRUE(screen.frames.back()) << "the last picture stays";
}

// Both positions are in milliseconds: where the marker stands when play is requested, and where
// playing has to begin.
struct RestartCase
{
    std::string name;
    long long marker;
    long long startsAt;
};

class PlaybackRestart : public ::testing::TestWithParam<RestartCase>
{
};

// Checks the start before the player runs: with the update still queued, the marker and the
// position the updater carries must already agree. A marker at 2000 gives 0 and 0 us, one at 1999
// gives 1999 and 1,999,000 us.
TEST_P(PlaybackRestart, PlayingFromTheEndStartsAtTheBeginning)
{
    World world;
    Project& project = world.project(2000, GetParam().marker);
    settle(world, project);
    world.panel.setState(&project.playback, State::Playing);
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    EXPECT_EQ(GetParam().startsAt, project.marker.position);
    EXPECT_EQ(GetParam().startsAt * 1000, world.tasks.nextUpdater()->positionUs());
    EXPECT_FALSE(project.marker.user);
}

// The two cases sit on either side of the boundary. Only a marker on the end itself restarts; one
// millisecond earlier it plays from where it is.
INSTANTIATE_TEST_SUITE_P(Marker, PlaybackRestart,
    ::testing::Values(RestartCase { "AtTheEnd", 2000, 0 }, RestartCase { "OneBeforeTheEnd", 1999, 1999 }),
    TestSupport::CaseName());

TEST(PlaybackController, TheEndPutsTheMarkerThereStopsAndReleases)
{
    World world;
    Project& project = world.project(600, 0);
    settle(world, project);
    world.panel.setState(&project.playback, State::Playing);
    // Nobody requests this stop. The state changes once the player has run through its 600 ms, so
    // tasks and events are kept going until then.
    ASSERT_TRUE(world.tasks.finishUntil([&] { return project.playback.state == State::Stopped; }));
    world.tasks.finishAll();
    EXPECT_EQ(600, project.marker.position);
    EXPECT_FALSE(project.playback.isBusy);
    // The stage stays at StreamsReleased even though an update stop runs after the release, so
    // showing the final picture must not occupy the streams again.
    EXPECT_EQ(Stage::StreamsReleased, world.engine(project)->stage);
    const std::vector<std::string> expected { "update play", "release", "update stop" };
    EXPECT_EQ(expected, tail(world.tasks.done, 3)) << "released at the end, then shown at the end";
    EXPECT_FALSE(inUse(world.pictures.recordOf(&project.video)));
    // The status log has its own mutex, held here while it is searched. The lock is declared after
    // the world and so is released before the world is torn down.
    std::lock_guard<std::mutex> lock(world.creators.log.mutex);
    EXPECT_NE(world.creators.log.statuses.end(),
        std::find(world.creators.log.statuses.begin(), world.creators.log.statuses.end(),
            Korrin::Player::IPlayerControl::EndReached));
}

TEST(PlaybackController, ASecondStepRequestedDuringTheFirstRunsFromWhereTheFirstEnded)
{
    World world;
    Project& project = world.project(2000, 1000);
    settle(world, project);
    world.panel.setState(&project.playback, State::StepForward);
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update next"; }));
    EXPECT_TRUE(project.playback.isBusy);
    // Requested while the first step is still queued. The second step must be kept and computed
    // later: taken from the marker as it stands now, it would go to 960 instead of back to 1000.
    world.panel.setState(&project.playback, State::StepBack);
    world.tasks.finishAll();
    const std::vector<std::string> expected { "update next", "update prev" };
    EXPECT_EQ(expected, tail(world.tasks.done, 2));
    EXPECT_EQ(State::Stopped, project.playback.state);
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_EQ(1000, project.marker.position) << "one frame forward, then one back";
    // The end position equals the start, so it alone would also fit two steps that did nothing.
    // The recorded moves show that both were made, and in order.
    const std::vector<long long> moves { 1040, 1000 };
    EXPECT_EQ(moves, tail(world.panel.markerPositions, 2));
}

// Here each step is carried out before the next is requested. A step is a passing state: the
// playback returns to Stopped by itself, one 40 ms picture further on or back.
TEST(PlaybackController, AStepMovesTheMarkerToTheNextPicture)
{
    World world;
    Project& project = world.project(2000, 1000);
    settle(world, project);
    world.panel.setState(&project.playback, State::StepForward);
    world.tasks.finishAll();
    EXPECT_EQ(1040, project.marker.position);
    EXPECT_EQ(State::Stopped, project.playback.state);
    EXPECT_FALSE(project.playback.isBusy);
    world.panel.setState(&project.playback, State::StepBack);
    world.tasks.finishAll();
    EXPECT_EQ(1000, project.marker.position) << "a step back moves the marker back";
}

TEST(PlaybackController, AStopDuringThePlayUpdateIsCarriedOut)
{
    World world;
    Project& project = world.project(3000, 0);
    settle(world, project);
    world.panel.setState(&project.playback, State::Playing);
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    // The stop arrives with the update queued but not started. The update is not dropped: it still
    // runs, and the release follows it.
    world.panel.setState(&project.playback, State::Stopped);
    world.tasks.finishAll();
    const std::vector<std::string> expected { "update play", "release" };
    EXPECT_EQ(expected, tail(world.tasks.done, 2));
    EXPECT_EQ(State::Stopped, project.playback.state);
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_EQ(Stage::StreamsReleased, world.engine(project)->stage);
    EXPECT_FALSE(inUse(world.pictures.recordOf(&project.video)));
}

// The user plays and stops again while the play update still starts the player: its picture takes long to read (a
// decoder opened again on a loaded machine), and the GUI thread hears late that the update ended. The stop halts the
// player where it stood, whatever came after it; a play that follows starts anew from there.
void stopWhileThePlayerStarts(World& world, Project& project, const std::vector<State>& then)
{
    settle(world, project);
    world.panel.setState(&project.playback, State::Playing);
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    // Set after settling, so that the delay falls on the read for playing and not on the one for
    // the resting picture. It outlasts the 200 ms wait below, which puts the new states in the
    // middle of execute.
    world.lastVideo->nextReadDelayMs = 1000;
    // Taking the task out of the queue lets the test run its two halves apart: execute on another
    // thread, and end on this one at a moment of its choosing.
    Task::Object* update = world.tasks.take();
    std::thread pool([update] { update->executor->execute(); });
    runFor(200);
    // The states are set back to back with no events handled between them, so a stop and a play
    // can both fall within the same running update.
    for (const State state : then)
        world.panel.setState(&project.playback, state);
    pool.join();
    // Sleeps instead of calling runFor, so no events are handled on this thread. A player that was
    // not halted would get about 800 ms further, which the callers would see as a marker near 1800
    // instead of 1000.
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // the GUI thread is busy elsewhere
    world.tasks.end(update);
}

TEST(PlaybackController, AStopWhileThePlayerStartsLeavesTheMarkerWhereItStood)
{
    World world;
    Project& project = world.project(20000, 1000);
    stopWhileThePlayerStarts(world, project, { State::Stopped });
    world.tasks.finishAll();
    // The test never asks for a screen itself; settling the project has attached one, which is
    // fetched from the world here.
    auto& screen = *world.renderers.back();
    EXPECT_EQ("release", world.tasks.done.back());
    EXPECT_EQ(State::Stopped, project.playback.state);
    EXPECT_EQ(1000, project.marker.position) << "the player did not play on after the stop";
    const std::size_t shown = screen.count();
    runFor(300);
    EXPECT_EQ(shown, screen.count()) << "nothing plays";

    // A stop remembered for the starting player must be forgotten once carried out. Otherwise this
    // second play would halt at 1000 and never come to 1300.
    world.panel.setState(&project.playback, State::Playing);
    EXPECT_TRUE(world.tasks.finishUntil([&] { return project.marker.position >= 1300; }))
        << "the stop does not outlive its release";
}

TEST(PlaybackController, APlayAgainAfterAStopWhileThePlayerStartsPlaysFromTheMarker)
{
    World world;
    Project& project = world.project(20000, 1000);
    // The play overtakes the stop before the update has ended, so the controller finds the state
    // Playing again although the player was halted in between. Judging by the state alone it would
    // leave that player standing.
    stopWhileThePlayerStarts(world, project, { State::Stopped, State::Playing });
    EXPECT_TRUE(world.tasks.finishUntil([&] { return project.marker.position >= 1300; }));
    EXPECT_EQ(State::Playing, project.playback.state);
    EXPECT_EQ("update play", world.tasks.done.back()) << "the halted player is started anew";
    world.panel.setState(&project.playback, State::Stopped);
    world.tasks.finishAll();
}

TEST(PlaybackController, StartingASecondPlaybackStopsTheFirst)
{
    World world;
    Project& first = world.project(5000, 0);
    Project& second = world.project(5000, 0);
    settle(world, first);
    settle(world, second);
    world.panel.setState(&first.playback, State::Playing);
    ASSERT_TRUE(world.tasks.finishThrough("update play"));
    world.panel.setState(&second.playback, State::Playing);
    // Checked with no events handled after the change, so the first playback is stopped inside the
    // call that starts the second. Its streams follow later, through tasks.
    EXPECT_EQ(State::Stopped, first.playback.state) << "at once, in the same change";
    EXPECT_EQ(State::Playing, second.playback.state);
    world.tasks.finishAll();
    EXPECT_EQ(Stage::StreamsReleased, world.engine(first)->stage);
    EXPECT_EQ(Stage::StreamsOccupied, world.engine(second)->stage);
    EXPECT_EQ(State::Playing, second.playback.state);
    EXPECT_FALSE(first.playback.isBusy);
    EXPECT_FALSE(second.playback.isBusy);
}

TEST(PlaybackController, ASeekWhilePlayingUpdatesThePlayerThatKeepsItsStreams)
{
    World world;
    Project& project = world.project(10000, 0);
    ASSERT_NO_FATAL_FAILURE(playThroughTheFirstUpdate(world, project));
    world.tasks.finishAll();
    // The new position has to reach the running player through another update play, which carries
    // 6000 ms as 6,000,000 us. The streams stay occupied throughout, as a seek needs no release.
    world.panel.seek(&project.marker, 6000);
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    const Core::PlaybackUpdater* updater = world.tasks.nextUpdater();
    EXPECT_EQ(6000000, updater->positionUs());
    world.tasks.finishAll();
    // Beyond 6100 the marker has moved past the place it was put, so the player really plays on
    // from there.
    EXPECT_TRUE(runUntil([&] { return project.marker.position > 6100; }));
    EXPECT_EQ(State::Playing, project.playback.state);
    EXPECT_EQ(Stage::StreamsOccupied, world.engine(project)->stage);
}

TEST(PlaybackController, ANewStreamVersionReleasesThePlayerAndPlaysTheNewStreamOn)
{
    World world;
    Project& project = world.project(10000, 0);
    ASSERT_NO_FATAL_FAILURE(playThroughTheFirstUpdate(world, project));
    world.tasks.finishAll();
    const auto* record = world.pictures.recordOf(&project.video);
    ASSERT_TRUE(record);
    // Withdrawing forces a release, because a stream still in use must not be rebuilt. The
    // playback then waits with its request to play intact.
    world.pictures.withdraw(record);
    ASSERT_TRUE(world.tasks.finishThrough("release"));
    world.tasks.finishAll();
    EXPECT_TRUE(project.playback.isWaiting) << "waits for the rebuilt stream";
    EXPECT_FALSE(record->isUsing);
    world.pictures.publish(record);
    // No state is set after publishing. The play update comes from the new stream alone, as the
    // request was never cancelled.
    ASSERT_TRUE(runUntil([&] { return world.tasks.nextKind() == "update play"; }));
    EXPECT_TRUE(world.tasks.nextUpdater() != nullptr);
    world.tasks.finishAll();
    EXPECT_FALSE(project.playback.isWaiting);
    EXPECT_EQ(State::Playing, project.playback.state);
    EXPECT_TRUE(record->isUsing);
}

TEST(PlaybackController, WithoutARendererNoTaskStartsAndNothingIsBusy)
{
    World world;
    Project& project = world.project(2000, 0);
    world.panel.setState(&project.playback, State::Playing);
    runFor(100);
    EXPECT_TRUE(world.tasks.done.empty());
    EXPECT_TRUE(world.tasks.waiting.empty());
    // The request to play leaves the stage at NoPlayer, since even the player is not created
    // before there is a renderer to show its pictures.
    EXPECT_EQ(Stage::NoPlayer, world.engine(project)->stage);
    world.panel.remove(&project.playback);
    runFor(50);
    EXPECT_EQ(0u, world.controller.liveEngineCount());
    // No task ever ran, so busy was not signalled, and idle must not come without it.
    EXPECT_EQ(0, world.busy.count());
    EXPECT_EQ(0, world.idle.count());
}

TEST(PlaybackController, IdleComesOnceTheLastPlaybackIsGoneAndItsTasksRemoved)
{
    World world;
    Project& first = world.project(2000, 0);
    Project& second = world.project(2000, 0);
    settle(world, first);
    settle(world, second);
    // Two playbacks give one busy signal: it marks the change from nothing at work to something,
    // not each engine.
    EXPECT_EQ(1, world.busy.count());
    world.panel.remove(&first.playback);
    world.tasks.finishAll();
    EXPECT_EQ(1u, world.controller.liveEngineCount());
    // One engine is left, so the controller is not idle although the tasks of the first playback
    // are done.
    EXPECT_EQ(0, world.idle.count());
    world.panel.remove(&second.playback);
    world.tasks.finishAll();
    EXPECT_EQ(0u, world.controller.liveEngineCount());
    EXPECT_EQ(1, world.idle.count());
    EXPECT_EQ(1, world.busy.count());
    EXPECT_EQ(0u, world.tasks.ownedCount()) << "every task removed";
    // Neither playback was ever started, so their players hold no streams and go straight to
    // destroy, with no release before it.
    const std::vector<std::string> down { "destroy", "destroy" };
    EXPECT_EQ(down, tail(world.tasks.done, 2)) << "resting players have nothing to release";
    EXPECT_EQ(2, world.pictures.removals) << "the stream records go with the engines";
}

TEST(PlaybackController, AFailingStreamEndsPlayingAndReleasesThePlayer)
{
    World world;
    Project& project = world.project(20000, 0, false);
    ASSERT_NO_FATAL_FAILURE(playThroughTheFirstUpdate(world, project));
    ASSERT_TRUE(world.lastVideo);
    // Set only once the player is running, so the failure strikes in the middle of playing. With
    // 20 seconds of material, the stop that follows cannot be the natural end.
    world.lastVideo->failNextRead = true;
    ASSERT_TRUE(world.tasks.finishUntil([&] { return project.playback.state == State::Stopped; }));
    world.tasks.finishAll();
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_EQ(Stage::StreamsReleased, world.engine(project)->stage);
    EXPECT_FALSE(inUse(world.pictures.recordOf(&project.video)));
    std::lock_guard<std::mutex> lock(world.creators.log.mutex);
    const auto& statuses = world.creators.log.statuses;
    const auto error = std::find(statuses.begin(), statuses.end(), Korrin::Player::IPlayerControl::Error);
    ASSERT_NE(statuses.end(), error);
    // An error in last place would make the next entry the end iterator, which must not be
    // dereferenced.
    ASSERT_NE(statuses.end(), error + 1);
    // The player reports the end directly after the error, so a failed stream also passes through
    // the status that ends an ordinary playback.
    EXPECT_EQ(Korrin::Player::IPlayerControl::EndReached, *(error + 1));
}

TEST(PlaybackController, OutputsOfPlaybacksItDoesNotOwnAreIgnored)
{
    World world;
    // This playback is never added to the panel; only an output for it appears. The controller
    // must make neither an engine nor a task from that.
    Playback::Object stranger;
    world.screen(&stranger);
    runFor(50);
    EXPECT_TRUE(world.tasks.waiting.empty());
    EXPECT_EQ(0u, world.controller.liveEngineCount());
}

TEST(PlaybackController, ClearingBothMediaWhilePlayingReleasesAndLeavesNothingToPlay)
{
    World world;
    Project& project = world.project(5000, 0);
    ASSERT_NO_FATAL_FAILURE(playThroughTheFirstUpdate(world, project));
    world.tasks.finishAll();
    // Both media go in a single change, so the controller never sees a playback with just one of
    // them left.
    world.panel.edit(&project.playback, [](Playback::Object& p) {
        p.video = nullptr;
        p.audio = nullptr;
    });
    world.tasks.finishAll();
    // With nothing to play the state becomes None, not Stopped. The stage falls back to
    // PlayerCreated: the player is kept, but has no streams.
    EXPECT_EQ(State::None, project.playback.state);
    EXPECT_FALSE(project.playback.isBusy);
    EXPECT_EQ(Stage::PlayerCreated, world.engine(project)->stage);
    // The removals of both stores are added up, one record each for picture and sound.
    EXPECT_EQ(2, world.pictures.removals + world.sounds.removals) << "both stream records dropped";
}

} // namespace
} // namespace PlaybackTest
