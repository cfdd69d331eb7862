// The kinds that move whole pictures or their halves: sliding door, slide, push, scale and roll.
#include "PixelLoops.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <cstring>

namespace Korrin {
namespace Proc {

namespace {

// Copies the row `y` of `picture` shifted right by `dx` pixels into `out` where it covers [from, to) of the row.
void ShiftedRow(const ConstPictureView& picture, int y, int dx, uint8_t* out, int from, int to)
{
    from = std::max(from, dx);
    to = std::min(to, picture.width + dx);
    if (from < to && y >= 0 && y < picture.height)
        std::memcpy(out + from * 4, picture.Row(y) + (from - dx) * 4, static_cast<size_t>(to - from) * 4);
}

// Whole pixels of a move of `share` of `length`.
int Pixels(double share, int length)
{
    return static_cast<int>(std::lround(share * length));
}

// The halves of the first picture slide apart over the still second: vertical apart up and down, horizontal left and
// right.
class SlidingDoor final : public TransitionRenderer
{
public:
    explicit SlidingDoor(const SettingsEffectSlidingDoor& record)
        : m_horizontal(record.direction == SettingsEffectSlidingDoor::DIRECTION_HORIZONTAL)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int w = frames.Width(), h = frames.Height();
        CopyPicture(frames.to, frames.out);
        if (m_horizontal) {
            const int half = w / 2;
            const int left = Pixels(p, half), right = Pixels(p, w - half);
            for (int y = 0; y < h; ++y) {
                ShiftedRow(frames.from, y, -left, frames.out.Row(y), 0, half - left);
                ShiftedRow(frames.from, y, right, frames.out.Row(y), half + right, w);
            }
        } else {
            const int half = h / 2;
            const int up = Pixels(p, half), down = Pixels(p, h - half);
            for (int y = 0; y < half - up; ++y)
                std::memcpy(frames.out.Row(y), frames.from.Row(y + up), static_cast<size_t>(w) * 4);
            for (int y = half + down; y < h; ++y)
                std::memcpy(frames.out.Row(y), frames.from.Row(y - down), static_cast<size_t>(w) * 4);
        }
    }

private:
    bool m_horizontal;
};

// A step of one pixel toward each of the eight directions of Slide and the four of Push.
struct Step
{
    int dx, dy;
};

// Writes `from` moved by (ax, ay) pixels with `to` moved by (bx, by) on top, or `to` alone where `from` leaves it
// empty.
void TwoMoved(const TransitionFrames& frames, int ax, int ay, int bx, int by)
{
    const int w = frames.Width(), h = frames.Height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = frames.out.Row(y);
        std::memset(row, 0, static_cast<size_t>(w) * 4);
        for (int x = 0; x < w; ++x)
            row[x * 4 + 3] = 255;
        ShiftedRow(frames.from, y - ay, ax, row, 0, w);
        ShiftedRow(frames.to, y - by, bx, row, 0, w);
    }
}

// The second picture slides in over the still first, moving in the named direction.
class Slide final : public TransitionRenderer
{
public:
    explicit Slide(const SettingsEffectSlide& record)
    {
        static const Step steps[8]
            = { { 1, 0 }, { -1, 0 }, { 0, -1 }, { 0, 1 }, { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } };
        m_step = steps[record.direction < 8 ? static_cast<unsigned>(record.direction) : 0u];
    }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int w = frames.Width(), h = frames.Height();
        TwoMoved(frames, 0, 0, -m_step.dx * Pixels(1.0 - p, w), -m_step.dy * Pixels(1.0 - p, h));
    }

private:
    Step m_step {};
};

// The second picture pushes the first out; both move by the same amount.
class Push final : public TransitionRenderer
{
public:
    explicit Push(const SettingsTransitionPush& record)
    {
        static const Step steps[4] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } };
        m_step = steps[record.GetDir() < 4 ? static_cast<unsigned>(record.GetDir()) : 0u];
    }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int w = frames.Width(), h = frames.Height();
        const int ax = m_step.dx * Pixels(p, w), ay = m_step.dy * Pixels(p, h);
        TwoMoved(frames, ax, ay, ax - m_step.dx * w, ay - m_step.dy * h);
    }

