// The kinds that blend whole pictures: the fades, Ken Burns, blur, zoom and smear.
#include "PixelLoops.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsTransitions.h"

namespace Korrin {
namespace Proc {

namespace {

// Dip to black: the first picture fades out over the first half, the second fades in over the second.
class FadeInFadeOut final : public TransitionRenderer
{
public:
    void Render(const TransitionFrames& frames, double p) const override
    {
        const bool first = p < 0.5;
        const int w = Weight256(first ? 1.0 - 2.0 * p : 2.0 * p - 1.0);
        const ConstPictureView& shown = first ? frames.from : frames.to;
        for (int y = 0; y < frames.Height(); ++y)
            DimRow(shown.Row(y), w, frames.out.Row(y), frames.Width());
    }
};

class Crossfade final : public TransitionRenderer
{
public:
    void Render(const TransitionFrames& frames, double p) const override
    {
        BlendPictures(frames.from, frames.to, p, frames.out);
    }
};

// The byte loops of the zooms and the smear, given their pointers and counts as arguments of their own (a store of a
// byte could otherwise change what a captured one points at, and the loop would not be vectorised), to inline into
// WithWideVectors.

// out[i] = sums[i] / Taps, rounded, for `count` bytes.
template <int Taps>
__attribute__((always_inline)) inline void MeanBytes(const uint16_t* sums, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(sums[i] + Taps / 2) / Taps);
}

// `picture` seen through a zoom of `scale` about the point (cx, cy), relative to its size, a row at a time from the
// top. The zoom is the same along every row and column, so each column's sample places are worked out once and each
// source row is resampled once.
class ZoomedView
{
public:
    ZoomedView(const ConstPictureView& picture, double scale, double cx, double cy, int width, int height)
        : m_scale(scale)
        , m_top(cy * height - height / (2.0 * scale))
        , m_height(picture.height)
        , m_rows(picture, Columns(picture, scale, cx * width - width / (2.0 * scale), width))
    { }

    void Row(int y, uint8_t* out)
    {
        const SampleAxis along = AxisAt(m_top + (y + 0.5) / m_scale - 0.5, m_height);
        // The blend of BlendResampled a byte at a time, a loop the compiler vectorises.
        const uint8_t* upper = reinterpret_cast<const uint8_t*>(m_rows.Row(along.first));
        const uint8_t* lower = reinterpret_cast<const uint8_t*>(m_rows.Row(along.second));
        const size_t bytes = m_rows.Width() * 4;
        WithWideVectors([&]() __attribute__((always_inline)) {
            BlendBytesAt(upper, lower, static_cast<uint16_t>(along.weight), out, bytes);
        });
        for (size_t i = 3; i < bytes; i += 4)
            out[i] = 255;
    }

private:
    static std::vector<SampleAxis> Columns(const ConstPictureView& picture, double scale, double left, int width)
    {
        std::vector<SampleAxis> columns(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            columns[static_cast<size_t>(x)] = AxisAt(left + (x + 0.5) / scale - 0.5, picture.width);
        return columns;
    }

    double m_scale;
    double m_top;
    int m_height;
    ResampledRows m_rows;
};

// Writes the blend at `share` of two pictures that are made a row at a time by firstRow(y, out) and secondRow(y, out),
// making only what the blend's weight shows: the first row straight into the output and the second beside it.
template <class FirstRow, class SecondRow>
void BlendRowsOf(const PictureView& out, double share, FirstRow firstRow, SecondRow secondRow)
{
    const int w = Weight256(share);
    std::vector<uint8_t> second(static_cast<size_t>(out.width) * 4);
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.Row(y);
        if (w >= 256) {
            secondRow(y, row);
            continue;
        }
        firstRow(y, row);
        if (w > 0) {
            secondRow(y, second.data());
            BlendRow(row, second.data(), w, row, out.width);
        }
    }
}

// Pan and zoom: the first picture zooms in drifting toward a point of a 3 x 3 grid, the second settles from the zoom
// to its own size, and the two dissolve over the central `fade` percent of the span.
class KenBurns final : public TransitionRenderer
{
public:
    explicit KenBurns(const SettingsTransitionKenBurns& record)
        : m_fade(std::min(record.GetFade(), 100u) / 100.0)
        , m_zoom(std::min(record.GetZoom(), 400u) / 100.0)
    {
        const unsigned direction = static_cast<unsigned>(record.GetDirection());
        const unsigned cell = direction <= 8 ? direction : 0;
        m_toX = (cell % 3) / 2.0;
        m_toY = (cell / 3) / 2.0;
    }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double share = SmoothStep(0.5 - m_fade / 2, 0.5 + m_fade / 2, p);
        ZoomedView first = View(frames.from, 1.0 + m_zoom * p, frames.out);
        ZoomedView second = View(frames.to, 1.0 + m_zoom * (1.0 - p), frames.out);
        BlendRowsOf(
            frames.out, share, [&](int y, uint8_t* row) { first.Row(y, row); },
            [&](int y, uint8_t* row) { second.Row(y, row); });
    }

private:
    // The view keeps inside the picture: the zoom's centre moves toward the grid point as far as the zoom allows.
    ZoomedView View(const ConstPictureView& picture, double scale, const PictureView& out) const
    {
        const double room = 0.5 - 0.5 / scale;
        return ZoomedView(
            picture, scale, 0.5 + (m_toX - 0.5) * 2 * room, 0.5 + (m_toY - 0.5) * 2 * room, out.width, out.height);
    }

