#include "ShownClips.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// The tracks of the timeline in the main window of a first start, on the screen: below the ruler, above the
// horizontal scroll bar, right of the track headers.
constexpr int kLeft = 77;
constexpr int kTop = 402;
constexpr int kWidth = 1023;
constexpr int kHeight = 223;
// The pixels of clip colours that tell clips: a clip of one second at the default scale shows hundreds.
constexpr int kEnough = 40;

} // namespace

ShownClips::ShownClips(const QString& styleSheet)
{
    QFile sheet(styleSheet);
    if (!sheet.open(QIODevice::ReadOnly)) {
        reason = "the theme's style sheet does not read: " + styleSheet;
        return;
    }
    static const QRegularExpression colour(R"(qproperty-\w+Clip\w+Bg:\s*#([0-9a-fA-F]{6})\b)");
    for (auto match = colour.globalMatch(QString::fromUtf8(sheet.readAll())); match.hasNext();)
        colours.push_back(match.next().captured(1).toULong(nullptr, 16));
    std::sort(colours.begin(), colours.end());
    if (colours.empty()) {
        reason = "the theme names no clip colours: " + styleSheet;
        return;
    }
    display = XOpenDisplay(nullptr);
    if (!display)
        reason = "the X server does not answer";
}

ShownClips::~ShownClips()
{
    if (display)
        XCloseDisplay(display);
}

bool ShownClips::now() const
{
    if (!display)
        return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The screen's pixels as 0xRRGGBB, read straight from a 32-bit image in that order (Xvfb's), else one by one.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    int found = 0;
    for (int y = 0; y < kHeight && found < kEnough; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < kWidth && found < kEnough; ++x) {
            unsigned long pixel = direct ? row[x] & 0xffffff : XGetPixel(image, x, y);
            if (!direct) {
                const auto part = [pixel](unsigned long mask) {
                    const unsigned long shifted = (pixel & mask) / (mask & ~(mask << 1));
                    return shifted * 255 / (mask / (mask & ~(mask << 1)));
                };
                pixel = part(image->red_mask) << 16 | part(image->green_mask) << 8 | part(image->blue_mask);
            }
            if (std::binary_search(colours.begin(), colours.end(), pixel))
                ++found;
        }
    }
    XDestroyImage(image);
    return found >= kEnough;
}

bool ShownClips::waitFor(const QProcess& program, int ms) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && program.state() == QProcess::Running && display) {
        if (now())
            return true;
        QThread::msleep(5);
    }
    return false;
}
