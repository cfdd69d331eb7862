// What the header of a still picture says beyond what FFmpeg reports: the size it declares (also when the picture is
// too large to decode) and the orientation its camera recorded (a phone held upright stores its pictures on their
// side and says how to turn them). Reads JPEG (SOF and the Exif APP1 segment) and PNG (IHDR and eXIf).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korrin {
namespace ClientAPI {

// How to show a stored picture as it is meant to be seen: turned clockwise by `degrees` (0, 90, 180 or 270), then,
// when `mirrored`, flipped left to right.
struct Orientation
{
    int degrees = 0;
    bool mirrored = false;
};

// The orientation of an Exif orientation value (1 to 8); any other value leaves the picture as stored.
Orientation OrientationOfExif(int value);

struct PictureHeader
{
    unsigned width = 0, height = 0; // 0 when the header gives no size
    int exifOrientation = 1; // 1 (as stored) when the picture records none
};

// The header of the picture whose file starts with `data`; all defaults for other formats or a damaged header.
PictureHeader ReadPictureHeader(const std::uint8_t* data, std::size_t size);

} // namespace ClientAPI
} // namespace Korrin
