// A voice-over as the user records it, over the program's real controllers: a generated 6 s project in the player
// and on the timeline, the workspace's voice-over page bound as the main window binds it, the capture controller
// recording the generated input device, the count-down drawn over the preview. The take becomes an audio clip where
// it began, its file holds the tone for as long as the take ran, and the project's undo takes the clip away.
#include "Capture/RecordedFile.h"
#include "MediaFixtures.h"
#include "Playback/PreviewRig.h"
#include "PlayerControlPanel.h"
#include "PlayerView.h"
#include "TimelineWidget.h"
#include "VoiceOverWorld.h"

#include "Capture/CaptureFixture.h"

#include "logic/Capture/Controller.h"
#include "logic/Capture/CountDownController.h"
#include "logic/State/Controller.h"

#include "Types/String.h"

#include <QUndoStack>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace VoiceOverTest;

// The project's own sound is a 660 Hz sine, while the take is expected to hold 220 Hz, so a
// recording that caught the playback in place of the input device would miss the tone check.
// Picture and sound both last 6 s, which leaves room for a playback from 1 s that runs for a take
// of 2 s.
std::string project6s()
{
    return MediaFixtures::Generate("voice-over-6s-640x360.mp4",
        { "-f", "lavfi", "-i", "testsrc=s=640x360:r=25:d=6", "-f", "lavfi", "-i",
            "sine=frequency=660:sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

// Returns whether the condition came true in time, so callers wrap it in an assertion. A condition
// that never holds turns it into a plain wait, as in TearDown and in the test that leaves the
// page.
bool runUntil(const std::function<bool()>& done, int ms = 60000)
{
    return PreviewRig::runUntil(done, ms);
}

// The main window's top panel and timeline over the program's controllers, with a project of one 6 s file.
class Studio : public CaptureTest::CaptureFixture
{
protected:
    void SetUp() override
    {
        // The input is chosen before the capture controller is created, and every controller
        // exists before the widgets that talk to it.
        useInput(CaptureTest::toneInput());
        program = std::make_unique<PreviewRig::Program>();
        // Undo records the timelines added after it.
        state = std::make_unique<State::Controller>();
        state->projectsFolder = folder.path() + "/projects";
        timeline = program->editor.addTimeline();
        captureController = std::make_unique<Capture::Controller>();
        countDownController = std::make_unique<Capture::CountDownController>();

        auto* layout = new QVBoxLayout(&window);
        view = new PlayerView(&window);
        panel = new PlayerControlPanel(&window);
        workspace = new WorkspaceWidget(&window);
        timelinePanel = new TimelineWidget(&window);
        layout->addWidget(workspace);
        layout->addWidget(view, 1);
        layout->addWidget(panel);
        layout->addWidget(timelinePanel);
        view->setPlayback(panel->playback());
        panel->setVideoDevice(view->videoOutput());
        // The view, the panel and the voice-over page share the one playback the panel holds, so a
        // start asked for by the page is the same playback the tests read through the panel.
        workspace->setPlayback(panel->playback());
        workspace->setTimeline(timeline);
        timelinePanel->setTimeline(timeline);
        window.resize(800, 900);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // Adds the page's capture record, which the capture controller has to be there to serve.
        workspace->init();

        const Types::String path(QString::fromStdString(project6s()));
        program->editor.send(Timeline::FileAddRequest(timeline, &path, 0));
        // One file gives two clips, its video and the linked audio. The tests count from these
        // two.
        ASSERT_TRUE(runUntil([&] { return timeline->clips.size() == 2; }));
        ASSERT_TRUE(runUntil([&] {
            const Composition::Object* c = timeline->composition;
            return c && c->video && c->audio && c->range && c->range->to > 5000;
        }));
        // The composition is built after the clips appear, so it is handed to the player only once
        // it has both streams and a range. The limit of 5000 ms leaves slack for an encoded length
        // that is not exactly 6 s.
        panel->setComposition(timeline->composition);
        ASSERT_TRUE(runUntil([&] { return settled(); }));
        // The baseline is taken after the file was added, so that only a step made by the take can
        // raise the count above it.
        undoSteps = state->undoStack(timeline)->count();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, possibly before the widgets or the program
        // were made.
        if (panel)
            panel->setComposition(nullptr);
        // The window would delete its children too, but it is a member and goes after this
        // function. Deleting them here lets them leave while the controllers they use still exist.
        delete workspace;
        delete timelinePanel;
        delete panel;
        delete view;
        if (program) {
            program->editor.remove(timeline);
            // Gives the removal 200 ms to be worked off before the controllers go, in the reverse
            // order of their creation.
            runUntil([] { return false; }, 200);
        }
        countDownController.reset();
        captureController.reset();
        state.reset();
        program.reset();
        CaptureTest::CaptureFixture::TearDown();
    }

    // A seek is finished only when the playback is neither busy nor waiting, so the tests check
    // this along with the position.
    bool settled() const { return !panel->playback()->isBusy && !panel->playback()->isWaiting; }
    VoiceOverWidget& voiceOver() const { return *workspace->voiceOverWidget(); }
    void click(const char* button) const
    {
        QTest::mouseClick(voiceOver().findChild<QToolButton*>(button), Qt::LeftButton);
    }
    // The clip the take became, or null.
    const Timeline::Clip* recordedClip(const QString& file) const
    {
        // The take is known by its file path alone. Null means that the clip has not arrived yet
        // or that undo has taken it away.
        for (const auto& [clip, timing] : timeline->clips) {
            if (clip->file && clip->file->path && *clip->file->path == file)
                return clip;
        }
        return nullptr;
    }

    std::unique_ptr<PreviewRig::Program> program;
    std::unique_ptr<State::Controller> state;
    Timeline::Object* timeline = nullptr;
    std::unique_ptr<Capture::Controller> captureController;
    std::unique_ptr<Capture::CountDownController> countDownController;
    // Both logs are built with the fixture, before SetUp creates the controllers, so nothing is
    // sent before they exist.
    CaptureLog captures;
    CountDownLog countDowns;
    QWidget window;
    PlayerView* view = nullptr;
    PlayerControlPanel* panel = nullptr;
    WorkspaceWidget* workspace = nullptr;
    TimelineWidget* timelinePanel = nullptr;
    int undoSteps = 0;
};

TEST_F(Studio, ATakeOverPlaybackBecomesAClipWhereItBeganAndUndoTakesItAway)
{
    workspace->gotoVoiceOverPage();
    panel->seekTo(1000);
    ASSERT_TRUE(runUntil([&] { return settled() && panel->currentPosition() == 1000; }));
    ASSERT_NE(captures.record(), nullptr);

    // The position at the moment the capture record entered recording, and when that was.
    long long recordingFrom = -1;
    long long playRequestedAt = -1;
    long long recordingAt = -1;
    QObject::connect(
        &voiceOver(), &VoiceOverWidget::audioCaptureRequested, [&] { playRequestedAt = countDowns.clock.elapsed(); });
    // Started just before the click, so every time below counts from the click.
    countDowns.clock.start();
    click("startButton");
    EXPECT_EQ(countDowns.values(), (std::vector<int> { 3 }));
    ASSERT_TRUE(runUntil(
        [&] {
            // The condition also takes the sample: the first pass that sees the recording state
            // keeps position and time, and the check for a negative value stops later passes from
            // overwriting them. The mark is -1 because 0 is a valid position.
            if (recordingFrom < 0 && captures.record()->state == CaptureState::Recording) {
                recordingFrom = panel->currentPosition();
                recordingAt = countDowns.clock.elapsed();
            }
            return recordingFrom >= 0;
        },
        10000));
    // The -1 at the end is logged when the number is taken off the preview.
    ASSERT_EQ(countDowns.values(), (std::vector<int> { 3, 2, 1, -1 }));
    // A coarse timer may fire up to 5 % early; a loaded machine runs it late, up to 0.9 s here as for the play.
    EXPECT_GE(countDowns.shown[1].second, 900);
    EXPECT_LE(countDowns.shown[1].second, 1900);
    EXPECT_GE(countDowns.shown[2].second, 1800);
    EXPECT_LE(countDowns.shown[2].second, 2900);
    // Three ticks that each come 5 % early add up to 2850 ms, so 2750 leaves a small margin.
    EXPECT_GE(playRequestedAt, 2750) << "playback is asked for after 3 s";
    EXPECT_LE(playRequestedAt, 3900);
    EXPECT_EQ(panel->playback()->state, PlaybackState::Playing);
    EXPECT_GE(recordingFrom, 1000);
    EXPECT_LE(recordingFrom, 1500) << "the take begins with the first position of the playback";
    const QString file = *captures.record()->filePath;

    ASSERT_TRUE(runUntil([&] { return countDowns.clock.elapsed() >= recordingAt + 2000; }, 5000));
    click("stopButton");
    // Measured from the pass that saw the recording begin until the click was handled, so it can
    // differ a little from the file's length. The checks below allow 0.4 s.
    const double took = (countDowns.clock.elapsed() - recordingAt) / 1000.0;
    EXPECT_EQ(captures.record()->state, CaptureState::Idle);
    EXPECT_NE(panel->playback()->state, PlaybackState::Playing);
    EXPECT_EQ(voiceOver().findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);

    // The stop itself is finished when the click returns, but the clip is added later and has to
    // be waited for.
    ASSERT_TRUE(runUntil([&] { return recordedClip(file) != nullptr; }, 20000)) << "the take becomes a clip";
    const Timeline::Clip* clip = recordedClip(file);
    const Timeline::ClipTiming& timing = timeline->clips.at(clip);
    EXPECT_EQ(timing.track, Timeline::LinkedAudioTrack) << "an audio clip beside the video";
    EXPECT_EQ(timing.timestamp, recordingFrom) << "where the take began";
    EXPECT_NEAR(timing.duration / 1000.0, took, 0.4);

    CaptureTest::expectCompleteWav(file);
    const CaptureTest::Decoded sound = CaptureTest::decode(file);
    const double seconds = double(sound.frames) / sound.sampleRate;
    EXPECT_GE(took, 2.0);
    EXPECT_NEAR(seconds, took, 0.4) << "about 2 s of the take";
    // A sine crosses zero twice in a cycle: 880 crossings in 2 s are 440 cycles, or 220 Hz.
    EXPECT_NEAR(sound.crossings / 2.0 / seconds, 220.0, 15.0) << "the input's tone";

    // The undo step may follow the clip's appearance, so it is awaited before undo is called. The
    // clip and its timing are not touched after that, since undo removes them.
    ASSERT_TRUE(runUntil([&] { return state->undoStack(timeline)->count() > undoSteps; }, 2000));
    state->undo(timeline);
    ASSERT_TRUE(runUntil([&] { return recordedClip(file) == nullptr; }, 5000)) << "undo removes the take's clip";
    // The project's own two clips are still there, so undo took back the take and nothing else.
    EXPECT_EQ(timeline->clips.size(), 2u);
}

TEST_F(Studio, LeavingThePageDuringATakeStillAddsTheClip)
{
    workspace->gotoVoiceOverPage();
    click("startButton");
    ASSERT_TRUE(runUntil([&] { return captures.record()->state == CaptureState::Recording; }, 10000));
    const QString file = *captures.record()->filePath;
    runUntil([] { return false; }, 800);
    workspace->gotoTransitionsPage(); // the voice-over page is hidden
    // Checked without a wait: hiding the page has to end the take before the page change returns.
    EXPECT_EQ(captures.record()->state, CaptureState::Idle);
    EXPECT_NE(panel->playback()->state, PlaybackState::Playing);
    ASSERT_TRUE(runUntil([&] { return recordedClip(file) != nullptr; }, 20000));
    CaptureTest::expectCompleteWav(file);
}

} // namespace
