// The kinds that reveal the second picture by a shape growing over the first: doors, circle, radial, gradient and
// straight wipes, matrix, snake, blinds, pinwheel, water brush and disintegration.
#include "PixelLoops.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <tuple>

namespace Korrin {
namespace Proc {

namespace {

// Soft edges of the shapes, in pixels.
constexpr double kEdge = 1.5;

// A band around the vertical or horizontal centre line, or a diamond from the centre.
class BarnDoor final : public TransitionRenderer
{
public:
    explicit BarnDoor(const SettingsEffectBarnDoor& record)
        : m_direction(record.direction == SettingsEffectBarnDoor::DIRECTION_VERTICAL
                    || record.direction == SettingsEffectBarnDoor::DIRECTION_CORNERS
                ? record.direction
                : SettingsEffectBarnDoor::DIRECTION_HORIZONTAL)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double cx = frames.Width() / 2.0, cy = frames.Height() / 2.0;
        switch (m_direction) {
        case SettingsEffectBarnDoor::DIRECTION_VERTICAL:
            BlendByRows(frames, [&](double y) { return WipeShare(p, std::fabs(y - cy), cy, kEdge); });
            break;
        case SettingsEffectBarnDoor::DIRECTION_CORNERS:
            // The diamond's "radius" in pixels of the shorter half.
            BlendBy(frames, [&](double x, double y) {
                const double d = (std::fabs(x - cx) / cx + std::fabs(y - cy) / cy) * std::min(cx, cy);
                return WipeShare(p, d, 2.0 * std::min(cx, cy), kEdge);
            });
            break;
        default:
            BlendByColumns(frames, [&](double x) { return WipeShare(p, std::fabs(x - cx), cx, kEdge); });
            break;
        }
    }

private:
    SettingsEffectBarnDoor::Direction m_direction;
};

// Out: a disc of the second picture grows from the centre; in: a disc of the first shrinks.
class Circle final : public TransitionRenderer
{
public:
    explicit Circle(const SettingsEffectCircle& record)
        : m_out(record.direction == SettingsEffectCircle::DIRECTION_OUT)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double cx = frames.Width() / 2.0, cy = frames.Height() / 2.0;
        const double reach = std::hypot(cx, cy);
        BlendBy(frames, [&](double x, double y) {
            const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return m_out ? WipeShare(p, r, reach, 2.0) : 1.0 - WipeShare(1.0 - p, r, reach, 2.0);
        });
    }

private:
    bool m_out;
};

// A clock hand sweeps from twelve o'clock.
class Radial final : public TransitionRenderer
{
public:
    explicit Radial(const SettingsEffectRadial& record)
        : m_clockwise(record.direction != SettingsEffectRadial::DIRECTION_COUNTERCLOCKWISE)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double cx = frames.Width() / 2.0, cy = frames.Height() / 2.0;
        const double soft = 0.02; // radians
        const bool clockwise = m_clockwise;
        const double* angles
            = KeptPixelField<Radial>(frames.Width(), frames.Height(), clockwise, [&](double x, double y) {
                  double angle = FastAtan2(x - cx, cy - y); // clockwise from twelve o'clock
                  if (!clockwise)
                      angle = -angle;
                  if (angle < 0)
                      angle += 2 * kPi;
                  return angle;
              });
        BlendByField(frames, angles, [&](double angle) { return WipeShare(p, angle, 2 * kPi, soft); });
    }

private:
    bool m_clockwise;
};

// Where a pixel lies along one of the eight directions, 0 where the movement starts and 1 where it ends; `a`, `b` are
// the pixel's position relative to the width and height (0 to 1).
double Along(int direction, double a, double b)
{
    switch (direction) {
    case 0:
        return 1.0 - b; // up
    case 1:
        return b; // down
    case 2:
        return 1.0 - a; // left
    case 3:
        return a; // right
    case 4:
        return (2.0 - a - b) / 2; // left-up
    case 5:
        return (1.0 - a + b) / 2; // left-down
    case 6:
        return (a + 1.0 - b) / 2; // right-up
    default:
        return (a + b) / 2; // right-down
    }
}

