// Bilinear samples of a picture at many places in one call: the warping kinds work a row of places out first and
// then read them all, several pixels at a time where the processor can.
#pragma once

#include "Pixels.h"

#include <vector>

namespace Korrin {
namespace Proc {

// Writes BilinearPixel(picture, AxisAt(xs[i], width), AxisAt(ys[i], height)) to out[i] for each i < count: the
// coordinates are in pixel-centre units (pixel i's centre at i), edge pixels repeated outside, alpha opaque.
void SampleRow(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);

// Writes LerpPixel(first's sample, second's sample, weight) at each place, as SampleRow reads both pictures (of one
// size) at the same places, for a weight of 0 to 255: each place is worked out once for both.
void SampleRowsBlended(const ConstPictureView& first, const ConstPictureView& second, const double* xs,
    const double* ys, int weight, uint32_t* out, int count);

// A row of a picture read at fixed column places (AxisAt's along the row), each the first blend of BilinearPixel: the
// same places for every row read, so they are prepared once.
class ColumnSampler
{
public:
    ColumnSampler() = default;
    ColumnSampler(std::vector<SampleAxis> columns, int pictureWidth);

    // Prepares the sampler for other columns, keeping its memory.
    void Assign(const std::vector<SampleAxis>& columns, int pictureWidth);

    // out[x] = LerpPixel(row[columns[x].first], row[columns[x].second], columns[x].weight) for every column.
    void Sample(const uint8_t* row, uint32_t* out) const;
    // The same, one pixel at a time, for checking one way against the other.
    void SampleOneByOne(const uint8_t* row, uint32_t* out) const;

    size_t Width() const { return m_columns.size(); }

    // A group of four columns whose pixel pairs lie within eight pixels of the row (as for a zoom into the picture):
    // one load of the eight from `offset` (bytes from the row's start), each column's pair picked from them by `order`
    // (the first pixels, then the second ones) and blended by its weight, as w << 7 over its four channels. An offset
    // of -1: the group's pairs are read one by one.
    struct Window
    {
        int32_t offset = -1;
        int32_t order[8] = {};
        int16_t scaledWeights[16] = {};
    };

private:
    // Works out the pairs and windows of the columns.
    void Prepare(int pictureWidth);

    std::vector<SampleAxis> m_columns;
    // Each column as the pixel pair (first, first + 1), by the byte offset of its first pixel, and the weight of the
    // second; empty where the picture is one pixel wide.
    std::vector<int32_t> m_pairOffsets;
    std::vector<int32_t> m_pairWeights;
    std::vector<Window> m_windows; // of each four columns in turn, where the picture is two pixels wide or more
};

// The two ways SampleRow takes, for checking one against the other: one pixel at a time, and four at a time with
// AVX2 (false, nothing written, where the processor lacks it, the picture is narrower or lower than two pixels, or its
// bytes are too many to count in 32 bits).
namespace RowSampling {
bool HasAvx2();
void OneByOne(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);
bool FourByFour(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count);
// The same two ways for SampleRowsBlended.
void BlendedOneByOne(const ConstPictureView& first, const ConstPictureView& second, const double* xs, const double* ys,
    int weight, uint32_t* out, int count);
bool BlendedFourByFour(const ConstPictureView& first, const ConstPictureView& second, const double* xs,
    const double* ys, int weight, uint32_t* out, int count);
} // namespace RowSampling

} // namespace Proc
} // namespace Korrin
