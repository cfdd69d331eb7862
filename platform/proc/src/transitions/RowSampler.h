// Bilinear samples of a picture at many places in one call: the warping kinds work a row of places out first and
// then read them all, several pixels at a time where the processor can.
#pragma once

#include "Pixels.h"

namespace Korrin {
namespace Proc {

// Writes BilinearPixel(picture, AxisAt(xs[i], width), AxisAt(ys[i], height)) to out[i] for each i < count: the
// coordinates are in pixel-centre units (pixel i's centre at i), edge pixels repeated outside, alpha opaque.
void SampleRow(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);

// The two ways SampleRow takes, for checking one against the other: one pixel at a time, and four at a time with
// AVX2 (false, nothing written, where the processor lacks it or the picture is narrower or lower than two pixels).
namespace RowSampling {
void OneByOne(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);
bool FourByFour(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);
} // namespace RowSampling

} // namespace Proc
} // namespace Korrin