private:
    Step m_step {};
};

// In: the second picture grows from nothing at the centre over the first; out: the first shrinks to nothing over the
// second.
class Scale final : public TransitionRenderer
{
public:
    explicit Scale(const SettingsTransitionScale& record)
        : m_out(record.GetType() == SettingsTransitionScale::TYPE_OUT)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const ConstPictureView& back = m_out ? frames.to : frames.from;
        const ConstPictureView& front = m_out ? frames.from : frames.to;
        const double scale = m_out ? 1.0 - p : p;
        CopyPicture(back, frames.out);
        if (scale <= 0.0)
            return;
        const double w = frames.Width(), h = frames.Height();
        const double left = w / 2 * (1 - scale), top = h / 2 * (1 - scale);
        const int x0 = static_cast<int>(std::ceil(left - 0.5)), x1 = static_cast<int>(std::ceil(w - left - 0.5));
        const int y0 = static_cast<int>(std::ceil(top - 0.5)), y1 = static_cast<int>(std::ceil(h - top - 0.5));
        const int firstX = std::max(0, x0), endX = std::min(frames.Width(), x1);
        std::vector<SampleAxis> columns(static_cast<size_t>(std::max(0, endX - firstX)));
        for (int x = firstX; x < endX; ++x)
            columns[static_cast<size_t>(x - firstX)] = AxisAt((x + 0.5 - left) / scale - 0.5, front.width);
        for (int y = std::max(0, y0); y < std::min(frames.Height(), y1); ++y) {
            uint8_t* row = frames.out.Row(y);
            const SampleAxis along = AxisAt((y + 0.5 - top) / scale - 0.5, front.height);
            for (int x = firstX; x < endX; ++x)
                StorePixel(BilinearPixel(front, columns[static_cast<size_t>(x - firstX)], along), row + x * 4);
        }
    }

private:
    bool m_out;
};

// A shaded cylinder of radius `size` percent of the frame along the direction. Roll: the first picture rolls up from
// the edge behind the movement, showing the second; unroll: the second picture unrolls over the first.
class Roll final : public TransitionRenderer
{
public:
    explicit Roll(const SettingsTransitionRoll& record)
        : m_percent(std::clamp(record.GetSize(), 1u, 50u))
        , m_direction(record.GetDir() >= 0 && record.GetDir() <= 3 ? record.GetDir() : 0)
        , m_unroll(record.GetType() == SettingsTransitionRoll::TYPE_UNROLL)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const bool across = m_direction <= 1; // the cylinder moves along x
        const int length = across ? frames.Width() : frames.Height();
        // Unrolling the second picture in one direction is rolling it up the other way, backwards in time.
        const bool forward = (m_direction == 0 || m_direction == 2) != m_unroll;
        const double q = m_unroll ? 1.0 - p : p;
        const ConstPictureView& flat = m_unroll ? frames.to : frames.from;
        const ConstPictureView& under = m_unroll ? frames.from : frames.to;

        // Along the movement toward lower coordinates: the flat picture lies below the roll, the uncovered one above.
        std::vector<Source> map(static_cast<size_t>(length));
        const double radius = std::max(1.0, m_percent / 100.0 * length);
        const double roll = (length + radius) - q * (length + 2 * radius);
        for (int i = 0; i < length; ++i) {
            const double at = forward ? i + 0.5 : length - (i + 0.5);
            Source& s = map[static_cast<size_t>(i)];
            if (at < roll - radius) {
                s = { 0, at, 256 };
            } else if (at > roll + radius) {
                s = { 1, at, 256 };
            } else {
                const double angle = std::asin(std::clamp((at - roll) / radius, -1.0, 1.0));
                const double source = roll + radius * (kPi / 2 + angle);
                if (source >= length)
                    s = { 1, at, 256 };
                else
                    s = { 0, source, Weight256(0.55 + 0.45 * std::cos(angle)) };
            }
            if (!forward)
                s.at = length - s.at;
        }

