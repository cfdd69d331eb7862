// The video window as the device controller embeds it, read back from the screen: the picture fitted with the
// background colour around it, the premultiplied overlay, frames from other threads, and the two orders in which
// the renderer and its container can go.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace PlayerTestSupport;

TEST(VideoWindow, FitsAWidePictureWithBarsOfTheBackgroundColour)
{
    EmbeddedWindow embedded(320, 240);
    embedded.renderer->SetBackgroundColor(16, 32, 48);
    embedded.renderer->PrepareForRender(64, 36);
    embedded.renderer->DisplayImage(Picture(64, 36, 200, 100, 50));
    // 16:9 in 4:3: 320 x 180 in the middle, bars of 30 rows above and below.
    const QImage shown = GrabWhen(
        embedded.renderer->window(), [](const QImage& image) { return Near(image.pixel(160, 120), 200, 100, 50); });
    ASSERT_EQ(shown.size(), QSize(320, 240));
    EXPECT_TRUE(Near(shown.pixel(160, 120), 200, 100, 50));
    EXPECT_TRUE(Near(shown.pixel(160, 10), 16, 32, 48)) << "top bar";
    EXPECT_TRUE(Near(shown.pixel(5, 232), 16, 32, 48)) << "bottom bar";
    EXPECT_TRUE(Near(shown.pixel(160, 28), 16, 32, 48));
    EXPECT_TRUE(Near(shown.pixel(160, 32), 200, 100, 50));
    EXPECT_TRUE(Near(shown.pixel(0, 120), 200, 100, 50)) << "the picture takes the whole width";

    embedded.renderer->DisplayImage(nullptr);
    const QImage cleared = GrabWhen(
        embedded.renderer->window(), [](const QImage& image) { return Near(image.pixel(160, 120), 16, 32, 48); });
    EXPECT_TRUE(Near(cleared.pixel(160, 120), 16, 32, 48)) << "a null frame clears the picture";
}

// A frame handed over is on the screen as soon as the window's thread takes the paint request, not at the turn of a
// timer after it: a picture painted a timer's period late trails the sound by as much, and by more when the timer's
// turn comes behind other work of the thread.
TEST(VideoWindow, PaintsAHandedFrameWhenItTakesTheRequest)
{
    EmbeddedWindow embedded(320, 180);
    ASSERT_TRUE(embedded.exposed);
    QWindow* window = embedded.renderer->window();
    embedded.renderer->DisplayImage(Picture(64, 36, 200, 100, 50));
    GrabWhen(window, [](const QImage& image) { return Near(image.pixel(160, 90), 200, 100, 50); });
    for (const QRgb colour : { qRgb(50, 100, 200), qRgb(220, 220, 220) }) {
        embedded.renderer->DisplayImage(Picture(64, 36, qRed(colour), qGreen(colour), qBlue(colour)));
        QCoreApplication::sendPostedEvents(); // the request and nothing else: no timer runs
        EXPECT_TRUE(Near(Grab(window).pixel(160, 90), qRed(colour), qGreen(colour), qBlue(colour)))
            << "frame of " << qRed(colour) << "," << qGreen(colour) << "," << qBlue(colour);
    }
}

// A picture whose left half is one colour and right half another.
boost::intrusive_ptr<Korrin::Proc::IDataVideo> TwoHalves(int width, int height, QRgb left, QRgb right)
{
    const auto frame = Picture(width, height, qRed(left), qGreen(left), qBlue(left));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->GetData(0) + y * frame->GetLineSize(0);
        for (int x = width / 2; x < width; ++x) {
            row[4 * x] = uint8_t(qBlue(right));
            row[4 * x + 1] = uint8_t(qGreen(right));
            row[4 * x + 2] = uint8_t(qRed(right));
        }
    }
    return frame;
}

