// Pictures for the video window tests, and reading back what the window shows.
#pragma once

#include "Korrin/Conf/Codes.h"
#include "Korrin/Player/VideoPlaybackOpenglWindow.h"
#include "Korrin/Proc/IData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace PlayerTestSupport {

// A BGRA picture of one colour; `alpha` is stored as given (premultiplied pictures pass r, g, b already scaled).
inline boost::intrusive_ptr<Korrin::Proc::IDataVideo> Picture(
    int width, int height, int r, int g, int b, int alpha = 255, int aspectN = 1, int aspectD = 1)
{
    const auto frame
        = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, width, height, aspectN, aspectD);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->GetData(0) + y * frame->GetLineSize(0);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = uint8_t(b);
            row[4 * x + 1] = uint8_t(g);
            row[4 * x + 2] = uint8_t(r);
            row[4 * x + 3] = uint8_t(alpha);
        }
    }
    return frame;
}

// What the screen shows of the window.
inline QImage Grab(QWindow* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Processes events until the grabbed picture meets the condition (the window paints asynchronously); the last grab.
inline QImage GrabWhen(QWindow* window, const std::function<bool(const QImage&)>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    QImage image;
    do {
        QApplication::processEvents();
        QTest::qWait(20);
        image = Grab(window);
        if (!image.isNull() && condition(image))
            return image;
    } while (timer.elapsed() < timeoutMs);
    return image;
}

// A frame widget of `width` x `height` on screen with the renderer's window embedded, as the device controller makes
// it.
struct EmbeddedWindow
{
    EmbeddedWindow(int width, int height)
    {
        frame.resize(width, height);
        renderer = new Korrin::Player::VideoPlaybackOpenglWindow(&frame);
        renderer->SetResizeMode(Korrin::Player::FitWithPadding);
        container = QWidget::createWindowContainer(renderer->window(), &frame);
        container->setGeometry(0, 0, width, height);
        frame.show();
        exposed = QTest::qWaitForWindowExposed(&frame);
    }

    QWidget frame;
    boost::intrusive_ptr<Korrin::Player::VideoPlaybackOpenglWindow> renderer;
    QPointer<QWidget> container;
    bool exposed = false;
};

inline bool Near(QRgb pixel, int r, int g, int b, int tolerance = 2)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace PlayerTestSupport
