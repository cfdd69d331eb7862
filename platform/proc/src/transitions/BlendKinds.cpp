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

// Writes `picture` seen through a zoom of `scale` about the point (cx, cy), relative to its size. The zoom is the same
// along every row and column, so each column's and each row's sample places are worked out once.
void ZoomInto(const ConstPictureView& picture, double scale, double cx, double cy, const PictureView& out)
{
    const double left = cx * out.width - out.width / (2.0 * scale);
    const double top = cy * out.height - out.height / (2.0 * scale);
    std::vector<SampleAxis> columns(static_cast<size_t>(out.width));
    for (int x = 0; x < out.width; ++x)
        columns[static_cast<size_t>(x)] = AxisAt(left + (x + 0.5) / scale - 0.5, picture.width);
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.Row(y);
        const SampleAxis along = AxisAt(top + (y + 0.5) / scale - 0.5, picture.height);
        for (int x = 0; x < out.width; ++x)
            StorePixel(BilinearPixel(picture, columns[static_cast<size_t>(x)], along), row + x * 4);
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
        ScratchPicture first(frames.Width(), frames.Height());
        ScratchPicture second(frames.Width(), frames.Height());
        if (share < 1.0)
            View(frames.from, 1.0 + m_zoom * p, first.view);
        if (share > 0.0)
            View(frames.to, 1.0 + m_zoom * (1.0 - p), second.view);
        BlendPictures(first.view, second.view, share, frames.out);
    }

private:
    // The view keeps inside the picture: the zoom's centre moves toward the grid point as far as the zoom allows.
    void View(const ConstPictureView& picture, double scale, const PictureView& out) const
    {
        const double room = 0.5 - 0.5 / scale;
        ZoomInto(picture, scale, 0.5 + (m_toX - 0.5) * 2 * room, 0.5 + (m_toY - 0.5) * 2 * room, out);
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
        ScratchPicture a(frames.Width(), frames.Height());
        ScratchPicture b(frames.Width(), frames.Height());
        if (share < 1.0)
            BoxBlur(frames.from, first, a.view);
        if (share > 0.0)
            BoxBlur(frames.to, second, b.view);
        BlendPictures(a.view, b.view, share, frames.out);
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

// Writes `picture` zoomed by `scale` about its centre, blurred along the rays from the centre by `streak` (a share of
// the distance), black where a picture smaller than the frame leaves it. Each tap of the blur is itself a zoom about
// the centre (by scale / f), so its sample places are worked out once per column and row.
void RadialZoom(const ConstPictureView& picture, double scale, double streak, const PictureView& out)
{
    const int taps = streak * std::max(out.width, out.height) > 1.0 ? 6 : 1;
    const double cx = out.width / 2.0;
    const double cy = out.height / 2.0;
    const size_t width = static_cast<size_t>(out.width);
    std::vector<ZoomTap> columns(width * taps);
    std::vector<ZoomTap> rows(static_cast<size_t>(out.height) * taps);
    for (int t = 0; t < taps; ++t) {
        const double f = (1.0 - streak * t / std::max(1, taps - 1)) / scale;
        for (int x = 0; x < out.width; ++x)
            columns[x * taps + t] = ZoomTapAt(cx + (x + 0.5 - cx) * f, picture.width);
        for (int y = 0; y < out.height; ++y)
            rows[y * taps + t] = ZoomTapAt(cy + (y + 0.5 - cy) * f, picture.height);
    }
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.Row(y);
        const ZoomTap* rowTaps = &rows[static_cast<size_t>(y) * taps];
        for (int x = 0; x < out.width; ++x) {
            const ZoomTap* columnTaps = &columns[static_cast<size_t>(x) * taps];
            int sum[3] = { 0, 0, 0 };
            for (int t = 0; t < taps; ++t) {
                const double cover = columnTaps[t].cover * rowTaps[t].cover;
                if (cover <= 0.0)
                    continue;
                uint32_t pixel = BilinearPixel(picture, columnTaps[t].axis, rowTaps[t].axis);
                if (cover < 1.0)
                    pixel = LerpPixel(0, pixel, Weight256(cover));
                uint8_t bytes[4];
                StorePixel(pixel, bytes);
                sum[0] += bytes[0], sum[1] += bytes[1], sum[2] += bytes[2];
            }
            uint8_t* o = row + x * 4;
            o[0] = static_cast<uint8_t>((sum[0] + taps / 2) / taps);
            o[1] = static_cast<uint8_t>((sum[1] + taps / 2) / taps);
            o[2] = static_cast<uint8_t>((sum[2] + taps / 2) / taps);
            o[3] = 255;
        }
    }
}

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
        ScratchPicture a(frames.Width(), frames.Height());
        ScratchPicture b(frames.Width(), frames.Height());
        if (share < 1.0)
            RadialZoom(frames.from, firstScale, streak, a.view);
        if (share > 0.0)
            RadialZoom(frames.to, secondScale, streak, b.view);
        BlendPictures(a.view, b.view, share, frames.out);
    }

private:
    SettingsTransitionZoom::Type m_type;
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
        for (int y = 0; y < height; ++y) {
            const double ny = (y + 0.5) / height;
            const double along = m_dy > 0 ? ny : m_dy < 0 ? 1.0 - ny : 0.0;
            uint8_t* row = frames.out.Row(y);
            for (int x = 0; x < width; ++x) {
                const double nx = (x + 0.5) / width;
                const double d = ((m_dx > 0 ? nx : m_dx < 0 ? 1.0 - nx : 0.0) + along) / axes;
                const double share = WipeShare(p, d, 1.0, soft);
                const double smear = longest * 4.0 * share * (1.0 - share);
                uint8_t* o = row + x * 4;
                if (smear < 0.5) {
                    BlendPixel(frames.from.Row(y) + x * 4, frames.to.Row(y) + x * 4, Weight256(share), o);
                    continue;
                }
                const int taps = 6;
                int sum[3] = { 0, 0, 0 };
                for (int t = 0; t < taps; ++t) {
                    const double back = smear * t / (taps - 1);
                    const double sx = x + 0.5 - ux * back, sy = y + 0.5 - uy * back;
                    uint8_t a[4], b[4], mixed[4];
                    SampleClamped(frames.from, sx, sy, a);
                    SampleClamped(frames.to, sx, sy, b);
                    BlendPixel(a, b, Weight256(share), mixed);
                    sum[0] += mixed[0], sum[1] += mixed[1], sum[2] += mixed[2];
                }
                o[0] = static_cast<uint8_t>((sum[0] + 3) / taps);
                o[1] = static_cast<uint8_t>((sum[1] + 3) / taps);
                o[2] = static_cast<uint8_t>((sum[2] + 3) / taps);
                o[3] = 255;
            }
        }
    }

private:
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