// BlendBy for a share(x, y) that moves along one of the eight directions: up and down depend on y alone, left and
// right on x alone.
template <class Share> void BlendAlong(const TransitionFrames& frames, int direction, Share share)
{
    if (direction <= 1)
        BlendByRows(frames, [&](double y) { return share(0.5, y); });
    else if (direction <= 3)
        BlendByColumns(frames, [&](double x) { return share(x, 0.5); });
    else
        BlendBy(frames, share);
}

// A gradient wipe: the second picture's share rises along the direction over `smoothPart` of the way.
class DirectCrossFade final : public TransitionRenderer
{
public:
    explicit DirectCrossFade(const SettingsEffectDirectCrossFade& record)
        : m_direction(record.direction <= 7 ? static_cast<int>(record.direction) : 0)
        , m_soft(std::isfinite(record.GetSmoothPart()) ? std::clamp(record.GetSmoothPart(), 0.0, 100.0) : 0.0)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const auto share
            = [&](double x, double y) { return WipeShare(p, Along(m_direction, x / w, y / h), 1.0, m_soft); };
        BlendAlong(frames, m_direction, share);
    }

private:
    int m_direction;
    double m_soft;
};

// A straight wipe along one of eight directions (the diagonals from a corner), or a box from the top-right corner.
class Wipe final : public TransitionRenderer
{
public:
    explicit Wipe(const SettingsEffectWipe& record)
        : m_direction(record.direction <= 8 ? static_cast<int>(record.direction) : 0)
        , m_soft(record.GetSmoothWidth())
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const double longest = std::max(w, h);
        const double soft = m_soft > 0 ? std::min<double>(m_soft, longest) : 0.02 * longest;
        if (m_direction == 8) {
            BlendBy(frames,
                [&](double x, double y) { return WipeShare(p, std::max((w - x) / w, y / h), 1.0, soft / longest); });
            return;
        }
        // Distances in pixels along the direction of travel; the diagonals run along the frame's diagonal.
        const double diagonal = std::hypot(w, h);
        const double total = m_direction <= 1 ? h : m_direction <= 3 ? w : diagonal;
        if (m_direction <= 3) {
            BlendAlong(frames, m_direction, [&](double x, double y) {
                return WipeShare(p, Along(m_direction, x / w, y / h) * total, total, soft);
            });
            return;
        }
        BlendBy(frames, [&](double x, double y) {
            const double ax = Along(m_direction, x / w, 0.5) * 2 - 0.5; // the pixel's x share, from the start
            const double bx = Along(m_direction, 0.5, y / h) * 2 - 0.5;
            return WipeShare(p, (ax * w * w + bx * h * h) / diagonal, total, soft);
        });
    }

private:
    int m_direction;
    int m_soft;
};

// Tiles of a grid switch to the second picture at seeded moments, each fading over a share of the span.
class Matrix final : public TransitionRenderer
{
public:
    explicit Matrix(const SettingsEffectMatrix& record)
        : m_blocks(std::min(record.GetBlockCount(), 10000u))
        , m_fade(std::min(record.GetSmoothness(), 20u) * 0.05)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int columns = std::clamp(4 + 2 * static_cast<int>(m_blocks), 1, frames.Width());
        const double tile = static_cast<double>(frames.Width()) / columns;
        const double fade = m_fade;
        BlendByTiles(
            frames, [&](double at) { return static_cast<uint32_t>(at / tile); },
            [&](uint32_t i, uint32_t j) {
                const double start = Hash01(i, j, 16) * (1.0 - fade);
                return fade > 0 ? Clamp01((p - start) / fade) : (p > start ? 1.0 : 0.0);
            });
    }

private:
    unsigned m_blocks;
    double m_fade;
};