        // A sample across the movement falls on a pixel's centre: each is the blend of two pixels along the
        // movement, whose places are worked out once.
        std::vector<SampleAxis> places(map.size());
        for (size_t i = 0; i < map.size(); ++i)
            places[i] = AxisAt(map[i].at - 0.5, length);
        if (across)
            RenderAcross(frames, map, places, flat, under);
        else
            RenderAlong(frames, map, places, flat, under);
    }

private:
    struct Source
    {
        int picture = 0; // 0 the picture that rolls, 1 the one it uncovers
        double at = 0; // where along the movement it is read
        int shade = 256;
    };

    // Whether the place i along the movement reads its own pixel unshaded: a pixel of either picture as it lies.
    static bool AsItLies(const Source& s, const SampleAxis& place, int i)
    {
        return s.shade >= 256 && place.first == i && place.weight == 0;
    }

    // The cylinder moves along x: every row has the same columns, which run of columns of either picture as it lies
    // (copied) and of the roll's pixels between them.
    static void RenderAcross(const TransitionFrames& frames, const std::vector<Source>& map,
        const std::vector<SampleAxis>& places, const ConstPictureView& flat, const ConstPictureView& under)
    {
        struct Run
        {
            int begin, end;
            int picture; // as it lies, or -1: the roll's pixels one by one
        };
        std::vector<Run> runs;
        const int width = frames.Width();
        for (int x = 0; x < width;) {
            const auto kind = [&](int i) {
                const size_t at = static_cast<size_t>(i);
                return AsItLies(map[at], places[at], i) ? map[at].picture : -1;
            };
            const int picture = kind(x);
            int end = x + 1;
            while (end < width && kind(end) == picture)
                ++end;
            runs.push_back({ x, end, picture });
            x = end;
        }
        for (int y = 0; y < frames.Height(); ++y) {
            uint8_t* row = frames.out.Row(y);
            for (const Run& run : runs) {
                uint8_t* out = row + run.begin * 4;
                const size_t count = static_cast<size_t>(run.end - run.begin);
                if (run.picture >= 0) {
                    std::memcpy(out, (run.picture == 0 ? flat : under).Row(y) + run.begin * 4, count * 4);
                    MakeOpaque(out, count);
                    continue;
                }
                for (int x = run.begin; x < run.end; ++x) {
                    const Source& s = map[static_cast<size_t>(x)];
                    const SampleAxis& place = places[static_cast<size_t>(x)];
                    const uint8_t* line = (s.picture == 0 ? flat : under).Row(y);
                    uint32_t pixel = LerpPixel(
                        LoadPixel(line + place.first * 4), LoadPixel(line + place.second * 4), place.weight);
                    if (s.shade < 256)
                        pixel = LerpPixel(0, pixel, static_cast<uint32_t>(s.shade));
                    StorePixel(pixel | 0xff000000u, row + x * 4);
                }
            }
        }
    }

    // The cylinder moves along y: each row is the blend of two rows of one picture at one weight, shaded.
    static void RenderAlong(const TransitionFrames& frames, const std::vector<Source>& map,
        const std::vector<SampleAxis>& places, const ConstPictureView& flat, const ConstPictureView& under)
    {
        const int width = frames.Width();
        for (int y = 0; y < frames.Height(); ++y) {
            uint8_t* row = frames.out.Row(y);
            const Source& s = map[static_cast<size_t>(y)];
            const SampleAxis& place = places[static_cast<size_t>(y)];
            const ConstPictureView& picture = s.picture == 0 ? flat : under;
            BlendRow(picture.Row(place.first), picture.Row(place.second), place.weight, row, width);
            if (s.shade < 256)
                DimRow(row, s.shade, row, width);
            else
                MakeOpaque(row, static_cast<size_t>(width));
        }
    }

    unsigned m_percent;
    int m_direction;
    bool m_unroll;
};

} // namespace

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectSlidingDoor& record)
{
    return std::make_unique<SlidingDoor>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectSlide& record)
{
    return std::make_unique<Slide>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionPush& record)
{
    return std::make_unique<Push>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionScale& record)
{
    return std::make_unique<Scale>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionRoll& record)
{
    return std::make_unique<Roll>(record);
}

} // namespace Proc
} // namespace Korrin
