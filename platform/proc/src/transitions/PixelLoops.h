// Loops the per-pixel renderers share.
#pragma once

#include "Pixels.h"
#include "RowSampler.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Korrin {
namespace Proc {

#if defined(__x86_64__) || defined(__i386__)
template <class Body> __attribute__((target("avx2"))) void RunWithAvx2(const Body& body)
{
    body();
}
#endif

// Runs body() compiled a second time for AVX2 where the processor has it: the same arithmetic, with the loops inlined
// from it vectorised over more pixels at once. The body is marked always_inline for that.
template <class Body> void WithWideVectors(const Body& body)
{
#if defined(__x86_64__) || defined(__i386__)
    if (RowSampling::HasAvx2()) {
        RunWithAvx2(body);
        return;
    }
#endif
    body();
}

// Blends from and to at every pixel by alphaOf(x, y) (the share of `to`, 0 to 1), given the pixel's centre. A row's
// weights come first; runs of either picture alone are copied.
template <class AlphaOf> void BlendBy(const TransitionFrames& frames, AlphaOf alphaOf)
{
    const int width = frames.Width();
    std::vector<int16_t> weights(static_cast<size_t>(width));
    for (int y = 0; y < frames.Height(); ++y) {
        const double cy = y + 0.5;
        WithWideVectors([&]() __attribute__((always_inline)) {
            for (int x = 0; x < width; ++x)
                weights[static_cast<size_t>(x)] = static_cast<int16_t>(Weight256(alphaOf(x + 0.5, cy)));
        });
        BlendRowByWeights(frames.from.Row(y), frames.to.Row(y), weights.data(), frames.out.Row(y), width);
    }
}

// A value at every pixel of a frame that the progress does not change (an angle, a distance, a place within a
// shape), valueAt(x, y) given the pixel's centre, row after row. It is worked out once and kept for the next frames:
// one field for each Tag on each thread, made again when the frame's size or `key` (the settings the values depend
// on, compared with ==) changes. The values stay valid until the next call for the same Tag on the same thread.
template <class Tag, class Key, class ValueAt>
const double* KeptPixelField(int width, int height, const Key& key, ValueAt valueAt)
{
    struct Kept
    {
        int width = 0, height = 0;
        Key key {};
        std::vector<double> values;
    };
    thread_local Kept kept;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (kept.values.size() == count && kept.width == width && kept.height == height && kept.key == key)
        return kept.values.data();
    kept.values.clear();
    kept.values.resize(count);
    kept.width = width;
    kept.height = height;
    kept.key = key;
    for (int y = 0; y < height; ++y) {
        double* row = kept.values.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const double cy = y + 0.5;
        WithWideVectors([&]() __attribute__((always_inline)) {
            for (int x = 0; x < width; ++x)
                row[x] = valueAt(x + 0.5, cy);
        });
    }
    return kept.values.data();
}

// BlendBy for a share that is shareOf(value) of a value at each pixel that the progress does not change, `field`
// holding the frame's values row after row (as KeptPixelField gives them).
template <class ShareOf> void BlendByField(const TransitionFrames& frames, const double* field, ShareOf shareOf)
{
    const int width = frames.Width();
    std::vector<int16_t> weights(static_cast<size_t>(width));
    for (int y = 0; y < frames.Height(); ++y) {
        const double* values = field + static_cast<size_t>(y) * static_cast<size_t>(width);
        WithWideVectors([&]() __attribute__((always_inline)) {
            for (int x = 0; x < width; ++x)
                weights[static_cast<size_t>(x)] = static_cast<int16_t>(Weight256(shareOf(values[x])));
        });
        BlendRowByWeights(frames.from.Row(y), frames.to.Row(y), weights.data(), frames.out.Row(y), width);
    }
}

// BlendBy for a share that depends on x alone, alphaOf(x) given the pixel centre's x: the weights are worked out once
// for every row, and each row is copied in runs of either picture with only the pixels between them blended.
template <class AlphaOfX> void BlendByColumns(const TransitionFrames& frames, AlphaOfX alphaOf)
{
    const int width = frames.Width();
    std::vector<int16_t> weights(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        weights[static_cast<size_t>(x)] = static_cast<int16_t>(Weight256(alphaOf(x + 0.5)));
    // Runs of one weight of 0 or 256, and runs of blended pixels.
    struct Run
    {
        int begin, end;
        bool blended;
    };
    std::vector<Run> runs;
    const auto alone = [](int16_t weight) { return weight == 0 || weight == 256; };
    for (int x = 0; x < width;) {
        const int16_t w = weights[static_cast<size_t>(x)];
        int end = x + 1;
        while (end < width
            && (alone(w) ? weights[static_cast<size_t>(end)] == w : !alone(weights[static_cast<size_t>(end)])))
            ++end;
        runs.push_back({ x, end, !alone(w) });
        x = end;
    }
    for (int y = 0; y < frames.Height(); ++y) {
        const uint8_t* from = frames.from.Row(y);
        const uint8_t* to = frames.to.Row(y);
        uint8_t* out = frames.out.Row(y);
        for (const Run& run : runs) {
            const size_t at = static_cast<size_t>(run.begin) * 4;
            if (run.blended)
                BlendRowByWeights(from + at, to + at, weights.data() + run.begin, out + at, run.end - run.begin);
            else
                BlendRow(from + at, to + at, weights[static_cast<size_t>(run.begin)], out + at, run.end - run.begin);
        }
    }
}

// BlendBy for a share that depends on y alone, alphaOf(y) given the pixel centre's y: one weight for each row.
template <class AlphaOfY> void BlendByRows(const TransitionFrames& frames, AlphaOfY alphaOf)
{
    for (int y = 0; y < frames.Height(); ++y)
        BlendRow(frames.from.Row(y), frames.to.Row(y), Weight256(alphaOf(y + 0.5)), frames.out.Row(y), frames.Width());
}

// Blends from and to by a share that is the same over each tile of a grid: tileOf(at) numbers the tile column of a
// pixel centre's x, and the tile row of its y, counting from 0; alphaOf(i, j) is the share of tile (i, j). A row of
// tiles has its shares worked out once.
template <class TileOf, class AlphaOf> void BlendByTiles(const TransitionFrames& frames, TileOf tileOf, AlphaOf alphaOf)
{
    const int width = frames.Width();
    std::vector<uint32_t> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] = tileOf(x + 0.5);
    std::vector<int16_t> tileWeights(static_cast<size_t>(*std::max_element(columns.begin(), columns.end())) + 1);
    std::vector<int16_t> weights(static_cast<size_t>(width));
    uint32_t row = 0;
    for (int y = 0; y < frames.Height(); ++y) {
        const uint32_t j = tileOf(y + 0.5);
        if (y == 0 || j != row) {
            row = j;
            for (size_t i = 0; i < tileWeights.size(); ++i)
                tileWeights[i] = static_cast<int16_t>(Weight256(alphaOf(static_cast<uint32_t>(i), j)));
            for (size_t x = 0; x < weights.size(); ++x)
                weights[x] = tileWeights[columns[x]];
        }
        BlendRowByWeights(frames.from.Row(y), frames.to.Row(y), weights.data(), frames.out.Row(y), width);
    }
}

// The share of a wipe's second picture at `distance` from where it starts: `total` is the distance at which it ends,
// `soft` the width of its edge. Every distance in [0, total] shows the first picture at progress 0 and the second at 1.
inline double WipeShare(double progress, double distance, double total, double soft)
{
    if (soft <= 0.0)
        return distance < progress * total ? 1.0 : 0.0;
    return Clamp01((progress * (total + soft) - distance) / soft);
}

// What a renderer keeps from one frame to the next so that it does not allocate its memory again each frame: a
// frame's worth freed is given back to the system, and its pages fault in again on the next frame. One render at a
// time uses the kept object; a render on another thread meanwhile uses one of its own.
template <class Kept> class KeptBetweenFrames
{
public:
    template <class Use> void With(Use use) const
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            use(m_kept);
            return;
        }
        Kept own;
        use(own);
    }

