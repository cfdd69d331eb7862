// The transport bar and its preview format against stand-in owners of the playback record, the composition and the
// video output, which apply every request at once.
#include "PanelWorld.h"
#include "VideoDownScaler.h"

#include "widget/MSliderButton.h"
#include "widget/MTimelineSlider.h"

#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace PlayerTest;

// Both colours are opaque and differ from each other, because readMatrix() compares exact QRgb
// values to tell a '+' cell from a '-' one.
constexpr QRgb kActive = 0xFFFFA000;
constexpr QRgb kIdle = 0xFF505050;

// Counts the changes of one video format.
class FormatWatcher : public Message::View<Media::Video>
{
public:
    explicit FormatWatcher(const Media::Video* video)
        : Message::Details::Agent("Test::FormatWatcher", false)
    {
        observe(video);
    }
    // Public, so that a test can set it to 0 just before the step whose changes it wants to count.
    int changes = 0;

protected:
    void changed(const Media::Video*, const Media::Video*) override { ++changes; }
    using Message::View<Media::Video>::changed;
};

// Asks for a new volume of an audio output it does not own.
class VolumeSetter : public Message::View<Device::Output<Media::Audio>>
{
public:
    explicit VolumeSetter(const Device::Output<Media::Audio>* output)
        : Message::Details::Agent("Test::Mixer", false)
        , output(output)
    {
        observe(output);
    }
    void set(double volume)
    {
        // The output is const here: the new volume is written to the value that change() hands
        // out, and the output's owner applies it.
        auto chain = change(output);
        chain.value->volume = volume;
    }

private:
    const Device::Output<Media::Audio>* output;
};

struct PanelStage
{
    explicit PanelStage(long long length = 60000, int width = 1920, int height = 1080)
        : project(length, width, height)
    {
        // shown() looks for exactly these two colours, so they are set before a test reads the
        // display.
        panel.setTimerActiveColor(QColor::fromRgba(kActive));
        panel.setTimerIdleColor(QColor::fromRgba(kIdle));
        panel.setComposition(&project.composition);
    }
    QLedMatrix& led() const { return *panel.findChild<QLedMatrix*>("timer"); }
    // Decodes the lit dots back into milliseconds, so the tests check what is drawn and not a
    // number the panel has stored.
    long long shown() const { return readTime(led(), kActive, kIdle); }
    MTimelineSlider& slider() const { return *panel.findChild<MTimelineSlider*>("progressSlider"); }
    const Playback::Object& playback() const { return *panel.playback(); }
    // Sets the state through the record's owner, as a running player reports it, and so bypasses
    // the panel's own start().
    void play() { playbacks.setState(panel.playback(), State::Playing); }

    // Members are built in this order and destroyed in reverse: the owners of the playback record
    // and the composition exist before the panel and outlive it.
    PlaybackOwner playbacks;
    CompositionOwner project;
    PlayerControlPanel panel;
    // Has to stay after panel, whose marker it is built from.
    MarkerMover player { panel.marker() };
};

TEST(VideoDownScaler, FitsInsideTheTargetWithoutEnlarging)
{
    struct Case
    {
        int width, height, aspectX, aspectY;
        int expectedWidth, expectedHeight;
    };
    // The expected sizes fit a box of 800 x 600 with the shape kept: 1920 x 1080 is scaled by
    // 800/1920 to 800 x 450, and 1080 x 1920 by 600/1920 to 337.5 x 600, which becomes 338. For
    // 720 x 576 the pixel aspect is applied first, 720 * 16 / 15 = 768.
    const Case cases[] = {
        { 1920, 1080, 1, 1, 800, 450 }, { 1280, 720, 1, 1, 800, 450 },
        { 640, 480, 1, 1, 640, 480 }, // smaller than the target: stays
        { 720, 576, 16, 15, 768, 576 }, // wide pixels, in square ones: 768 wide, which fits
        { 1080, 1920, 1, 1, 338, 600 }, // rounded to even sizes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CompositionOwner project(10000, c.width, c.height);
        {
            // The inner block ends the chain before the scaler looks at the composition, so the
            // aspect and resize mode are already in place.
            auto chain = project.Message::View<Media::Video>::change(&project.video);
            chain.value->aspectX = c.aspectX;
            chain.value->aspectY = c.aspectY;
            chain.value->resizeMode = 3;
        }
        PlayerControlPanel::VideoDownScaler scaler;
        EXPECT_EQ(scaler.format().width, 1024);
        EXPECT_EQ(scaler.format().height, 768);
        scaler.setComposition(&project.composition);
        EXPECT_EQ(scaler.format().width, c.expectedWidth);
        EXPECT_EQ(scaler.format().height, c.expectedHeight);
        EXPECT_EQ(scaler.format().aspectX, 1);
        EXPECT_EQ(scaler.format().aspectY, 1);
        EXPECT_EQ(scaler.format().resizeMode, 3) << "copied from the composition";
        EXPECT_EQ(scaler.format().frameRateN, 25);
        EXPECT_EQ(scaler.format().frameRateD, 1);
        // The scaler enters its own format among the composition's videos, which is why it has to
        // take it out again when it moves on.
        EXPECT_EQ(project.composition.videos.count(&scaler.format()), 1u);
    }
}