    double m_fade;
    double m_zoom;
    double m_toX = 1.0;
    double m_toY = 0.5;
};

// One picture blurs away while the other comes into focus (box blur of three passes).
class Blur final : public TransitionRenderer
{
public:
    explicit Blur(const SettingsTransitionBlur& record)
        : m_type(record.blurType == SettingsTransitionBlur::BLUR_OUT
                    || record.blurType == SettingsTransitionBlur::BLUR_IN_OUT
                ? record.blurType
                : SettingsTransitionBlur::BLUR_IN)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double most = 0.02 * std::max(frames.Width(), frames.Height());
        double first = 0, second = 0, share = p;
        switch (m_type) {
        case SettingsTransitionBlur::BLUR_OUT:
            first = most * p;
            break;
        case SettingsTransitionBlur::BLUR_IN_OUT:
            first = second = most * (1.0 - std::fabs(2.0 * p - 1.0));
            share = SmoothStep(0.3, 0.7, p);
            break;
        default:
            second = most * (1.0 - p);
            break;
        }
        // A picture not needed at this share is passed as it is: the blend at 0 or 1 does not read it.
        ScratchPicture a(frames.Width(), frames.Height());
        ScratchPicture b(frames.Width(), frames.Height());
        const ConstPictureView shownA = share < 1.0 ? BoxBlur(frames.from, first, a.view) : frames.from;
        const ConstPictureView shownB = share > 0.0 ? BoxBlur(frames.to, second, b.view) : frames.to;
        BlendPictures(shownA, shownB, share, frames.out);
    }

private:
    SettingsTransitionBlur::BlurType m_type;
};

// Where one tap of a radial zoom samples along one axis: the neighbouring pixels and the share of the picture that
// covers the sample (it fades to black over the half pixel on either side of the border).
struct ZoomTap
{
    SampleAxis axis;
    double cover;
};

ZoomTap ZoomTapAt(double at, int size)
{
    // `at` in pixel coordinates, pixel i covering [i, i + 1).
    return { AxisAt(at - 0.5, size), EdgeCover(at, size) };
}

// `picture` zoomed by `scale` about its centre, blurred along the rays from the centre by `streak` (a share of the
// distance), black where a picture smaller than the frame leaves it, a row at a time from the top. Each tap of the blur
// is itself a zoom about the centre (by scale / f), so its sample places are worked out once per column and row, and
// each source row is resampled once per tap. The view is made once and set up again for each frame, keeping its memory.
class RadialZoomView
{
public:
    void Assign(const ConstPictureView& picture, double scale, double streak, int width, int height)
    {
        const int taps = streak * std::max(width, height) > 1.0 ? 6 : 1;
        const double cx = width / 2.0;
        const double cy = height / 2.0;
        m_taps.resize(static_cast<size_t>(taps));
        m_columns.resize(static_cast<size_t>(width));
        for (int t = 0; t < taps; ++t) {
            const double f = (1.0 - streak * t / std::max(1, taps - 1)) / scale;
            auto& [tap, rows] = m_taps[static_cast<size_t>(t)];
            tap.columnCover.resize(static_cast<size_t>(width));
            tap.rows.resize(static_cast<size_t>(height));
            for (int x = 0; x < width; ++x) {
                const ZoomTap at = ZoomTapAt(cx + (x + 0.5 - cx) * f, picture.width);
                m_columns[static_cast<size_t>(x)] = at.axis;
                tap.columnCover[static_cast<size_t>(x)] = at.cover;
            }
            for (int y = 0; y < height; ++y)
                tap.rows[static_cast<size_t>(y)] = ZoomTapAt(cy + (y + 0.5 - cy) * f, picture.height);
            tap.covered = Covered(tap.columnCover);
            rows.Assign(picture, m_columns);
        }
    }

