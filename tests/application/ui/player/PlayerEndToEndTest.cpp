// The player as the user drives it, over the program's real controllers: a generated 4 s 1280 x 720 25 fps project
// (test picture and tone) shown in the preview area and played, paused, stepped and sought through the transport bar,
// with the timeline's ruler following the panel's marker. A picture of the panel playing is kept in the artefacts.
#include "MediaFixtures.h"
#include "PanelWorld.h"
#include "Playback/PreviewRig.h"
#include "PlayerView.h"

#include "TimelineRuler.h"
#include "TimelineWidget.h"

#include "logic/Device/AudioImpl.h"
#include "logic/Device/VideoImpl.h"

#include "Korrin/Player/AudioOutputDevice.h"

#include "widget/MSliderButton.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using PlayerTest::State;

constexpr QRgb kActive = 0xFFFFA000;
constexpr QRgb kIdle = 0xFF505050;

bool runUntil(const std::function<bool()>& done, int ms = 60000)
{
    return PreviewRig::runUntil(done, ms);
}

std::string project4s()
{
    return MediaFixtures::Generate("player-panel-4s-720p25.mp4",
        { "-f", "lavfi", "-i", "testsrc=s=1280x720:r=25:d=4", "-f", "lavfi", "-i",
            "sine=frequency=660:sample_rate=48000:duration=4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

// The preview area above the transport bar in one shown window, wired as the main window wires them.
struct Player
{
    Player()
        : layout(new QVBoxLayout(&window))
        , view(new PlayerView(&window))
        , panel(new PlayerControlPanel(&window))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view, 1);
        layout->addWidget(panel);
        panel->setTimerActiveColor(QColor::fromRgba(kActive));
        panel->setTimerIdleColor(QColor::fromRgba(kIdle));
        view->setPlayback(panel->playback());
        panel->setVideoDevice(view->videoOutput());
        window.resize(640, 460);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
    ~Player() { panel->setComposition(nullptr); }

    // The window the program's video device shows the preview in, once there is one; null when none comes.
    QWindow* videoWindow(PreviewRig::Program& program) const
    {
        QWindow* video = nullptr;
        runUntil([&] {
            auto* renderer = program.devices.video().windowOf(view->videoOutput());
            video = renderer ? renderer->window() : nullptr;
            return video != nullptr;
        });
        return video;
    }

    const Playback::Object& playback() const { return *panel->playback(); }
    long long position() const { return panel->currentPosition(); }
    long long led() const { return PlayerTest::readTime(*panel->findChild<QLedMatrix*>("timer"), kActive, kIdle); }
    bool settled() const { return !playback().isBusy && !playback().isWaiting; }
    void space() { QTest::keyClick(&window, Qt::Key_Space); }

    // What the window shows, the video window's picture laid in where it lies.
    QImage picture(QWindow* video)
    {
        QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (video) {
            const QImage frame = video->screen()->grabWindow(video->winId()).toImage();
            QPainter painter(&image);
            painter.drawImage(view->playerContainer()->mapTo(&window, QPoint(0, 0)), frame);
        }
        return image;
    }

    QWidget window;
    QVBoxLayout* layout;
    PlayerView* view;
    PlayerControlPanel* panel;
};

TEST(PlayerEndToEnd, TransportBarDrivesTheRealPlayback)
{
    PreviewRig::Program program;
    TimelineWidget timeline; // the timeline panel beside the player, as the main window shows it
    timeline.setTimeline(program.timeline);
    timeline.resize(800, 200);
    timeline.show();
    TimelineRuler* ruler = timeline.findChild<TimelineRuler*>("ruler");
    ASSERT_TRUE(ruler);
    program.addFile(project4s(), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }));
    const Composition::Object* composition = nullptr;
    ASSERT_TRUE(runUntil([&] {
        composition = program.timeline->composition;
        return composition && composition->video && composition->audio && composition->range
            && composition->range->to > 3000;
    }));
    const long long length = composition->range->to - composition->range->from;
    ASSERT_NEAR(length, 4000, 100);

    Player player;

    player.panel->setComposition(composition);
    EXPECT_EQ(composition->marker, player.panel->marker());
    // The preview plays the project's frame down-scaled into 800 x 600.
    const Media::Video& preview = *player.playback().video;
    EXPECT_TRUE((preview.width == 800 && preview.height <= 600) || (preview.height == 600 && preview.width <= 800))
        << preview.width << " x " << preview.height << " for " << composition->video->width << " x "
        << composition->video->height;
    EXPECT_NEAR(
        double(preview.width) / preview.height, double(composition->video->width) / composition->video->height, 0.01);
    ASSERT_TRUE(runUntil([&] { return player.settled() && player.view->currentPage() == PlayerView::VideoPage; }));
    QWindow* video = player.videoWindow(program);
    ASSERT_TRUE(video);
    QApplication::setActiveWindow(&player.window);

    // Space plays; the marker advances, the LED shows its time and the ruler follows.
    player.space();
    ASSERT_TRUE(runUntil([&] { return player.playback().state == State::Playing; }));
    ASSERT_TRUE(runUntil([&] { return player.position() > 1000; }, 30000)) << "at " << player.position();
    EXPECT_EQ(player.panel->findChild<QToolButton*>("playButton")->property("action").toString(), ACTION_STOP);
    EXPECT_LE(std::llabs(player.led() - player.position()), 50) << player.led() << " for " << player.position();
    EXPECT_EQ(ruler->position(), player.position());
    const QString artefacts = QStringLiteral(ARTEFACTS_DIR);
    QDir().mkpath(artefacts);
    player.picture(video).save(artefacts + "/player-panel-playing-" + QGuiApplication::platformName() + ".png");

    // Space again pauses: the marker stays.
    player.space();
    ASSERT_TRUE(runUntil([&] { return player.playback().state == State::Stopped && player.settled(); }));
    QTest::qWait(300); // the last position reports of the pictures already on their way
    const long long paused = player.position();
    QTest::qWait(500);
    EXPECT_EQ(player.position(), paused);
    EXPECT_EQ(player.led(), paused);

    // Frame steps move one frame.
    player.panel->seekTo(2000);
    ASSERT_TRUE(runUntil([&] { return player.settled(); }));
    player.panel->nextFrame();
    ASSERT_TRUE(runUntil([&] { return player.position() != 2000 && player.settled(); }));
    EXPECT_EQ(player.position(), 2040);
    EXPECT_EQ(player.led(), 2040);
    player.panel->prevFrame();
    ASSERT_TRUE(runUntil([&] { return player.position() != 2040 && player.settled(); }));
    EXPECT_EQ(player.position(), 2000);

    // Half-second steps clamp at 0 and the end.
    player.panel->seekTo(200);
    player.panel->stepBackward();
    EXPECT_EQ(player.position(), 0);
    player.panel->seekTo(length - 200);
    player.panel->stepForward();
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(player.playback().state, State::Stopped);
    ASSERT_TRUE(runUntil([&] { return player.settled(); }));

    // An end the user sets stops playing.
    player.panel->seekTo(1000);
    player.panel->togglePlaying();
    ASSERT_TRUE(runUntil([&] { return player.playback().state == State::Playing && player.position() > 1100; }));
    player.panel->seekTo(length);
    EXPECT_EQ(player.playback().state, State::Stopped);
    ASSERT_TRUE(runUntil([&] { return player.settled(); }));

    // Playing into the end in full screen leaves full screen.
    player.panel->seekTo(length - 1000);
    ASSERT_TRUE(runUntil([&] { return player.settled(); }));
    player.panel->toggleFullScreen();
    EXPECT_TRUE(player.view->videoOutput()->fullScreen);
    EXPECT_EQ(player.view->currentPage(), PlayerView::EmptyPage);
    player.panel->start();
    ASSERT_TRUE(runUntil([&] { return player.playback().state == State::Playing; }));
    ASSERT_TRUE(runUntil([&] { return player.playback().state == State::Stopped; }, 60000));
    EXPECT_EQ(player.position(), length);
    EXPECT_FALSE(player.view->videoOutput()->fullScreen);
    EXPECT_EQ(ruler->position(), length);

    // The volume button sets the output, which the device follows.
    MSliderButton* volume = player.panel->findChild<MSliderButton*>("volumeButton");
    volume->setValue(37);
    EXPECT_DOUBLE_EQ(player.panel->audioOutput()->volume, 0.37);
    Korrin::Player::IAudioRendererControl* device = program.devices.audio().controlOf(player.panel->audioOutput());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetVolume(), 37);
}

