// The output device controller with a stand-in of the player view (its frame and its event object related to the
// video output) and of the control panel (the audio output), read back from the screen: padding, full screen and the
// way out of it, volume, the overlay picture, and what connections leave behind.
#include "DeviceFixture.h"

#include "logic/Device/AudioImpl.h"

#include "Device/OverlayImage.h"
#include "Message/Publisher.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/IData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace DeviceTest;
using AudioOutput = Device::Output<Media::Audio>;

// The control panel: owns the audio output and counts the changes it announces.
class AudioPanel : public Device::View<AudioOutput>
{
public:
    // Agent is a virtual base of the message classes, so the most derived class has to construct
    // it itself.
    AudioPanel()
        : Message::Details::Agent("AudioPanel", false)
    { }
    // The output is a member, so it has to be withdrawn before its memory goes. The check covers
    // tests that have called remove() already, which would otherwise remove it twice.
    ~AudioPanel() override
    {
        if (Message::View<AudioOutput>::isObserved(&output))
            Message::View<AudioOutput>::doRemove(&output);
    }
    // The volume is set before the output is announced, so the controller meets it with its
    // starting value and no change is counted.
    void add(double volume)
    {
        output.volume = volume;
        Message::View<AudioOutput>::doAdd(&output, true);
    }
    // The tests read the device in their next statement, so the change must have reached the
    // controller by the end of this one.
    void setVolume(double volume) { Message::View<AudioOutput>::change(&output).value->volume = volume; }
    void remove() { Message::View<AudioOutput>::doRemove(&output); }

    AudioOutput output;
    // Counts the panel's own changes as well as the controller's echoes, so one new volume adds
    // two.
    int changes = 0;

protected:
    // Overriding one overload hides the others of that name; the using declaration below brings
    // them back.
    void outputChanged(const AudioOutput*, const AudioOutput*) override { ++changes; }
    using Device::View<AudioOutput>::outputChanged;
};

// Sends overlay requests as another part of the program would. A null picture asks for the overlay
// to be taken away.
class Overlays : public Message::Publisher<Device::DisplayOverlayImageRequest>
{
public:
    Overlays()
        : Message::Details::Agent("CountDown", false)
    { }
    void show(const QPixmap* image) { publish(Device::DisplayOverlayImageRequest(nullptr, image)); }
};

// Connects the view's frame and events and switches its output to full screen: the window that hosts the frame now.
QWidget* intoFullScreen(Devices& devices, PlayerView& view)
{
    // The frame has to be connected before the switch, because full screen is ignored for an
    // output without one. The result is null when no switch took place, so callers check it first.
    view.connectFrame();
    view.connectEvents();
    view.edit([](VideoOutput& o) { o.fullScreen = true; });
    return devices.controller.video().fullScreenWindow();
}

TEST(DeviceController, AConnectedFrameShowsTheWindowInThePaddingColour)
{
    Devices devices;
    PlayerView view;
    view.connectFrame();
    QWindow* window = windowOf(devices, &view.output);
    ASSERT_TRUE(window);
    EXPECT_EQ(devices.controller.video().windowOf(&view.output), devices.watcher.rendererOf(&view.output))
        << "the window is published as the output's renderer";
    EXPECT_EQ(1, view.frame->layout()->count()) << "the window's container is laid out in the frame";
    // The bytes after the alpha are 0x10, 0x20 and 0x30, which gives the 16, 32 and 48 expected
    // below.
    view.edit([](VideoOutput& o) { o.paddingColor = 0x7f102030; });
    // The condition looks at a pixel near the top edge and the check at the centre, so the check
    // adds something to what was waited for.
    const QImage shown = grabWhen(window, [](const QImage& i) { return near(i.pixel(i.width() / 2, 5), 16, 32, 48); });
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() / 2), 16, 32, 48)) << "alpha is ignored";
    saveArtefact(shown, "device-padding.png");

    view.edit([](VideoOutput& o) {
        o.width = 100;
        o.height = 50;
    });
    // Nothing new is expected to appear, so any picture is accepted and the old colour must still
    // be there.
    const QImage same = grabWhen(window, [](const QImage&) { return true; });
    EXPECT_TRUE(near(same.pixel(same.width() / 2, same.height() / 2), 16, 32, 48)) << "geometry changes nothing";
}