TEST(VideoDownScaler, MovesBetweenCompositionsAndFollowsTheProjectSize)
{
    CompositionOwner project(60000, 1920, 1080);
    CompositionOwner preview(5000, 640, 480);
    PlayerControlPanel::VideoDownScaler scaler;
    // The address is taken once and used to the end: the scaler changes this one format in place
    // and does not replace it for another composition.
    const Media::Video* format = &scaler.format();
    FormatWatcher watcher(format);

    scaler.setComposition(&project.composition);
    EXPECT_EQ(project.composition.videos.count(format), 1u);
    scaler.setComposition(&preview.composition);
    EXPECT_EQ(project.composition.videos.count(format), 0u) << "taken out of the project's videos";
    EXPECT_EQ(preview.composition.videos.count(format), 1u);
    EXPECT_EQ(format->width, 640);
    scaler.setComposition(&project.composition);
    EXPECT_EQ(preview.composition.videos.count(format), 0u);
    EXPECT_EQ(format->width, 800);

    // A project size change resizes the preview once; a change of another video does nothing.
    watcher.changes = 0;
    // Width and height go out in one request, so one change is expected. The scale is 800/1440,
    // which gives 800 x 600; the width was 800 already, so the height is what proves the resize.
    project.resize(1440, 1080);
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(format->width, 800);
    EXPECT_EQ(format->height, 600);
    // The preview is no longer the composition shown, so its new size must not reach the format
    // and the count stays at 1.
    preview.resize(320, 240);
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(format->frameRateN, 25);

    scaler.setComposition(nullptr);
    EXPECT_EQ(project.composition.videos.count(format), 0u);
    EXPECT_EQ(format->width, 800) << "no composition: the size stays";
    EXPECT_EQ(format->height, 600);
}

TEST(VideoDownScaler, BadCompositionsLeaveTheFormatAlone)
{
    PlayerControlPanel::VideoDownScaler scaler;
    CompositionOwner silent(5000, 1920, 1080, false); // no main video format
    scaler.setComposition(&silent.composition);
    EXPECT_EQ(scaler.format().width, 1024);
    EXPECT_EQ(scaler.format().height, 768);
    CompositionOwner empty(5000, 0, 0);
    scaler.setComposition(&empty.composition);
    EXPECT_EQ(scaler.format().width, 1024) << "a frame without size keeps the last size";
    {
        // Going from the last size of 1024 to 800 also shows that the unusable compositions before
        // did not stop the scaler from following a good one.
        auto gone = std::make_unique<CompositionOwner>(5000, 1280, 720);
        scaler.setComposition(&gone->composition);
        EXPECT_EQ(scaler.format().width, 800);
    } // its owner removes the composition while it is shown; the scaler lets go of it
    // The last composition is destroyed by now, so this call must not reach back into it to take
    // the format out.
    scaler.setComposition(nullptr);
}

