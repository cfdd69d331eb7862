/*
 * Reads the X pointer's current image into a comparable value and drives the mouse through
 * xdotool. A test rests the pointer somewhere and polls until the shape matches, or presses, moves
 * on and lets go as three calls in that order, the button staying down between them.
 */
#include "Pointer.h"

#include "Session.h"

#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace EndToEnd {

PointerShape pointerShape()
{
    // Every failure below returns this shape as it stands, 0 by 0 with no pixels.
    PointerShape shape;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return shape;
    int event = 0;
    int error = 0;
    if (XFixesQueryExtension(display, &event, &error)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            shape.width = image->width;
            shape.height = image->height;
            shape.hotX = image->xhot;
            shape.hotY = image->yhot;
            // The pixels come as one unsigned long each, whatever its size.
            for (int i = 0; i < image->width * image->height; ++i) {
                const quint32 argb = quint32(image->pixels[i]);
                shape.pixels.append(reinterpret_cast<const char*>(&argb), sizeof argb);
            }
            XFree(image);
        }
    }
    XCloseDisplay(display);
    return shape;
}

void restPointerAt(int x, int y)
{
    // Two moves: an item sets its cursor on a move that ends over it.
    xdotool({ "mousemove", "--sync", QString::number(x - 2), QString::number(y) });
    QThread::msleep(100);
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y) });
}

bool pointerShows(const PointerShape& shape, int ms)
{
    // Each poll opens its own display connection and reads the shape afresh.
    return waitFor([&] { return pointerShape() == shape; }, ms);
}

void press(int x, int y)
{
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y), "mousedown", "1" });
}

void moveOn(int x, int y, int toX)
{
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on toX: from 100 to 180 the
        // moves go to 110, 120 and so on up to 180.
        xdotool({ "mousemove", QString::number(x + (toX - x) * i / steps), QString::number(y) });
        QThread::msleep(100);
    }
    QThread::msleep(300);
}

void letGo()
{
    xdotool({ "mouseup", "1" });
    QThread::msleep(500);
}

} // namespace EndToEnd