private:
    mutable std::mutex m_mutex;
    mutable Kept m_kept;
};

// A picture the renderer draws into, of the frames' size, for the kinds that work on a changed copy of an input. Its
// bytes start undefined: a full frame is written before it is read. The memory is kept for the next picture drawn on
// the same thread (up to three at a time, grown to the largest frame seen): a fresh frame's worth costs more in
// first-touch page faults than a whole render of most kinds.
class ScratchPicture
{
public:
    ScratchPicture(int width, int height);
    ~ScratchPicture();
    ScratchPicture(const ScratchPicture&) = delete;
    ScratchPicture& operator=(const ScratchPicture&) = delete;

    PictureView view;

private:
    std::vector<uint8_t> m_pixels;
};

// The rows of a picture resampled along x by one table of column places, the last two kept: a zoom reads the same two
// source rows for several output rows in a row. Row(r) is the first blend of BilinearPixel (along x) for every column;
// the blend of two such rows by the row's weight finishes it.
class ResampledRows
{
public:
    ResampledRows() = default;
    ResampledRows(const ConstPictureView& picture, std::vector<SampleAxis> columns)
        : m_picture(picture)
        , m_columns(std::move(columns), picture.width)
        , m_rows { std::vector<uint32_t>(m_columns.Width()), std::vector<uint32_t>(m_columns.Width()) }
    { }