    void Row(int y, uint8_t* out)
    {
        if (m_taps.size() == 6 && AllCovered(y))
            CoveredRow<6>(y, out);
        else if (m_taps.size() == 1 && AllCovered(y))
            CoveredRow<1>(y, out);
        else
            RowWithEdges(y, out);
    }

private:
    // Whether every tap's picture covers the whole row y: each tap reads the same columns.
    bool AllCovered(int y) const
    {
        for (const auto& [tap, rows] : m_taps) {
            if (tap.rows[static_cast<size_t>(y)].cover < 1.0 || tap.covered.first != 0
                || tap.covered.second != rows.Width())
                return false;
        }
        return true;
    }

    // A row every tap covers whole: the mean of the taps' blends byte by byte, all taps at once (a loop the compiler
    // vectorises).
    template <int Taps> void CoveredRow(int y, uint8_t* out)
    {
        const uint8_t* uppers[Taps];
        const uint8_t* lowers[Taps];
        uint16_t weights[Taps];
        for (int t = 0; t < Taps; ++t) {
            auto& [tap, rows] = m_taps[static_cast<size_t>(t)];
            const SampleAxis& along = tap.rows[static_cast<size_t>(y)].axis;
            uppers[t] = reinterpret_cast<const uint8_t*>(rows.Row(along.first));
            lowers[t] = reinterpret_cast<const uint8_t*>(rows.Row(along.second));
            weights[t] = static_cast<uint16_t>(along.weight);
        }
        const size_t bytes = m_taps.front().second.Width() * 4;
        WithWideVectors([&]() __attribute__((always_inline)) {
            MeanOfBlends<Taps>(uppers, lowers, weights, out, bytes);
            MakeOpaque(out, bytes / 4);
        });
    }

    // out[i] = the mean of LerpByte(uppers[t][i], lowers[t][i], weights[t]) over the taps, rounded, for `count` bytes.
    template <int Taps>
    __attribute__((always_inline)) static void MeanOfBlends(
        const uint8_t* const* uppers, const uint8_t* const* lowers, const uint16_t* weights, uint8_t* out, size_t count)
    {
        // Copied in, so that the loop's stores cannot be taken for changes of them.
        const uint8_t* upper[Taps];
        const uint8_t* lower[Taps];
        uint16_t weight[Taps];
        for (int t = 0; t < Taps; ++t) {
            upper[t] = uppers[t];
            lower[t] = lowers[t];
            weight[t] = weights[t];
        }
        // The output row is none of the taps' rows.
#pragma GCC ivdep
        for (size_t i = 0; i < count; ++i) {
            uint16_t sum = 0;
            for (int t = 0; t < Taps; ++t)
                sum = static_cast<uint16_t>(sum + LerpByte(upper[t][i], lower[t][i], weight[t]));
            out[i] = static_cast<uint8_t>(static_cast<uint16_t>(sum + Taps / 2) / Taps);
        }
    }