// A serpentine wipe: 2 x thickness bands, each crossed in turn, the direction changing from band to band.
class Snake final : public TransitionRenderer
{
public:
    explicit Snake(const SettingsEffectSnake& record)
        : m_thickness(std::min(record.GetThickness(), 100000u))
        , m_smoothness(std::min(record.GetSmoothness(), 100000u))
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int w = frames.Width();
        const int bands = std::clamp(2 * static_cast<int>(m_thickness), 1, frames.Height());
        const double height = static_cast<double>(frames.Height()) / bands;
        const double soft = static_cast<double>(w) / (1.0 + m_smoothness);
        BlendBy(frames, [&](double x, double y) {
            const int band = std::min(static_cast<int>(y / height), bands - 1);
            const double along = band % 2 == 0 ? x : w - x;
            return WipeShare(p, band * static_cast<double>(w) + along, static_cast<double>(bands) * w, soft);
        });
    }

private:
    unsigned m_thickness;
    unsigned m_smoothness;
};

// Ten horizontal slats; the second picture grows down from each slat's top.
class Blinds final : public TransitionRenderer
{
public:
    explicit Blinds(const SettingsTransitionBlinds&) { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int slats = std::min(10, frames.Height());
        const double height = static_cast<double>(frames.Height()) / slats;
        // The share is the same along a row.
        for (int y = 0; y < frames.Height(); ++y) {
            const int w = Weight256(WipeShare(p, std::fmod(y + 0.5, height), height, 1.0));
            BlendRow(frames.from.Row(y), frames.to.Row(y), w, frames.out.Row(y), frames.Width());
        }
    }
};

// `num` blades turn about the centre and open the second picture; their edges wave and are soft.
class Pinwheel final : public TransitionRenderer
{
public:
    explicit Pinwheel(const SettingsTransitionPinwheel& record)
        : m_blades(std::clamp(record.GetNum(), 1, 360))
        , m_wave(std::clamp(record.GetAmpl(), 0, 100) / 100.0 * 0.15)
        , m_waves(std::clamp(record.GetFreq(), 0, 100) / 10.0)
        , m_soft(0.01 + std::clamp(record.GetSmoothness(), 0, 100) / 100.0 * 0.15)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double cx = frames.Width() / 2.0, cy = frames.Height() / 2.0;
        const double reach = std::hypot(cx, cy);
        // The wave along the blade's edge by distance, and its envelope across the blade, tabulated. Where each
        // pixel's edge comes does not change with the progress: it is worked out once for the frame size.
        const RadialTable wave(reach, [&](double r) { return m_wave * std::sin(2 * kPi * m_waves * r / reach); });
        constexpr int kSteps = 1024;
        std::vector<double> envelope(kSteps + 2);
        for (int i = 0; i <= kSteps + 1; ++i)
            envelope[static_cast<size_t>(i)] = std::sin(kPi * i / kSteps);
        const double blades = m_blades;
        const double* places = KeptPixelField<Pinwheel>(
            frames.Width(), frames.Height(), std::make_tuple(m_blades, m_wave, m_waves), [&](double x, double y) {
                double turn = (FastAtan2(y - cy, x - cx) + kPi) / (2 * kPi) * blades;
                turn -= std::floor(turn); // where the pixel lies within its blade, 0 to 1
                const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                const double step = turn * kSteps;
                const size_t i = std::min(static_cast<size_t>(step), static_cast<size_t>(kSteps));
                const double across = envelope[i] + (envelope[i + 1] - envelope[i]) * (step - i);
                return Clamp01(turn + wave(r) * across);
            });
        BlendByField(frames, places, [&](double at) { return WipeShare(p, at, 1.0, m_soft); });
    }

private:
    int m_blades;
    double m_wave;
    double m_waves;
    double m_soft;
};

