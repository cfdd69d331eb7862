// Turns decoded pictures by quarter turns, and flips them, the way a file's display matrix or a picture's recorded
// orientation asks (a phone held upright), so frames come out as they are meant to be seen.
#pragma once

#include "Korrin/Proc/OwnedFF.h"

namespace Korrin {
namespace Proc {

class PictureTurner
{
public:
    // `degrees` clockwise: 0, 90, 180 or 270; other values turn nothing. `mirrored`: after the turn, flip left to
    // right.
    explicit PictureTurner(int degrees, bool mirrored = false);

    int Degrees() const { return m_degrees; }
    // Whether Turn changes pictures at all.
    bool Changes() const { return m_degrees != 0 || m_mirrored; }
    // The picture turned (and flipped), with the frame's properties; a quarter turn swaps the size and the pixel
    // aspect. Pixel formats whose samples can not be moved one by one are converted first (to 4:4:4 or BGRA).
    FramePtr Turn(const AVFrame& source);

private:
    // The source in a format that turns sample by sample: itself, or a converted copy kept in m_converted.
    const AVFrame& Turnable(const AVFrame& source);

    const int m_degrees;
    const bool m_mirrored;
    ScalerPtr m_converter;
    FramePtr m_converted;
};

} // namespace Proc
} // namespace Korrin