// The mean grey of the middle of a picture: about 0 for black.
int meanGrey(const QImage& image)
{
    if (image.isNull())
        return -1;
    const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    long long sum = 0;
    for (int y = middle.top(); y <= middle.bottom(); y += 4)
        for (int x = middle.left(); x <= middle.right(); x += 4)
            sum += qGray(image.pixel(x, y));
    const long long count = ((middle.height() + 3) / 4) * ((middle.width() + 3) / 4);
    return int(sum / std::max(1LL, count));
}

// A clip moved on the timeline rebuilds the composition; the preview then shows the picture at the playhead again,
// not black.
TEST(PlayerEndToEnd, AfterAClipIsMovedThePreviewShowsThePictureAtThePlayhead)
{
    PreviewRig::Program program;
    program.addFile(project4s(), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }));
    program.addFile(MediaFixtures::Generate("player-panel-bars-2s.mp4",
                        { "-f", "lavfi", "-i", "smptebars=s=1280x720:r=25:d=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-pix_fmt", "yuv420p" }),
        -1);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 3; }));
    const Composition::Object* composition = nullptr;
    ASSERT_TRUE(runUntil([&] {
        composition = program.timeline->composition;
        return composition && composition->video && composition->range && composition->range->to > 5000;
    }));

    Player player;
    player.panel->setComposition(composition);
    ASSERT_TRUE(runUntil([&] { return player.settled() && player.view->currentPage() == PlayerView::VideoPage; }));
    QWindow* video = player.videoWindow(program);
    ASSERT_TRUE(video);
    const auto shown = [&] {
        QApplication::processEvents();
        return meanGrey(video->screen()->grabWindow(video->winId()).toImage().convertToFormat(QImage::Format_RGB32));
    };
    player.panel->seekTo(1000);
    ASSERT_TRUE(runUntil([&] { return player.settled() && shown() > 40; })) << "grey " << shown();

    // The bars, last on the video track, dragged to the front: the movie and its sound follow them.
    const Timeline::Clip* bars = nullptr;
    for (const auto& [clip, timing] : program.timeline->clips)
        if (timing.track == Timeline::VideoTrack && timing.timestamp > 0)
            bars = clip;
    ASSERT_TRUE(bars);
    program.editor.edit(program.timeline, [bars](Timeline::Object& timeline) {
        for (auto& [clip, timing] : timeline.clips)
            timing.timestamp = clip == bars ? 0 : timing.timestamp + 2000;
    });
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.at(bars).timestamp == 0; }, 10000));
    runUntil([] { return false; }, 1000);
    EXPECT_TRUE(runUntil([&] { return player.settled() && player.view->currentPage() == PlayerView::VideoPage; }));
    EXPECT_TRUE(runUntil([&] { return shown() > 40; }, 10000)) << "grey " << shown() << " at " << player.position();
    player.picture(video).save(
        QStringLiteral(ARTEFACTS_DIR) + "/player-after-move-" + QGuiApplication::platformName() + ".png");
}

} // namespace