    // A row where a tap's picture leaves part of it uncovered: each tap's blend summed in turn, the edges weighed by
    // their cover.
    void RowWithEdges(int y, uint8_t* out)
    {
        const int taps = static_cast<int>(m_taps.size());
        const size_t width = m_taps.front().second.Width();
        m_sums.assign(width * 4, 0);
        for (auto& [tap, rows] : m_taps) {
            const ZoomTap& along = tap.rows[static_cast<size_t>(y)];
            if (along.cover <= 0.0)
                continue;
            const uint32_t* upper = rows.Row(along.axis.first);
            const uint32_t* lower = rows.Row(along.axis.second);
            // Where the picture covers the sample whole, the row blend and the sum run a byte at a time (a loop the
            // compiler vectorises); the edges are weighed by their cover.
            const size_t first = along.cover >= 1.0 ? tap.covered.first : width;
            const size_t end = along.cover >= 1.0 ? tap.covered.second : width;
            WithWideVectors([&]() __attribute__((always_inline)) {
                AddBlendedBytes(reinterpret_cast<const uint8_t*>(upper + first),
                    reinterpret_cast<const uint8_t*>(lower + first), static_cast<uint16_t>(along.axis.weight),
                    m_sums.data() + first * 4, (end - first) * 4);
            });
            for (size_t x = 0; x < width; ++x) {
                if (x == first)
                    x = end;
                if (x >= width)
                    break;
                const double cover = tap.columnCover[x] * along.cover;
                if (cover <= 0.0)
                    continue;
                uint32_t pixel = BlendResampled(upper[x], lower[x], along.axis.weight);
                if (cover < 1.0)
                    pixel = LerpPixel(0, pixel, Weight256(cover));
                uint8_t bytes[4];
                StorePixel(pixel, bytes);
                for (int c = 0; c < 3; ++c)
                    m_sums[x * 4 + c] = static_cast<uint16_t>(m_sums[x * 4 + c] + bytes[c]);
            }
        }
        if (taps == 6)
            WriteMeans<6>(out, width);
        else
            WriteMeans<1>(out, width);
    }

    struct Tap
    {
        std::vector<double> columnCover;
        std::pair<size_t, size_t> covered; // the columns [first, end) the picture covers whole
        std::vector<ZoomTap> rows;
    };

    // The run of columns the picture covers whole, empty unless it is one run.
    static std::pair<size_t, size_t> Covered(const std::vector<double>& cover)
    {
        const auto whole = [](double c) { return c >= 1.0; };
        const size_t first = static_cast<size_t>(std::find_if(cover.begin(), cover.end(), whole) - cover.begin());
        size_t end = first;
        while (end < cover.size() && whole(cover[end]))
            ++end;
        if (std::find_if(cover.begin() + static_cast<std::ptrdiff_t>(end), cover.end(), whole) != cover.end())
            return { cover.size(), cover.size() };
        return { first, end };
    }

    // sums[i] += a[i] + (b[i] - a[i]) * w / 256, rounded, for `count` bytes: the blend of LerpPixel.
    __attribute__((always_inline)) static void AddBlendedBytes(
        const uint8_t* a, const uint8_t* b, uint16_t w, uint16_t* sums, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            sums[i] = static_cast<uint16_t>(sums[i] + LerpByte(a[i], b[i], w));
    }

    // The mean of the taps at each pixel, alpha opaque.
    template <int Taps> void WriteMeans(uint8_t* out, size_t width) const
    {
        const size_t bytes = width * 4;
        WithWideVectors([&]() __attribute__((always_inline)) { MeanBytes<Taps>(m_sums.data(), out, bytes); });
        for (size_t i = 3; i < bytes; i += 4)
            out[i] = 255;
    }

    std::vector<std::pair<Tap, ResampledRows>> m_taps;
    std::vector<SampleAxis> m_columns; // a tap's column places while it is set up
    std::vector<uint16_t> m_sums; // the taps' sums of a row, a byte each (at most 6 x 255)
};

// In: the first picture zooms in to 3x and the second arrives from 3x; out: the first shrinks to 0.3x and the second
// grows from 0.3x; in-out: the first zooms in and the second grows. Radial blur with the speed, crossfade at the half.
class Zoom final : public TransitionRenderer
{
public:
    explicit Zoom(const SettingsTransitionZoom& record)
        : m_type(record.GetType() <= SettingsTransitionZoom::TYPE_IN_OUT ? record.GetType()
                                                                         : SettingsTransitionZoom::TYPE_IN)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double share = SmoothStep(0.4, 0.6, p);
        const double away = std::min(1.0, 2.0 * p); // how far the first picture has gone
        const double back = std::min(1.0, 2.0 * (1.0 - p)); // how far the second still has to come
        const double large = 3.0, small = 0.3;
        const double firstScale
            = m_type == SettingsTransitionZoom::TYPE_OUT ? std::pow(small, away) : std::pow(large, away);
        const double secondScale
            = m_type == SettingsTransitionZoom::TYPE_IN ? std::pow(large, back) : std::pow(small, back);
        const double streak = 0.15 * std::sin(kPi * p);
        m_views.With([&](Views& views) {
            views.first.Assign(frames.from, firstScale, streak, frames.Width(), frames.Height());
            views.second.Assign(frames.to, secondScale, streak, frames.Width(), frames.Height());
            BlendRowsOf(
                frames.out, share, [&](int y, uint8_t* row) { views.first.Row(y, row); },
                [&](int y, uint8_t* row) { views.second.Row(y, row); });
        });
    }