// Both fields change in a single edit, so the controller has to apply the colour to a window whose
// frame it moves in the same step. 0xc8 is 200, the red looked for. The way back must restore the
// parent, the place in the layout and the visibility of the frame.
TEST(DeviceController, FullScreenAndPaddingInOneChangeAndBack)
{
    Devices devices;
    PlayerView view;
    view.connectFrame();
    view.connectEvents();
    view.edit([](VideoOutput& o) {
        o.fullScreen = true;
        o.paddingColor = 0xffc80000;
    });
    QWidget* host = devices.controller.video().fullScreenWindow();
    ASSERT_TRUE(host);
    EXPECT_EQ(host, view.frame->parentWidget()) << "the frame moved into the full-screen window";
    EXPECT_TRUE(host->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), host->geometry().size());
    QWindow* window = windowOf(devices, &view.output);
    const QImage shown = grabWhen(window, [](const QImage& i) { return near(i.pixel(i.width() / 2, 5), 200, 0, 0); });
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() / 2), 200, 0, 0));

    view.edit([](VideoOutput& o) { o.fullScreen = false; });
    flushDeletions();
    EXPECT_EQ(nullptr, devices.controller.video().fullScreenWindow());
    EXPECT_EQ(&view.form, view.frame->parentWidget());
    EXPECT_EQ(view.frame, view.form.layout()->itemAt(view.form.layout()->count() - 1)->widget())
        << "back as the last item of its former parent's layout";
    EXPECT_TRUE(view.frame->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.frame, &press);
    EXPECT_EQ(1, view.events.presses) << "the event object now also filters the frame";
}

TEST(DeviceController, ASecondSwitchToFullScreenReusesTheWindow)
{
    Devices devices;
    PlayerView view;
    QWidget* host = intoFullScreen(devices, view);
    ASSERT_TRUE(host);
    // The controller is called directly while the output is already in full screen. A second
    // window would take the frame away from the first, which the two pointer checks rule out.
    devices.controller.video().changeFullScreen(&view.output);
    EXPECT_EQ(host, devices.controller.video().fullScreenWindow());
    EXPECT_EQ(host, view.frame->parentWidget());
    // Leaving full screen returns the frame to its form before the view, declared last and so
    // destroyed first, goes away.
    view.edit([](VideoOutput& o) { o.fullScreen = false; });
}

// Resizing must not be taken for leaving full screen, while closing asks the view once to toggle.
// The view answers by clearing fullScreen, which brings the frame home.
TEST(DeviceController, ResizingTheFullScreenWindowKeepsItClosingItTogglesOnce)
{
    Devices devices;
    PlayerView view;
    QWidget* host = intoFullScreen(devices, view);
    ASSERT_TRUE(host);
    // What a window manager does after the switch: it resizes the window, more than once.
    QResizeEvent first(QSize(300, 200), host->size());
    QApplication::sendEvent(host, &first);
    QResizeEvent second(QSize(640, 480), QSize(300, 200));
    QApplication::sendEvent(host, &second);
    QApplication::processEvents();
    EXPECT_EQ(0, view.events.toggles);
    EXPECT_TRUE(view.output.fullScreen);
    QCloseEvent close;
    QApplication::sendEvent(host, &close);
    // The second close goes to the same window object, so the controller must not delete the
    // window while it handles the first. It must also not toggle again, which would send the view
    // back into full screen.
    QApplication::sendEvent(host, &close);
    QApplication::processEvents();
    EXPECT_EQ(1, view.events.toggles);
    EXPECT_FALSE(view.output.fullScreen) << "the view left full screen";
    EXPECT_EQ(&view.form, view.frame->parentWidget());
}

TEST(DeviceController, TheWindowManagerLeavingFullScreenTogglesOnce)
{
    Devices devices;
    PlayerView view;
    QWidget* host = intoFullScreen(devices, view);
    ASSERT_TRUE(host);
    QTest::qWait(50); // the window system confirms the full-screen state
    EXPECT_EQ(0, view.events.toggles);
    // Without its answer the output still says full screen when the second state change arrives.
    // The controller therefore has to remember that it has already asked and cannot rely on the
    // flag.
    view.events.onToggle = nullptr; // the view is slow to answer
    host->setWindowState(Qt::WindowMaximized);
    host->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(1, view.events.toggles);
    view.edit([](VideoOutput& o) { o.fullScreen = false; });
}