TEST(PlayerControlPanel, ShowsACompositionStoppedAtItsStart)
{
    PanelStage stage;
    const Playback::Object& playback = stage.playback();
    EXPECT_TRUE(stage.panel.isEnabled());
    EXPECT_EQ(stage.project.composition.marker, stage.panel.marker());
    EXPECT_EQ(stage.project.composition.markers.count(stage.panel.marker()), 1u);
    EXPECT_EQ(stage.panel.marker()->parent, &stage.project.composition);
    // The player is given the panel's scaled-down format for the picture, but the composition's
    // own audio format for the sound.
    EXPECT_EQ(playback.video, stage.panel.previewFormat());
    EXPECT_EQ(playback.audio, &stage.project.audio);
    EXPECT_EQ(playback.state, State::Stopped);
    EXPECT_EQ(playback.position, stage.panel.marker());
    EXPECT_EQ(stage.panel.audioOutput()->playback, &playback);
    EXPECT_DOUBLE_EQ(stage.panel.audioOutput()->volume, 1.0);
    EXPECT_EQ(stage.slider().startTime(), 0);
    EXPECT_EQ(stage.slider().endTime(), 60000);
    EXPECT_EQ(stage.panel.findChild<QToolButton*>("playButton")->property("action").toString(), ACTION_PLAY);

    // The same composition again changes nothing.
    const int changes = stage.playbacks.changes;
    stage.panel.setComposition(&stage.project.composition);
    EXPECT_EQ(stage.playbacks.changes, changes);

    // Another composition: the marker moves over, the position is 0, the state 1.
    stage.panel.seekTo(20000);
    EXPECT_EQ(stage.panel.currentPosition(), 20000);
    CompositionOwner other(5000, 640, 480);
    stage.panel.setComposition(&other.composition);
    EXPECT_EQ(stage.project.composition.marker, nullptr);
    EXPECT_EQ(stage.project.composition.markers.count(stage.panel.marker()), 0u);
    EXPECT_EQ(other.composition.marker, stage.panel.marker());
    EXPECT_EQ(stage.panel.currentPosition(), 0);
    EXPECT_EQ(playback.state, State::Stopped);
    EXPECT_EQ(playback.audio, &other.audio);
    EXPECT_EQ(stage.slider().endTime(), 5000);

    // Clearing the composition also withdraws both streams from the playback record and takes the
    // marker out of the old composition.
    stage.panel.setComposition(nullptr);
    EXPECT_FALSE(stage.panel.isEnabled());
    EXPECT_EQ(other.composition.marker, nullptr);
    EXPECT_EQ(playback.video, nullptr);
    EXPECT_EQ(playback.audio, nullptr);
}

TEST(PlayerControlPanel, LedRedrawsEveryFiftyMillisecondsWhilePlaying)
{
    PanelStage stage;
    // Drawn at once because nothing plays yet; it gives the steps below 10000 as the last drawn
    // time to count from.
    stage.player.moveTo(10000);
    EXPECT_EQ(stage.shown(), 10000);
    stage.play();
    QSignalSpy moves(&stage.panel, qOverload<qint64>(&PlayerControlPanel::positionChanged));
    struct Step
    {
        long long position, shown;
    };
    // While playing, a time is drawn once it is 50 ms from the last one drawn: 10049 is 49 away
    // from 10000 and is skipped, 10050 is drawn, and the next is due at 10100.
    const Step steps[] = { { 10030, 10000 }, { 10049, 10000 }, { 10050, 10050 }, { 10099, 10050 }, { 10100, 10100 },
        // within 50 ms of the end every update is drawn
        { 59950, 59950 }, { 59960, 59960 }, { 59970, 59970 } };
    for (const Step& step : steps) {
        stage.player.moveTo(step.position);
        EXPECT_EQ(stage.shown(), step.shown) << "at " << step.position;
        EXPECT_EQ(stage.slider().value(), stage.slider().time2position(step.position))
            << "the slider follows every update";
        // positionChanged is sent for skipped times too, so listeners get finer steps than the
        // display shows.
        EXPECT_EQ(moves.takeLast().at(0).toLongLong(), step.position);
    }
    // A pause shows where the marker stopped, also after a move the display skipped.
    stage.player.moveTo(10130);
    // The distance counts from the last drawn time and not on a fixed grid: 10130 was drawn, and
    // 10170 is only 40 ms on, although it lies past 10150.
    stage.player.moveTo(10170);
    EXPECT_EQ(stage.shown(), 10130);
    stage.playbacks.setState(stage.panel.playback(), State::Stopped);
    EXPECT_EQ(stage.shown(), 10170);
    // Stopped, every move is drawn.
    stage.player.moveTo(20010);
    EXPECT_EQ(stage.shown(), 20010);
    stage.player.moveTo(20020);
    EXPECT_EQ(stage.shown(), 20020);
}