// Frames handed over once the window has painted are scaled to their place by the thread that hands them over; a
// frame scaled for another size of the window (it was resized since) is scaled while painting. Either way the window
// shows the same picture in the same place.
TEST(VideoWindow, ShowsFramesScaledBeforeThePaintLikeFramesScaledByIt)
{
    EmbeddedWindow embedded(320, 240);
    embedded.renderer->SetBackgroundColor(16, 32, 48);
    // What differs from the picture in the middle with bars above and below, "" when nothing does.
    const auto differences = [](const QImage& image, int width, int height, QRgb left, QRgb right) {
        if (image.size() != QSize(width, height))
            return std::string("the window's size");
        const int top = (height - width * 9 / 16) / 2; // 16:9 across the whole width
        const auto near = [&](int x, int y, QRgb colour) {
            return Near(image.pixel(x, y), qRed(colour), qGreen(colour), qBlue(colour));
        };
        std::string found;
        if (!near(width / 4, height / 2, left) || !near(width / 2 - 2, top + 2, left))
            found += " left half";
        if (!near(width / 2 + 1, height - top - 2, right) || !near(width - 1, height / 2, right))
            found += " right half";
        if (!near(width / 2, top - 2, qRgb(16, 32, 48)) || !near(0, height - top + 1, qRgb(16, 32, 48)))
            found += " bars";
        return found;
    };
    // The window paints when it gets to it, and on an X server may paint once more at its former size before the
    // resize reaches it: the picture is waited for, and a paint asked again until it shows.
    const auto shows = [&](int width, int height, QRgb left, QRgb right) {
        const QImage shown = GrabWhen(embedded.renderer->window(), [&](const QImage& image) {
            if (differences(image, width, height, left, right).empty())
                return true;
            embedded.renderer->SetBackgroundColor(16, 32, 48); // asks for a paint
            return false;
        });
        EXPECT_EQ("", differences(shown, width, height, left, right)) << width << " x " << height;
    };
    // The first frame comes before any paint; the second is scaled by this thread, 64 x 36 to 320 x 180.
    embedded.renderer->DisplayImage(TwoHalves(64, 36, qRgb(200, 0, 0), qRgb(0, 200, 0)));
    shows(320, 240, qRgb(200, 0, 0), qRgb(0, 200, 0));
    embedded.renderer->DisplayImage(TwoHalves(64, 36, qRgb(0, 0, 200), qRgb(200, 200, 0)));
    shows(320, 240, qRgb(0, 0, 200), qRgb(200, 200, 0));

    // Taller: the frame on show was scaled for the former size; the next one for the new size.
    embedded.container->setGeometry(0, 0, 160, 240);
    shows(160, 240, qRgb(0, 0, 200), qRgb(200, 200, 0));
    embedded.renderer->DisplayImage(TwoHalves(64, 36, qRgb(200, 0, 200), qRgb(0, 200, 200)));
    shows(160, 240, qRgb(200, 0, 200), qRgb(0, 200, 200));

    // A frame of its place's size is shown as it is.
    embedded.renderer->DisplayImage(TwoHalves(160, 90, qRgb(100, 100, 0), qRgb(0, 100, 100)));
    shows(160, 240, qRgb(100, 100, 0), qRgb(0, 100, 100));
}

TEST(VideoWindow, KeepsThePixelAspectAndTakesUnknownAspectsAsSquare)
{
    EmbeddedWindow embedded(320, 240);
    embedded.renderer->SetBackgroundColor(0, 0, 255);
    // 48 x 36 pixels twice as wide as high: 96:36, wider than the window's 4:3.
    embedded.renderer->DisplayImage(Picture(48, 36, 0, 255, 0, 255, 2, 1));
    QImage shown = GrabWhen(
        embedded.renderer->window(), [](const QImage& image) { return Near(image.pixel(160, 120), 0, 255, 0); });
    EXPECT_TRUE(Near(shown.pixel(160, 50), 0, 0, 255)) << "bars above a 320 x 120 picture";
    EXPECT_TRUE(Near(shown.pixel(160, 70), 0, 255, 0));

    embedded.renderer->DisplayImage(Picture(48, 36, 255, 0, 0, 255, 0, 0)); // 0:0 counts as 1:1, the window's 4:3
    shown = GrabWhen(
        embedded.renderer->window(), [](const QImage& image) { return Near(image.pixel(160, 120), 255, 0, 0); });
    EXPECT_TRUE(Near(shown.pixel(160, 2), 255, 0, 0)) << "fills the window";
    EXPECT_TRUE(Near(shown.pixel(2, 120), 255, 0, 0));
}