// Only the frame is disconnected and the output stays announced, yet after each round the renderer
// is gone and nothing is held. Ten rounds give ten removals, one for each window. Deletions are
// flushed before the frame is searched for leftover children.
TEST(DeviceController, ReconnectingTheFrameLeavesNoWindowBehind)
{
    Devices devices;
    PlayerView view;
    for (int round = 0; round < 10; ++round) {
        view.connectFrame();
        ASSERT_TRUE(windowOf(devices, &view.output));
        view.disconnectFrame();
        EXPECT_EQ(nullptr, devices.watcher.rendererOf(&view.output));
    }
    flushDeletions();
    EXPECT_TRUE(view.frame->findChildren<QWidget*>().isEmpty()) << "no window container left in the frame";
    EXPECT_EQ(0, devices.controller.video().heldOutputCount());
    EXPECT_EQ(10, devices.watcher.removals);
}

// The output is removed while frame and events are still connected, so the controller has to undo
// both by itself. The press is sent to the window and not to the frame, which shows that the event
// object filters the window too.
TEST(DeviceController, RemovingAConnectedOutputLetsGoOfEverything)
{
    Devices devices;
    PlayerView view;
    view.connectFrame();
    view.connectEvents();
    QWindow* window = windowOf(devices, &view.output);
    ASSERT_TRUE(window);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_EQ(1, view.events.presses) << "the event object sees the window's events";
    view.remove();
    EXPECT_EQ(0, devices.controller.video().heldOutputCount());
    EXPECT_EQ(1, devices.watcher.removals);
    flushDeletions();
    EXPECT_TRUE(view.frame->findChildren<QWidget*>().isEmpty());
}

// Connected events alone create nothing: colour, full screen in both directions and an overlay all
// pass without a window, and no entry is held for the output afterwards.
TEST(DeviceController, CallsForAnOutputWithoutFrameAreIgnored)
{
    Devices devices;
    PlayerView view;
    view.connectEvents();
    view.edit([](VideoOutput& o) {
        o.paddingColor = 0xff0000ff;
        o.fullScreen = true;
    });
    EXPECT_EQ(nullptr, devices.controller.video().fullScreenWindow());
    QPixmap picture(20, 10);
    Overlays overlays;
    overlays.show(&picture);
    view.edit([](VideoOutput& o) { o.fullScreen = false; });
    EXPECT_EQ(0, devices.controller.video().heldOutputCount());
}

// The percentage is a hundred times the volume, cut to a whole number and kept within 0 to 100.
struct VolumeCase
{
    std::string name;
    double volume;
    int percent;
};

class DeviceVolume : public ::testing::TestWithParam<VolumeCase>
{
};

// Each volume in the table differs from the starting 0.75, so the first call is a real change: one
// count for the change, one for the echo. Setting it again adds only the panel's own change. The
// output keeps the value it was given, so 1.5 stays 1.5 although the device stands at 100.
TEST_P(DeviceVolume, TheDeviceFollowsTheOutputAndTheChangeIsEchoedOnce)
{
    // The devices are declared before the panel and so outlive it; the panel's destructor still
    // removes its output from a living controller.
    Devices devices;
    AudioPanel panel;
    panel.add(0.75);
    ASSERT_TRUE(devices.controller.audio().controlOf(&panel.output));
    EXPECT_EQ(75, devices.controller.audio().controlOf(&panel.output)->GetVolume());
    EXPECT_EQ(0, panel.changes) << "adding sends no echo";
    panel.setVolume(GetParam().volume);
    EXPECT_EQ(GetParam().percent, devices.controller.audio().controlOf(&panel.output)->GetVolume());
    EXPECT_EQ(2, panel.changes) << "the change and one echo with equal values";
    EXPECT_EQ(GetParam().volume, panel.output.volume);
    panel.setVolume(GetParam().volume);
    EXPECT_EQ(3, panel.changes) << "an equal volume is not echoed";
}