TEST(PlayerControlPanel, PlaysStopsAndStepsThroughRequests)
{
    PanelStage stage;
    QSignalSpy playing(&stage.panel, &PlayerControlPanel::playingStateChanged);
    QToolButton* play = stage.panel.findChild<QToolButton*>("playButton");
    play->click();
    EXPECT_EQ(stage.playback().state, State::Playing);
    EXPECT_EQ(play->property("action").toString(), ACTION_STOP);
    // Fatal on purpose, because takeFirst() on an empty list is not allowed. Taking the entry out
    // also lets the next check expect a count of 1 again.
    ASSERT_EQ(playing.count(), 1);
    EXPECT_TRUE(playing.takeFirst().at(0).toBool());

    // start(false) while playing requests nothing; start(true) at 0 leaves the marker alone.
    int changes = stage.playbacks.changes;
    stage.panel.start(false);
    EXPECT_EQ(stage.playbacks.changes, changes);
    // Counted by the marker's observer, so even a move from 0 to 0 that was sent as a change would
    // be noticed.
    const int markerMoves = stage.player.changes;
    stage.panel.start(true);
    EXPECT_EQ(stage.player.changes, markerMoves);

    stage.panel.togglePlaying();
    EXPECT_EQ(stage.playback().state, State::Stopped);
    EXPECT_EQ(play->property("action").toString(), ACTION_PLAY);
    ASSERT_EQ(playing.count(), 1);
    EXPECT_FALSE(playing.takeFirst().at(0).toBool());
    changes = stage.playbacks.changes;
    stage.panel.stop();
    EXPECT_EQ(stage.playbacks.changes, changes) << "stop while stopped requests nothing";

    // Leaves 0 so that start(true) has something to rewind. The rewind must not carry the user
    // flag, unlike the frame steps below, which set it.
    stage.panel.seekTo(12340);
    stage.panel.start(true);
    EXPECT_EQ(stage.panel.currentPosition(), 0);
    EXPECT_FALSE(stage.panel.marker()->user);
    EXPECT_EQ(stage.playback().state, State::Playing);

    stage.panel.nextFrame();
    EXPECT_EQ(stage.playback().state, State::StepForward);
    EXPECT_TRUE(stage.panel.marker()->user);
    // moveTo() clears the user flag by default, so finding it set after prevFrame() proves that
    // this call set it again.
    stage.player.moveTo(40);
    stage.panel.prevFrame();
    EXPECT_EQ(stage.playback().state, State::StepBack);
    EXPECT_TRUE(stage.panel.marker()->user);
    EXPECT_EQ(stage.panel.currentPosition(), 40) << "a frame step keeps the position; the player moves it";
}

TEST(PlayerControlPanel, HalfSecondStepsClampAndStop)
{
    PanelStage stage;
    // 59800 + 500 would be 60300, past the end, so the step is cut to 60000. It also stops playing
    // and marks the marker as moved by the user.
    stage.player.moveTo(59800);
    stage.play();
    stage.panel.stepForward();
    EXPECT_EQ(stage.playback().state, State::Stopped);
    EXPECT_EQ(stage.panel.currentPosition(), 60000);
    EXPECT_TRUE(stage.panel.marker()->user);
    stage.panel.stepBackward();
    EXPECT_EQ(stage.panel.currentPosition(), 59500);
    // The same at the start: 300 - 500 would be -200 and becomes 0.
    stage.player.moveTo(300);
    stage.play();
    stage.panel.stepBackward();
    EXPECT_EQ(stage.playback().state, State::Stopped);
    EXPECT_EQ(stage.panel.currentPosition(), 0);
    stage.panel.stepForward();
    EXPECT_EQ(stage.panel.currentPosition(), 500);

    // The range does not start at 0: the end is its length.
    stage.project.setRange(1000, 11000);
    // Marker positions count from the start of the range, so the limit is 11000 - 1000 = 10000,
    // and 9800 + 500 = 10300 is cut to that.
    stage.player.moveTo(9800);
    stage.panel.stepForward();
    EXPECT_EQ(stage.panel.currentPosition(), 10000);
}