private:
    struct Views
    {
        RadialZoomView first, second;
    };

    SettingsTransitionZoom::Type m_type;
    KeptBetweenFrames<Views> m_views;
};

// A soft front moves along the direction; the pictures smear along it, most at the front.
class Smear final : public TransitionRenderer
{
public:
    explicit Smear(const SettingsTransitionSmear& record)
    {
        static const int steps[8][2]
            = { { 0, 1 }, { -1, 0 }, { -1, 1 }, { 1, 0 }, { -1, -1 }, { 0, -1 }, { 1, 1 }, { 1, -1 } };
        const unsigned direction = static_cast<unsigned>(record.GetDirection()) < 8 ? record.GetDirection() : 0u;
        m_dx = steps[direction][0];
        m_dy = steps[direction][1];
    }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int width = frames.Width();
        const int height = frames.Height();
        const double soft = 0.3;
        const double longest = 0.04 * std::hypot(width, height);
        const double length = std::hypot(m_dx, m_dy);
        const double ux = m_dx / length, uy = m_dy / length;
        const int axes = (m_dx != 0) + (m_dy != 0);
        // The front's distance is a part along x plus a part along y; the parts along x are worked out once.
        std::vector<double> acrossOf(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) {
            const double nx = (x + 0.5) / width;
            acrossOf[static_cast<size_t>(x)] = m_dx > 0 ? nx : m_dx < 0 ? 1.0 - nx : 0.0;
        }
        std::vector<int16_t> weights(static_cast<size_t>(width));
        std::vector<double> smears(static_cast<size_t>(width));
        std::vector<SampleAxis> columnTaps(m_dy == 0 ? static_cast<size_t>(width) * kTaps : 0);
        std::vector<uint16_t> rowSums;
        for (int y = 0; y < height; ++y) {
            const double ny = (y + 0.5) / height;
            const double along = m_dy > 0 ? ny : m_dy < 0 ? 1.0 - ny : 0.0;
            // Along a column every pixel of a row is as far from the front.
            for (int x = 0; x < (m_dx == 0 ? 1 : width); ++x) {
                const double share = WipeShare(p, (acrossOf[static_cast<size_t>(x)] + along) / axes, 1.0, soft);
                weights[static_cast<size_t>(x)] = static_cast<int16_t>(Weight256(share));
                smears[static_cast<size_t>(x)] = longest * 4.0 * share * (1.0 - share);
            }
            // The blend everywhere first; the pixels near the front are then written again as the mean of six blends
            // back along the direction.
            uint8_t* row = frames.out.Row(y);
            if (m_dx == 0)
                BlendRow(frames.from.Row(y), frames.to.Row(y), weights[0], row, width);
            else
                BlendRowByWeights(frames.from.Row(y), frames.to.Row(y), weights.data(), row, width);
            if (m_dx == 0) {
                // Along a column: the row's pixels share their smear and weight, and every tap reads two whole rows.
                const double smear = smears[0];
                if (smear < 0.5)
                    continue;
                const int w = weights[0];
                // Each tap adds the blend of two blended row pairs, a byte at a time (a loop the compiler
                // vectorises; at most 6 x 255 a byte).
                const size_t bytes = static_cast<size_t>(width) * 4;
                rowSums.assign(bytes, 0);
                for (int t = 0; t < kTaps; ++t) {
                    const SampleAxis at = AxisAt(y + 0.5 - uy * TapBack(smear, t) - 0.5, height);
                    const uint8_t* a0 = frames.from.Row(at.first);
                    const uint8_t* a1 = frames.from.Row(at.second);
                    const uint8_t* b0 = frames.to.Row(at.first);
                    const uint8_t* b1 = frames.to.Row(at.second);
                    WithWideVectors([&]() __attribute__((always_inline)) {
                        AddTapBytes(a0, a1, b0, b1, static_cast<uint16_t>(at.weight), static_cast<uint16_t>(w),
                            rowSums.data(), bytes);
                    });
                }
                WithWideVectors([&]() __attribute__((always_inline)) { MeanBytes<kTaps>(rowSums.data(), row, bytes); });
                for (size_t i = 3; i < bytes; i += 4)
                    row[i] = 255;
            } else if (m_dy == 0) {
                // Along a row: a column's pixels share their smear and weight, so its taps' places are worked out once.
                if (y == 0) {
                    for (int x = 0; x < width; ++x)
                        for (int t = 0; t < kTaps; ++t)
                            columnTaps[static_cast<size_t>(x) * kTaps + t]
                                = AxisAt(x + 0.5 - ux * TapBack(smears[static_cast<size_t>(x)], t) - 0.5, width);
                }
                const uint8_t* a = frames.from.Row(y);
                const uint8_t* b = frames.to.Row(y);
                for (int x = 0; x < width; ++x) {
                    if (smears[static_cast<size_t>(x)] < 0.5)
                        continue;
                    const int w = weights[static_cast<size_t>(x)];
                    const SampleAxis* taps = &columnTaps[static_cast<size_t>(x) * kTaps];
                    WriteMeanOfTaps(row + x * 4, [&](int t) {
                        const SampleAxis& c = taps[t];
                        const uint32_t pa
                            = LerpPixel(LoadPixel(a + c.first * 4), LoadPixel(a + c.second * 4), c.weight);
                        const uint32_t pb
                            = LerpPixel(LoadPixel(b + c.first * 4), LoadPixel(b + c.second * 4), c.weight);
                        return LerpPixel(pa, pb, w);
                    });
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const double smear = smears[static_cast<size_t>(x)];
                    if (smear < 0.5)
                        continue;
                    const int w = weights[static_cast<size_t>(x)];
                    WriteMeanOfTaps(row + x * 4, [&](int t) {
                        const double back = TapBack(smear, t);
                        const double cx = x + 0.5 - ux * back, cy = y + 0.5 - uy * back;
                        const SampleAxis sx = AxisAt(cx - 0.5, width), sy = AxisAt(cy - 0.5, height);
                        return LerpPixel(BilinearPixel(frames.from, sx, sy), BilinearPixel(frames.to, sx, sy), w);
                    });
                }
            }
        }
    }

