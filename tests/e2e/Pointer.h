// The mouse pointer as the X server of the test shows it: its shape, read through the XFixes extension, so a test can
// tell which cursor the program shows where the pointer is.
#pragma once

#include <QByteArray>
#include <QString>

namespace EndToEnd {

struct PointerShape
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    QByteArray pixels; // ARGB, row by row

    bool operator==(const PointerShape& other) const
    {
        return width == other.width && height == other.height && hotX == other.hotX && hotY == other.hotY
            && pixels == other.pixels;
    }
    bool operator!=(const PointerShape& other) const { return !(*this == other); }
};

// The shape the pointer has now; empty when the X server cannot tell.
PointerShape pointerShape();

// Moves the pointer to (x, y) with no button held, as a hand coming to rest there would.
void restPointerAt(int x, int y);

// Whether the pointer shows `shape` within `ms`, as it does once the program has handled the pointer's moves.
bool pointerShows(const PointerShape& shape, int ms = 15000);

// A drag in its three parts, for a test that looks or acts while the button is held: the left button pressed at
// (x, y), where it stays held; moves with it in small steps, as a hand would, from (x, y) to (toX, y); the button let
// go where the pointer is.
void press(int x, int y);
void moveOn(int x, int y, int toX);
void letGo();

} // namespace EndToEnd