TEST(PlayerControlPanel, OnlyAUserSetEndStopsPlaying)
{
    PanelStage stage;
    stage.play();
    stage.player.moveTo(60000, false); // the player reaching the end by itself
    EXPECT_EQ(stage.playback().state, State::Playing);
    // Moves off the end first, so that the seek to 60000 is a real change of position. Only the
    // way it is reached differs from the first move.
    stage.player.moveTo(30000);
    stage.panel.seekTo(60000);
    EXPECT_EQ(stage.playback().state, State::Stopped);
    EXPECT_EQ(stage.shown(), 60000);
}

TEST(PlayerControlPanel, ShrinkingTheRangePullsTheMarkerIn)
{
    PanelStage stage;
    stage.panel.seekTo(50000);
    // 50000 lies past the new length and is pulled to 30000. This is not a user move, so the flag
    // that would stop playing at the end stays off.
    stage.project.setRange(0, 30000);
    EXPECT_EQ(stage.panel.currentPosition(), 30000);
    EXPECT_FALSE(stage.panel.marker()->user);
    EXPECT_EQ(stage.slider().endTime(), 30000);
    stage.project.setRange(0, 45000);
    EXPECT_EQ(stage.panel.currentPosition(), 30000) << "growing leaves it";
}

TEST(PlayerControlPanel, PendingRestoreRecordsUntilTheStreamsCome)
{
    PanelStage stage;
    CompositionOwner other(8000, 1280, 720);
    // Set only after the stage is built, so that the first composition got its streams at once and
    // just the switch to the second one is held back.
    stage.playbacks.holdStreams = true;
    stage.panel.setComposition(&other.composition);
    EXPECT_EQ(stage.playback().audio, &stage.project.audio) << "the streams are held back";

    // Read after setComposition(), whose own request counts as well; from here on the number must
    // not grow until the streams are delivered.
    const int changes = stage.playbacks.changes;
    stage.panel.start();
    stage.panel.seekTo(4000);
    EXPECT_EQ(stage.playbacks.changes, changes) << "start only records";
    EXPECT_EQ(stage.panel.currentPosition(), 0) << "seekTo only records";
    // Three wishes are recorded in a row, start, stop and start again, and only the last may take
    // effect, so playing is expected afterwards.
    stage.panel.stop();
    stage.panel.start(true);
    EXPECT_EQ(stage.playbacks.changes, changes);

    // Ends the holding before it sends its own change, since that change would otherwise be held
    // back like the others.
    stage.playbacks.deliverStreams(stage.panel.playback());
    EXPECT_EQ(stage.playback().audio, &other.audio);
    EXPECT_EQ(stage.playback().state, State::Playing) << "the last recorded state";
    EXPECT_EQ(stage.panel.currentPosition(), 0) << "the recorded position is not sought";

    // Over: everything acts at once again.
    stage.panel.seekTo(4000);
    EXPECT_EQ(stage.panel.currentPosition(), 4000);
    stage.panel.stop();
    EXPECT_EQ(stage.playback().state, State::Stopped);
}

TEST(PlayerControlPanel, VolumeButtonAndOutputFollowEachOther)
{
    PanelStage stage;
    MSliderButton* button = stage.panel.findChild<MSliderButton*>("volumeButton");
    QSlider* slider = button->findChild<QSlider*>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 100);
    // The slider counts in whole percent and the output from 0 to 1, so 37 arrives as 0.37.
    button->setValue(37);
    EXPECT_DOUBLE_EQ(stage.panel.audioOutput()->volume, 0.37);
    EXPECT_EQ(slider->toolTip(), "37%");

    VolumeSetter mixer(stage.panel.audioOutput());
    // Moving the slider to 99 could send 0.99 back to the output. The volume must stay at 0.999,
    // so a change coming from outside must not return through the button.
    mixer.set(0.999);
    EXPECT_DOUBLE_EQ(stage.panel.audioOutput()->volume, 0.999) << "the button's echo does not round it";
    EXPECT_EQ(slider->value(), 99) << "truncated";
    EXPECT_EQ(slider->toolTip(), "99%");
    mixer.set(0.0);
    EXPECT_EQ(slider->value(), 0);
}