    // Resamples another picture by other columns from now on, keeping the memory.
    void Assign(const ConstPictureView& picture, const std::vector<SampleAxis>& columns)
    {
        m_picture = picture;
        m_columns.Assign(columns, picture.width);
        for (std::vector<uint32_t>& row : m_rows)
            row.resize(m_columns.Width());
        m_index[0] = m_index[1] = -1;
        m_recent = 0;
    }

    // Valid until the second call after it: the two rows of one sample are both at hand.
    const uint32_t* Row(int sourceRow)
    {
        for (int slot = 0; slot < 2; ++slot) {
            if (m_index[slot] == sourceRow) {
                m_recent = slot;
                return m_rows[slot].data();
            }
        }
        m_recent = 1 - m_recent;
        m_index[m_recent] = sourceRow;
        uint32_t* out = m_rows[m_recent].data();
        m_columns.Sample(m_picture.Row(sourceRow), out);
        return out;
    }

    size_t Width() const { return m_columns.Width(); }

private:
    ConstPictureView m_picture;
    ColumnSampler m_columns;
    std::vector<uint32_t> m_rows[2];
    int m_index[2] = { -1, -1 };
    int m_recent = 0;
};

// The second blend of BilinearPixel: two resampled rows' pixels by the row's weight, alpha opaque.
inline uint32_t BlendResampled(uint32_t upper, uint32_t lower, int weight)
{
    uint32_t pixel = LerpPixel(upper, lower, weight);
    reinterpret_cast<uint8_t*>(&pixel)[3] = 255;
    return pixel;
}

// A function of the distance from a point, tabulated at quarter pixels up to the frame's diagonal.
class RadialTable
{
public:
    template <class F>
    RadialTable(double reach, F f)
        : m_values(static_cast<size_t>(reach * 4) + 3)
    {
        for (size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = f(i / 4.0);
    }
    // Where a distance falls in the table: tables of one reach share it, so it is worked out once for all of them.
    struct Place
    {
        int32_t i;
        double t;
    };
    // The table's values as plain numbers, for loops that copy them in before they start (so that the loops' stores
    // cannot be taken for changes of them) and are vectorised.
    struct Values
    {
        const double* values;
        double lastStep;

        // For a distance r of 0 or more; r beyond the reach extrapolates the last step.
        __attribute__((always_inline)) Place PlaceOf(double r) const
        {
            const double at = r * 4;
            const int32_t i = static_cast<int32_t>(std::min(at, lastStep));
            return { i, at - i };
        }
        __attribute__((always_inline)) double operator()(const Place& place) const
        {
            return values[place.i] + (values[place.i + 1] - values[place.i]) * place.t;
        }
    };
    Values Plain() const { return { m_values.data(), static_cast<double>(m_values.size() - 2) }; }
    size_t Size() const { return m_values.size(); }
    Place PlaceOf(double r) const { return Plain().PlaceOf(r); }
    double operator()(const Place& place) const { return Plain()(place); }
    double operator()(double r) const { return (*this)(PlaceOf(r)); }

private:
    std::vector<double> m_values;
};

// Blurs `source` into `out` (of one size) with three passes of a box of `radius` pixels each way. Returns the blurred
// picture: `out`, or `source` itself where the radius is too small to blur (`out` is then left as it was).
ConstPictureView BoxBlur(const ConstPictureView& source, double radius, const PictureView& out);

} // namespace Proc
} // namespace Korrin