TEST(VideoWindow, DrawsPicturesThatAreNotBgra)
{
    EmbeddedWindow embedded(160, 120);
    const auto frame = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_YUV420P, 32, 24, 1, 1);
    std::fill(frame->GetData(0), frame->GetData(0) + frame->GetLineSize(0) * 24, uint8_t(235)); // white luma
    std::fill(frame->GetData(1), frame->GetData(1) + frame->GetLineSize(1) * 12, uint8_t(128));
    std::fill(frame->GetData(2), frame->GetData(2) + frame->GetLineSize(2) * 12, uint8_t(128));
    embedded.renderer->DisplayImage(frame);
    const QImage shown
        = GrabWhen(embedded.renderer->window(), [](const QImage& image) { return qGray(image.pixel(80, 60)) > 200; });
    EXPECT_GT(qGray(shown.pixel(80, 60)), 200);
}

TEST(VideoWindow, LaysAPremultipliedOverlayCentredOverThePicture)
{
    EmbeddedWindow embedded(320, 180);
    embedded.renderer->DisplayImage(Picture(64, 36, 0, 0, 0));
    // Half-transparent white, premultiplied: 128 in every channel; half the picture's size.
    embedded.renderer->DisplayOverlayImage(Picture(32, 18, 128, 128, 128, 128), 36);
    const QImage shown
        = GrabWhen(embedded.renderer->window(), [](const QImage& image) { return qRed(image.pixel(160, 90)) > 100; });
    const QRgb centre = shown.pixel(160, 90);
    EXPECT_GE(qRed(centre), 127);
    EXPECT_LE(qRed(centre), 128);
    EXPECT_EQ(qRed(centre), qBlue(centre));
    EXPECT_TRUE(Near(shown.pixel(90, 90), 128, 128, 128, 1)) << "scaled with the picture: 160 x 90 in the middle";
    EXPECT_TRUE(Near(shown.pixel(70, 90), 0, 0, 0)) << "outside the overlay";
    EXPECT_TRUE(Near(shown.pixel(160, 40), 0, 0, 0));

    embedded.renderer->DisplayOverlayImage(nullptr, 36);
    const QImage plain = GrabWhen(
        embedded.renderer->window(), [](const QImage& image) { return Near(image.pixel(160, 90), 0, 0, 0); });
    EXPECT_TRUE(Near(plain.pixel(160, 90), 0, 0, 0)) << "a null overlay takes it away";
}

TEST(VideoWindow, DropsCallsOnceTheContainerIsGone)
{
    EmbeddedWindow embedded(160, 120);
    delete embedded.container;
    EXPECT_EQ(embedded.renderer->window(), nullptr);
    embedded.renderer->DisplayImage(Picture(16, 9, 1, 2, 3));
    embedded.renderer->DisplayOverlayImage(Picture(16, 9, 1, 2, 3), 36);
    embedded.renderer->SetBackgroundColor(1, 2, 3);
    embedded.renderer.reset();
    QApplication::processEvents();
    QTest::qWait(20);
}

TEST(VideoWindow, TheLastReferenceTakesTheContainerAway)
{
    QWidget frame;
    frame.resize(160, 120);
    frame.show();
    for (int round = 0; round < 10; ++round) {
        boost::intrusive_ptr<Korrin::Player::VideoPlaybackOpenglWindow> renderer
            = new Korrin::Player::VideoPlaybackOpenglWindow(&frame);
        QPointer<QWidget> container = QWidget::createWindowContainer(renderer->window(), &frame);
        QPointer<QWindow> window = renderer->window();
        container->show();
        // The last reference goes on another thread while frames still come.
        std::thread player([held = std::move(renderer)]() mutable {
            held->DisplayImage(Picture(16, 9, 9, 9, 9));
            held.reset();
        });
        player.join();
        for (int i = 0; i < 100 && container; ++i)
            QTest::qWait(10);
        EXPECT_FALSE(container) << round;
        EXPECT_FALSE(window) << round;
    }
    EXPECT_TRUE(frame.findChildren<QWidget*>().isEmpty()) << "no containers left in the frame";
}

TEST(VideoWindow, ADroppedRendererThatWasNeverEmbeddedTakesItsWindowAway)
{
    boost::intrusive_ptr<Korrin::Player::VideoPlaybackOpenglWindow> renderer
        = new Korrin::Player::VideoPlaybackOpenglWindow(nullptr);
    QPointer<QWindow> window = renderer->window();
    renderer.reset();
    for (int i = 0; i < 100 && window; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(window);
}

} // namespace