// The fraction is dropped, not rounded: 0.999 gives 99.9 and then 99. 0.29 has no exact binary
// form and 0.29 * 100 comes out just below 29, hence 28. Values outside 0 to 1 end at the nearer
// limit.
INSTANTIATE_TEST_SUITE_P(Volumes, DeviceVolume,
    ::testing::Values(VolumeCase { "Third", 0.333, 33 }, VolumeCase { "JustBelowTwentyNine", 0.29, 28 },
        VolumeCase { "Half", 0.5, 50 }, VolumeCase { "AlmostFull", 0.999, 99 }, VolumeCase { "Silent", 0.0, 0 },
        VolumeCase { "AboveFull", 1.5, 100 }, VolumeCase { "Negative", -0.5, 0 }),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return info.param.name; });

// NaN never equals itself, so a plain comparison would take each echo for a new volume and echo it
// again without end; the count of 2 shows that this stops. Converting NaN to an integer is
// undefined in C++, so it needs its own path to 0.
TEST(DeviceController, AVolumeThatIsNoNumberIsSilentAndEchoedOnce)
{
    Devices devices;
    AudioPanel panel;
    panel.add(0.5);
    panel.setVolume(std::nan(""));
    EXPECT_EQ(0, devices.controller.audio().controlOf(&panel.output)->GetVolume());
    EXPECT_EQ(2, panel.changes);
}

TEST(DeviceController, RemovingAnAudioOutputReleasesItsDevice)
{
    Devices devices;
    AudioPanel panel;
    panel.add(0.5);
    EXPECT_EQ(1, devices.controller.audio().heldOutputCount());
    panel.remove();
    EXPECT_EQ(0, devices.controller.audio().heldOutputCount());
    EXPECT_EQ(nullptr, devices.controller.audio().controlOf(&panel.output));
}

TEST(DeviceController, AnOverlayPictureIsShownPremultipliedOverTheVideoAndTakenAway)
{
    Devices devices;
    PlayerView view;
    view.connectFrame();
    QWindow* window = windowOf(devices, &view.output);
    ASSERT_TRUE(window);
    Korrin::Player::VideoPlaybackOpenglWindow* renderer = devices.controller.video().windowOf(&view.output);
    const auto black = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, 200, 100, 1, 1);
    black->Fill(100, 0, 0, 0, Korrin::Proc::ColorRGB { 0, 0, 0 });
    // A black picture lies below, so the overlay's share of each pixel can be read directly.
    renderer->DisplayImage(black);

    // Half-transparent white on the left half, nothing on the right.
    QPixmap picture(200, 100);
    picture.fill(Qt::transparent);
    {
        // Source mode writes the colour with its alpha of 128 as it is, without blending it with
        // what is already there.
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 100, 100, QColor(255, 255, 255, 128));
    }
    Overlays overlays;
    overlays.show(&picture);
    // The picture starts black, so a red above 100 means that the overlay has arrived; the exact
    // value is left to the checks. White at alpha 128 is stored premultiplied as 128, and black
    // adds nothing, so 128 is expected, with a little room for rounding. Using the colour without
    // its alpha would give 255.
    const QImage shown
        = grabWhen(window, [](const QImage& i) { return qRed(i.pixel(i.width() / 4, i.height() / 2)) > 100; });
    saveArtefact(shown, "device-overlay.png");
    const QRgb left = shown.pixel(shown.width() / 4, shown.height() / 2);
    EXPECT_GE(qRed(left), 126);
    EXPECT_LE(qRed(left), 129) << "premultiplied: white at half alpha over black is grey, not white";
    EXPECT_TRUE(near(shown.pixel(3 * shown.width() / 4, shown.height() / 2), 0, 0, 0))
        << "the transparent part leaves the video";

    overlays.show(nullptr);
    const QImage plain
        = grabWhen(window, [](const QImage& i) { return near(i.pixel(i.width() / 4, i.height() / 2), 0, 0, 0); });
    EXPECT_TRUE(near(plain.pixel(plain.width() / 4, plain.height() / 2), 0, 0, 0));
}

} // namespace