// Brush strokes along `angle` degrees paint the second picture, stroke after stroke, back and forth; the stroke width
// follows `size`, the raggedness of its front `rough`.
class Waterbrush final : public TransitionRenderer
{
public:
    explicit Waterbrush(const SettingsTransitionWaterbrush& record)
        : m_angle(std::fmod(static_cast<double>(record.GetAngle()), 360.0) * kPi / 180.0)
        , m_size(std::clamp(record.GetSize(), 1u, 100u) / 100.0)
        , m_rough(std::min(record.GetRough(), 100u) / 100.0)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const double ux = std::cos(m_angle), uy = -std::sin(m_angle);
        // Half the frame's extent along the stroke and across it.
        const double halfAlong = (std::fabs(ux) * w + std::fabs(uy) * h) / 2;
        const double halfAcross = (std::fabs(uy) * w + std::fabs(ux) * h) / 2;
        const double width = std::max(2.0, m_size * std::min(w, h));
        const int strokes
            = std::clamp(static_cast<int>(std::ceil(2 * halfAcross / width)), 1, frames.Height() + frames.Width());
        const double stroke = 2 * halfAcross / strokes;
        const double soft = 0.3 / strokes;
        const double rough = m_rough * 0.5 / strokes;
        // Where the ragged edge passes each pixel does not change with the progress: it is worked out once for the
        // frame size.
        const double* edges = KeptPixelField<Waterbrush>(
            frames.Width(), frames.Height(), std::make_tuple(m_angle, m_size, m_rough), [&](double x, double y) {
                const double dx = x - w / 2, dy = y - h / 2;
                const double along = Clamp01((dx * ux + dy * uy + halfAlong) / (2 * halfAlong));
                const double across = dx * -uy + dy * ux + halfAcross;
                const int k = std::clamp(static_cast<int>(across / stroke), 0, strokes - 1);
                const double at = (k + (k % 2 == 0 ? along : 1.0 - along)) / strokes;
                // The noise moves the edge by up to 2 x rough from where the stroke is.
                const double noise = rough * (2 * ValueNoise(across / stroke * 6.0, static_cast<uint32_t>(k), 35) - 1);
                return at + rough + noise;
            });
        BlendByField(frames, edges, [&](double edge) { return WipeShare(p, edge, 1.0 + 2 * rough, soft); });
    }

private:
    double m_angle;
    double m_size;
    double m_rough;
};

// The first picture falls apart into square particles of num x 4 pixels, each vanishing at a seeded moment.
class Disintegrate final : public TransitionRenderer
{
public:
    explicit Disintegrate(const SettingsTransitionDisintegrate& record)
        : m_size(std::max(1u, std::min(record.GetNum(), 10000u) * 4))
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double size = std::min<double>(m_size, std::max(frames.Width(), frames.Height()));
        const double fade = 0.05;
        BlendByTiles(
            frames, [&](double at) { return static_cast<uint32_t>(at / size); },
            [&](uint32_t i, uint32_t j) { return Clamp01((p - Hash01(i, j, 25) * (1 - fade)) / fade); });
    }

private:
    unsigned m_size;
};

} // namespace

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectBarnDoor& record)
{
    return std::make_unique<BarnDoor>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectCircle& record)
{
    return std::make_unique<Circle>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectRadial& record)
{
    return std::make_unique<Radial>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectDirectCrossFade& record)
{
    return std::make_unique<DirectCrossFade>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectWipe& record)
{
    return std::make_unique<Wipe>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectMatrix& record)
{
    return std::make_unique<Matrix>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectSnake& record)
{
    return std::make_unique<Snake>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionBlinds& record)
{
    return std::make_unique<Blinds>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionPinwheel& record)
{
    return std::make_unique<Pinwheel>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionWaterbrush& record)
{
    return std::make_unique<Waterbrush>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionDisintegrate& record)
{
    return std::make_unique<Disintegrate>(record);
}

} // namespace Proc
} // namespace Korrin