TEST(PlayerControlPanel, FullScreenGoesThroughTheVideoOutput)
{
    PanelStage stage;
    OutputOwner view;
    QToolButton* full = stage.panel.findChild<QToolButton*>("fullScreenButton");
    stage.panel.toggleFullScreen(); // no output yet: nothing
    EXPECT_FALSE(full->isChecked());
    stage.panel.setVideoDevice(&view.output);
    // The click only asks the output's owner; both the output and the button have to show the new
    // state afterwards.
    full->click();
    EXPECT_TRUE(view.output.fullScreen);
    EXPECT_TRUE(full->isChecked());

    // Stopping elsewhere keeps full screen; stopping at the end leaves it.
    stage.play();
    stage.player.moveTo(30000);
    stage.playbacks.setState(stage.panel.playback(), State::Stopped);
    EXPECT_TRUE(view.output.fullScreen);
    stage.play();
    // moveTo() does not set the user flag, so playing goes on at the end until the player reports
    // the stop. Stopped at 60000 of 60000 is what leaves full screen, while 30000 above did not.
    stage.player.moveTo(60000);
    stage.playbacks.setState(stage.panel.playback(), State::Stopped);
    EXPECT_FALSE(view.output.fullScreen);
    EXPECT_FALSE(full->isChecked());

    // view is declared after stage and is destroyed first, so the panel lets go of the output
    // here. The toggle that follows must no longer reach it.
    stage.panel.setVideoDevice(nullptr);
    stage.panel.toggleFullScreen();
    EXPECT_FALSE(view.output.fullScreen);
}

TEST(PlayerControlPanel, BadInputRequestsNothingAndHoldsTogether)
{
    {
        // No playback controller: nothing takes the record, every operation is harmless.
        PlayerControlPanel panel;
        EXPECT_TRUE(panel.isEnabled()) << "never given a composition";
        panel.togglePlaying();
        panel.start(true);
        panel.stop();
        panel.nextFrame();
        panel.prevFrame();
        panel.stepForward();
        panel.stepBackward();
        panel.toggleFullScreen();
        // The marker still moves without a playback controller, whereas the playing state stays at
        // None because no owner applies requests to that record.
        panel.seekTo(1234);
        EXPECT_EQ(panel.playback()->state, State::None);
        EXPECT_EQ(panel.currentPosition(), 1234);
        CompositionOwner project(5000, 1280, 720);
        panel.setComposition(&project.composition);
        EXPECT_EQ(panel.playback()->video, nullptr) << "nobody to ask";
        // The project is declared after the panel and goes first, so it is released while it still
        // exists.
        panel.setComposition(nullptr);
        EXPECT_FALSE(panel.isEnabled());
    }
    {
        // stepForward without a composition does nothing.
        PlaybackOwner playbacks;
        PlayerControlPanel panel;
        panel.seekTo(300);
        const int changes = playbacks.changes;
        panel.stepForward();
        EXPECT_EQ(playbacks.changes, changes);
        EXPECT_EQ(panel.currentPosition(), 300);
    }
    {
        // A composition without a video or a range: the panel plays its sound and steps without an end.
        PlaybackOwner playbacks;
        CompositionOwner silent(5000, 1280, 720, false);
        {
            // The range is taken out in a block of its own, so the change is complete before the
            // panel is given the composition.
            auto chain = silent.Message::View<Composition::Object>::change(&silent.composition);
            chain.value->range = nullptr;
        }
        PlayerControlPanel panel;
        panel.setComposition(&silent.composition);
        EXPECT_EQ(panel.playback()->audio, &silent.audio);
        panel.start();
        panel.seekTo(100);
        // With no range there is no end to clamp to: the step leaves the position at 100 but still
        // stops playing.
        panel.stepForward();
        EXPECT_EQ(panel.currentPosition(), 100);
        EXPECT_EQ(panel.playback()->state, State::Stopped);
    }
    {
        // The shown composition's owner removes it; the panel survives it and lets go later.
        PlaybackOwner playbacks;
        // Held by pointer so that it can end before the panel does, in two stages: remove()
        // withdraws the composition while its memory is still there, and reset() frees it. The
        // panel is used after both. The owner's destructor checks isOwned() first, so the
        // composition is not withdrawn twice.
        auto project = std::make_unique<CompositionOwner>(5000, 1280, 720);
        PlayerControlPanel panel;
        panel.setComposition(&project->composition);
        project->remove();
        panel.seekTo(4000);
        panel.stepForward();
        project.reset();
        panel.seekTo(10);
        EXPECT_EQ(panel.currentPosition(), 10);
    }
}

} // namespace