private:
    static constexpr int kTaps = 6;

    // How far back along the direction tap t of a pixel's smear reads.
    static double TapBack(double smear, int t) { return smear * t / (kTaps - 1); }

    // sums[i] += the blend by w of the blends by v of the byte pairs (a0[i], a1[i]) and (b0[i], b1[i]), for `count`
    // bytes: at most 6 x 255 a byte.
    __attribute__((always_inline)) static void AddTapBytes(const uint8_t* a0, const uint8_t* a1, const uint8_t* b0,
        const uint8_t* b1, uint16_t v, uint16_t w, uint16_t* sums, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            sums[i]
                = static_cast<uint16_t>(sums[i] + LerpByte(LerpByte(a0[i], a1[i], v), LerpByte(b0[i], b1[i], v), w));
    }

    // Writes the mean of the taps' pixels tap(t), summed two bytes to a 32-bit word (no lane carries at six taps).
    // A tap read straight along a row or column is the two-pixel blend its bilinear sample comes to.
    template <class Tap> static void WriteMeanOfTaps(uint8_t* out, Tap tap)
    {
        uint32_t evens = 0, odds = 0;
        for (int t = 0; t < kTaps; ++t) {
            const uint32_t mixed = tap(t);
            evens += mixed & 0xff00ffu;
            odds += (mixed >> 8) & 0xffu;
        }
        out[0] = static_cast<uint8_t>(((evens & 0xffffu) + kTaps / 2) / kTaps);
        out[1] = static_cast<uint8_t>((odds + kTaps / 2) / kTaps);
        out[2] = static_cast<uint8_t>(((evens >> 16) + kTaps / 2) / kTaps);
        out[3] = 255;
    }

    int m_dx = 0;
    int m_dy = 1;
};

} // namespace

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionFadeInFadeOut&)
{
    return std::make_unique<FadeInFadeOut>();
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionCrossfade&)
{
    return std::make_unique<Crossfade>();
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionKenBurns& record)
{
    return std::make_unique<KenBurns>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionBlur& record)
{
    return std::make_unique<Blur>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionZoom& record)
{
    return std::make_unique<Zoom>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionSmear& record)
{
    return std::make_unique<Smear>(record);
}

} // namespace Proc
} // namespace Korrin
