// The kinds that bend the pictures about a point: ripple and warp, the smooth ripple, the lens and the spiral.
#include "PixelLoops.h"
#include "RowSampler.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <cstring>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SPLICERLY_WARP_AVX2 1
#endif

namespace Korrin {
namespace Proc {

namespace {

// The samples of a row of places in one picture or both, blended by a weight of 0 to 256, into an output row: each
// picture is read only where the weight shows it.
class RowOfPlaces
{
public:
    RowOfPlaces() = default;
    explicit RowOfPlaces(int width) { Resize(width); }

    // Rows of `width` places from now on, keeping the memory.
    void Resize(int width)
    {
        for (std::vector<double>* places : { &xs, &ys })
            places->resize(static_cast<size_t>(width));
        for (std::vector<uint32_t>* samples : { &m_first, &m_second })
            samples->resize(static_cast<size_t>(width));
    }

    std::vector<double> xs; // pixel-centre units, as AxisAt takes them
    std::vector<double> ys;

    // Both pictures read at the same places.
    void Blend(const ConstPictureView& from, const ConstPictureView& to, int weight, uint8_t* out)
    {
        const int count = static_cast<int>(xs.size());
        if (weight <= 0 || weight >= 256) {
            Sample(weight <= 0 ? from : to, false, out);
            return;
        }
        if (reinterpret_cast<uintptr_t>(out) % alignof(uint32_t) == 0) {
            SampleRowsBlended(from, to, xs.data(), ys.data(), weight, reinterpret_cast<uint32_t*>(out), count);
            return;
        }
        SampleRowsBlended(from, to, xs.data(), ys.data(), weight, m_first.data(), count);
        std::memcpy(out, m_first.data(), xs.size() * 4);
    }

    // The places as they stand, read in `picture`, into `samples` (one of the two rows of this object's own).
    const uint32_t* Sample(const ConstPictureView& picture, bool second)
    {
        std::vector<uint32_t>& samples = second ? m_second : m_first;
        SampleRow(picture, xs.data(), ys.data(), samples.data(), static_cast<int>(xs.size()));
        return samples.data();
    }

    // The places as they stand, read in `picture`, into the output row `out`: straight where the row is aligned for
    // whole pixels (as the frames' rows are), else by way of one of this object's rows.
    void Sample(const ConstPictureView& picture, bool second, uint8_t* out)
    {
        if (reinterpret_cast<uintptr_t>(out) % alignof(uint32_t) == 0)
            SampleRow(picture, xs.data(), ys.data(), reinterpret_cast<uint32_t*>(out), static_cast<int>(xs.size()));
        else
            std::memcpy(out, Sample(picture, second), xs.size() * 4);
    }

private:
    std::vector<uint32_t> m_first;
    std::vector<uint32_t> m_second;
};

#ifdef SPLICERLY_WARP_AVX2
// The moves of `count` pixels four at a time, as Displace works them out one by one: the table's value at each pixel's
// place (steps and fractions) over its distance (in `move`, which takes the moves), 0 at a distance of 0. Returns the
// pixels done.
__attribute__((target("avx2"))) int MovesFourByFour(
    const RadialTable::Values& table, const int32_t* steps, const double* fractions, double* move, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // The table's values at each pixel's step and the next.
        const __m128d p0 = _mm_loadu_pd(table.values + steps[x]);
        const __m128d p1 = _mm_loadu_pd(table.values + steps[x + 1]);
        const __m128d p2 = _mm_loadu_pd(table.values + steps[x + 2]);
        const __m128d p3 = _mm_loadu_pd(table.values + steps[x + 3]);
        const __m256d at = _mm256_set_m128d(_mm_unpacklo_pd(p2, p3), _mm_unpacklo_pd(p0, p1));
        const __m256d next = _mm256_set_m128d(_mm_unpackhi_pd(p2, p3), _mm_unpackhi_pd(p0, p1));
        const __m256d shift = _mm256_add_pd(at, _mm256_mul_pd(_mm256_sub_pd(next, at), _mm256_loadu_pd(fractions + x)));
        const __m256d distance = _mm256_loadu_pd(move + x);
        const __m256d outward = _mm256_cmp_pd(distance, _mm256_setzero_pd(), _CMP_GT_OQ);
        _mm256_storeu_pd(move + x, _mm256_and_pd(outward, _mm256_div_pd(shift, distance)));
    }
    return x;
}
#endif

// Samples both pictures at each pixel moved radially about (cx, cy) by offset(r) pixels and blends them by `share`.
void Displace(const TransitionFrames& frames, double cx, double cy, const RadialTable& offset, double share)
{
    const int w = Weight256(share);
    const int width = frames.Width();
    // A row's moves and places are worked out before its samples, in loops of their own the compiler can vectorise.
    std::vector<double> moves(static_cast<size_t>(width));
    RowOfPlaces places(width);
    // About the middle of the frame the pixels mirrored across either centre line move alike: the moves of a row's
    // left half serve its right half, and those of a row of the upper half the row mirrored below.
    const int height = frames.Height();
    const bool mirroredColumns = cx == width / 2.0;
    const bool mirroredRows = cy == height / 2.0;
    const int movedColumns = mirroredColumns ? (width + 1) / 2 : width;
    double* const move = moves.data();
    // Each pixel's distance and its place in the table, then the offset there and the move as a share of the distance.
    std::vector<int32_t> steps(static_cast<size_t>(width));
    std::vector<double> fractions(static_cast<size_t>(width));
    for (int y = 0; y < (mirroredRows ? (height + 1) / 2 : height); ++y) {
        const double dy = y + 0.5 - cy;
        WithWideVectors([&]() __attribute__((always_inline)) {
            // Copied in, so that the loop's stores cannot be taken for changes of them.
            const RadialTable::Values table = offset.Plain();
            const double centreX = cx, rowDy = dy;
            const int count = movedColumns;
            double* __restrict const distance = move;
            int32_t* __restrict const step = steps.data();
            double* __restrict const fraction = fractions.data();
            for (int x = 0; x < count; ++x) {
                const double dx = x + 0.5 - centreX;
                distance[x] = std::sqrt(dx * dx + rowDy * rowDy);
                const RadialTable::Place at = table.PlaceOf(distance[x]);
                step[x] = at.i;
                fraction[x] = at.t;
            }
        });
        const RadialTable::Values table = offset.Plain();
        int moved = 0;
#ifdef SPLICERLY_WARP_AVX2
        if (RowSampling::HasAvx2())
            moved = MovesFourByFour(table, steps.data(), fractions.data(), move, movedColumns);
#endif
        for (int x = moved; x < movedColumns; ++x) {
            const double distance = move[x];
            const double shift = table({ steps[static_cast<size_t>(x)], fractions[static_cast<size_t>(x)] });
            move[x] = distance > 0 ? shift / distance : 0.0;
        }
        for (int x = movedColumns; x < width; ++x)
            move[x] = move[width - 1 - x];
        // The places along x are those of the mirrored row as well.
        double* const xs = places.xs.data();
        double* const ys = places.ys.data();
        WithWideVectors([&]() __attribute__((always_inline)) {
            for (int x = 0; x < width; ++x)
                xs[x] = x + 0.5 + (x + 0.5 - cx) * move[x] - 0.5;
        });
        const int rows[2] = { y, height - 1 - y };
        for (int r = 0; r < (mirroredRows && rows[1] != y ? 2 : 1); ++r) {
            const int row = rows[r];
            const double rowDy = row + 0.5 - cy;
            WithWideVectors([&]() __attribute__((always_inline)) {
                for (int x = 0; x < width; ++x)
                    ys[x] = row + 0.5 + rowDy * move[x] - 0.5;
            });
            places.Blend(frames.from, frames.to, w, frames.out.Row(row));
        }
    }
}

// The frame's size in units of a 720-line picture, for the sizes the records give in pixels.
double Unit(const TransitionFrames& frames)
{
    return std::min(frames.Width(), frames.Height()) / 720.0;
}

// Waves from a point of the picture: ripple moves pixels by a sine of the distance running outward, warp scales the
// picture by a few long waves; the pictures cross around the half.
class Ripple final : public TransitionRenderer
{
public:
    explicit Ripple(const SettingsEffectRipple& record)
        : m_amplitude(std::min(record.GetAmplitude(), 1000u))
        , m_exponent(std::min(record.GetAmpMode(), 1024u) / 32.0)
        , m_period(std::clamp(record.GetPeriod(), 1u, 10000u))
        , m_waves(std::min(record.GetWaveCount(), 100u))
        , m_point(record.GetPoint().GetCenter() >= 0 && record.GetPoint().GetCenter() <= 4
                  ? record.GetPoint()
                  : RelativePoint(RelativePoint::CENTER_CENTER))
        , m_warp(record.GetMode() == SettingsEffectRipple::MODE_WARP)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double rise = std::sin(kPi * p);
        const double amplitude = rise > 1e-9 ? m_amplitude * std::pow(rise, m_exponent) * Unit(frames) : 0.0;
        const double cx = m_point.GetX() * frames.Width(), cy = m_point.GetY() * frames.Height();
        const double reach = std::hypot(std::max(cx, frames.Width() - cx), std::max(cy, frames.Height() - cy));
        const double period = std::max(1.0, m_period * Unit(frames));
        const double waves = m_waves;
        const RadialTable offset(reach, [&](double r) {
            if (amplitude == 0.0)
                return 0.0;
            if (m_warp)
                return amplitude * std::sin(2 * kPi * (std::max(1.0, waves) * r / reach - p));
            return amplitude * std::sin(2 * kPi * (r / period - waves * p));
        });
        Displace(frames, cx, cy, offset, SmoothStep(0.3, 0.7, p));
    }

private:
    unsigned m_amplitude;
    double m_exponent;
    unsigned m_period;
    unsigned m_waves;
    RelativePoint m_point;
    bool m_warp;
};

// A water drop at the centre: displacement ampl x sin(pi p) x sin(freq r), with a smooth crossfade.
class RippleSmooth final : public TransitionRenderer
{
public:
    explicit RippleSmooth(const SettingsTransitionRippleSmooth& record)
        : m_freq(std::clamp(record.GetFreq(), 0, 1000))
        , m_ampl(std::clamp(record.GetAmpl(), 0, 1000))
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double cx = frames.Width() / 2.0, cy = frames.Height() / 2.0;
        const double reach = std::hypot(cx, cy);
        const double rise = std::sin(kPi * p);
        const double amplitude = rise > 1e-9 ? m_ampl * 0.25 * Unit(frames) * rise : 0.0;
        const RadialTable offset(reach, [&](double r) { return amplitude * std::sin(m_freq * r / reach); });
        Displace(frames, cx, cy, offset, SmoothStep(0.2, 0.8, p));
    }

private:
    int m_freq;
    int m_ampl;
};

// A circle grows from a corner or the centre; inside it the second picture shows through a bulge that relaxes.
class Lens final : public TransitionRenderer
{
public:
    explicit Lens(const SettingsTransitionLens& record)
        : m_type(record.GetType() <= SettingsTransitionLens::TYPE_FROM_CENTER ? record.GetType()
                                                                              : SettingsTransitionLens::TYPE_RIGHT_DOWN)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const double cx = m_type == SettingsTransitionLens::TYPE_FROM_CENTER ? w / 2 : w;
        const double cy = m_type == SettingsTransitionLens::TYPE_RIGHT_DOWN ? h
            : m_type == SettingsTransitionLens::TYPE_RIGHT_UP               ? 0
                                                                            : h / 2;
        const double reach = std::hypot(std::max(cx, w - cx), std::max(cy, h - cy));
        const double soft = 2.0;
        const double radius = p * (reach + soft);
        const double bulge = 0.5 * (1.0 - p);
        const int width = frames.Width();
        std::vector<int16_t> shares(static_cast<size_t>(width));
        std::vector<double> xs(static_cast<size_t>(width)), ys(static_cast<size_t>(width));
        std::vector<uint32_t> magnified(static_cast<size_t>(width));
        for (int y = 0; y < frames.Height(); ++y) {
            uint8_t* row = frames.out.Row(y);
            const double dy = y + 0.5 - cy;
            // Outside the circle the first picture shows as it is: only the pixels within a pixel of the circle's
            // span on this row are worked out one by one.
            const double half = radius * radius - dy * dy;
            int first = width, end = width;
            if (half > 0) {
                const double reachX = std::sqrt(half) + 1.0;
                first = std::clamp(static_cast<int>(std::floor(cx - reachX - 0.5)), 0, width);
                end = std::clamp(static_cast<int>(std::ceil(cx + reachX + 0.5)), first, width);
            }
            CopyOpaque(frames.from.Row(y), row, 0, first);
            CopyOpaque(frames.from.Row(y), row, end, width);
            const int count = end - first;
            if (count <= 0)
                continue;
            const LensRow lens { cx, cy, dy, radius, soft, bulge, first };
            int i = 0;
#ifdef SPLICERLY_WARP_AVX2
            if (RowSampling::HasAvx2())
                i = PlaceFourByFour(lens, count, shares.data(), xs.data(), ys.data());
#endif
            for (; i < count; ++i)
                Place(lens, i, shares.data(), xs.data(), ys.data());
            SampleRow(frames.to, xs.data(), ys.data(), magnified.data(), count);
            BlendRowByWeights(frames.from.Row(y) + first * 4, reinterpret_cast<const uint8_t*>(magnified.data()),
                shares.data(), row + first * 4, count);
            MakeOpaque(row + first * 4, static_cast<size_t>(count));
        }
    }

private:
    // What the pixels of a row within the lens's span, from column `first` on, are worked out from.
    struct LensRow
    {
        double cx, cy, dy, radius, soft, bulge;
        int first;
    };

    // The second picture's share of the row's pixel `first` + i and the place it is read at.
    static void Place(const LensRow& lens, int i, int16_t* shares, double* xs, double* ys)
    {
        const double dx = lens.first + i + 0.5 - lens.cx;
        const double r = std::sqrt(dx * dx + lens.dy * lens.dy);
        shares[i] = static_cast<int16_t>(Weight256((lens.radius - r) / lens.soft));
        // Magnified toward the middle of the lens: read nearer to its centre.
        const double inside = lens.radius > 0 ? Clamp01(r / lens.radius) : 1.0;
        const double f = 1.0 - lens.bulge * (1.0 - inside * inside);
        xs[i] = lens.cx + dx * f - 0.5;
        ys[i] = lens.cy + lens.dy * f - 0.5;
    }

#ifdef SPLICERLY_WARP_AVX2
    // Clamp01 of four numbers: max then min, which take 0 for a number that is not one as Clamp01 does.
    __attribute__((target("avx2"))) static __m256d Clamp01Four(__m256d value)
    {
        return _mm256_min_pd(_mm256_max_pd(value, _mm256_setzero_pd()), _mm256_set1_pd(1.0));
    }

    // Place over whole fours of pixels, the same arithmetic in the same order; returns the pixels done.
    __attribute__((target("avx2"))) static int PlaceFourByFour(
        const LensRow& lens, int count, int16_t* shares, double* xs, double* ys)
    {
        const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
        const __m256d cx = _mm256_set1_pd(lens.cx), cy = _mm256_set1_pd(lens.cy), dy = _mm256_set1_pd(lens.dy);
        const __m256d radius = _mm256_set1_pd(lens.radius), soft = _mm256_set1_pd(lens.soft);
        const __m256d bulge = _mm256_set1_pd(lens.bulge);
        const __m256d dySquared = _mm256_mul_pd(dy, dy);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            const __m128i column = _mm_add_epi32(_mm_set1_epi32(lens.first + i), _mm_setr_epi32(0, 1, 2, 3));
            const __m256d dx = _mm256_sub_pd(_mm256_add_pd(_mm256_cvtepi32_pd(column), half), cx);
            const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dySquared));
            const __m256d share = Clamp01Four(_mm256_div_pd(_mm256_sub_pd(radius, r), soft));
            const __m128i weight
                = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(share, _mm256_set1_pd(256.0)), half));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(shares + i), _mm_packs_epi32(weight, weight));
            const __m256d inside = lens.radius > 0 ? Clamp01Four(_mm256_div_pd(r, radius)) : one;
            const __m256d f
                = _mm256_sub_pd(one, _mm256_mul_pd(bulge, _mm256_sub_pd(one, _mm256_mul_pd(inside, inside))));
            _mm256_storeu_pd(xs + i, _mm256_sub_pd(_mm256_add_pd(cx, _mm256_mul_pd(dx, f)), half));
            _mm256_storeu_pd(ys + i, _mm256_sub_pd(_mm256_add_pd(cy, _mm256_mul_pd(dy, f)), half));
        }
        return i;
    }
#endif

    // Copies the pixels [first, end) of a row, alpha opaque.
    static void CopyOpaque(const uint8_t* in, uint8_t* out, int first, int end)
    {
        if (first >= end)
            return;
        std::memcpy(out + first * 4, in + first * 4, static_cast<size_t>(end - first) * 4);
        MakeOpaque(out + first * 4, static_cast<size_t>(end - first));
    }

    SettingsTransitionLens::Type m_type;
};

// A swirl about a corner or the centre: the first picture twists up to the half, the second untwists, and the two
// cross at the half.
class Spiral final : public TransitionRenderer
{
public:
    explicit Spiral(const SettingsTransitionSpiral& record)
        : m_type(record.GetType() <= SettingsTransitionSpiral::TYPE_FROM_CENTER
                ? record.GetType()
                : SettingsTransitionSpiral::TYPE_RIGHT_DOWN)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const double cx = m_type == SettingsTransitionSpiral::TYPE_FROM_CENTER ? w / 2
            : m_type == SettingsTransitionSpiral::TYPE_LEFT_UP                 ? 0
                                                                               : w;
        const double cy = m_type == SettingsTransitionSpiral::TYPE_FROM_CENTER ? h / 2
            : m_type == SettingsTransitionSpiral::TYPE_LEFT_UP                 ? 0
                                                                               : h;
        const double reach = std::hypot(std::max(cx, w - cx), std::max(cy, h - cy));
        const double share = SmoothStep(0.4, 0.6, p);
        const double first = 2 * kPi * std::pow(std::min(1.0, 2 * p), 2);
        const double second = 2 * kPi * std::pow(std::min(1.0, 2 * (1 - p)), 2);
        // The turn depends on the distance alone: its cosine and sine are tabulated by distance, for each picture
        // the share shows.
        const int weight = Weight256(share);
        m_kept.With([&](Kept& kept) {
            if (!kept.fall || kept.reach != reach) {
                kept.fall.emplace(reach, [reach](double r) { return std::pow(std::max(0.0, 1.0 - r / reach), 2); });
                kept.reach = reach;
            }
            if (weight < 256)
                Turns(*kept.fall, first, 1.0, kept.firstTurns);
            if (weight > 0)
                Turns(*kept.fall, second, -1.0, kept.secondTurns);
            kept.steps.resize(static_cast<size_t>(frames.Width()));
            kept.fractions.resize(static_cast<size_t>(frames.Width()));
            kept.places.Resize(frames.Width());
            TurnedFrame(frames, cx, cy, weight, kept);
        });
    }

private:
    // The cosine and sine of the turn at a step of the fall's table, and how much each grows to the next step: one
    // load of a step's four numbers serves a pixel's interpolation.
    struct alignas(32) TurnStep
    {
        double cosine, sine, cosineGrowth, sineGrowth;
    };

    // What a frame is worked out in, kept for the next: the fall's table (of the reach it was made for) and the turns
    // and a row's distances and places.
    struct Kept
    {
        double reach = 0;
        std::optional<RadialTable> fall;
        std::vector<TurnStep> firstTurns, secondTurns;
        std::vector<int32_t> steps;
        std::vector<double> fractions;
        RowOfPlaces places;
    };

    // The frame turned about (cx, cy), the turns of each picture the weight shows in `kept`.
    static void TurnedFrame(const TransitionFrames& frames, double cx, double cy, int weight, Kept& kept)
    {
        const RadialTable& fall = *kept.fall;
        const std::vector<TurnStep>& firstTurns = kept.firstTurns;
        const std::vector<TurnStep>& secondTurns = kept.secondTurns;
        std::vector<int32_t>& steps = kept.steps;
        std::vector<double>& fractions = kept.fractions;
        RowOfPlaces& places = kept.places;
        // A row's distances and places are worked out before its samples, in loops of their own the compiler can
        // vectorise.
        const int width = frames.Width();
        for (int y = 0; y < frames.Height(); ++y) {
            uint8_t* row = frames.out.Row(y);
            const double dy = y + 0.5 - cy;
            WithWideVectors([&]() __attribute__((always_inline)) {
                // Copied in, so that the loop's stores cannot be taken for changes of them.
                const RadialTable::Values table = fall.Plain();
                const double centreX = cx, rowDy = dy;
                const int count = width;
                int32_t* __restrict const step = steps.data();
                double* __restrict const fraction = fractions.data();
                for (int x = 0; x < count; ++x) {
                    const double dx = x + 0.5 - centreX;
                    const RadialTable::Place at = table.PlaceOf(std::sqrt(dx * dx + rowDy * rowDy));
                    step[x] = at.i;
                    fraction[x] = at.t;
                }
            });
            if (weight <= 0) {
                Turn(places, cx, cy, dy, steps, fractions, firstTurns);
                places.Sample(frames.from, false, row);
            } else if (weight >= 256) {
                Turn(places, cx, cy, dy, steps, fractions, secondTurns);
                places.Sample(frames.to, true, row);
            } else {
                Turn(places, cx, cy, dy, steps, fractions, firstTurns);
                const uint32_t* turnedFrom = places.Sample(frames.from, false);
                Turn(places, cx, cy, dy, steps, fractions, secondTurns);
                const uint32_t* turnedTo = places.Sample(frames.to, true);
                BlendRow(reinterpret_cast<const uint8_t*>(turnedFrom), reinterpret_cast<const uint8_t*>(turnedTo),
                    weight, row, width);
            }
        }
    }

    // The turns by `angle` times the fall at each step of its table but the last, the sines times `sign`, into
    // `turns`.
    static void Turns(const RadialTable& fall, double angle, double sign, std::vector<TurnStep>& turns)
    {
        const RadialTable::Values falls = fall.Plain();
        turns.resize(fall.Size() - 1);
        double cosine = std::cos(angle * falls.values[0]);
        double sine = sign * std::sin(angle * falls.values[0]);
        for (size_t i = 0; i < turns.size(); ++i) {
            const double turn = angle * falls.values[i + 1];
            const double nextCosine = std::cos(turn);
            const double nextSine = sign * std::sin(turn);
            turns[i] = { cosine, sine, nextCosine - cosine, nextSine - sine };
            cosine = nextCosine;
            sine = nextSine;
        }
    }

    // The places of a row turned about (cx, cy) by the angles at the row's distances, given as their places in the
    // tables: the tables' interpolation, four pixels at a time with AVX2 where the processor has it.
    static void Turn(RowOfPlaces& places, double cx, double cy, double dy, const std::vector<int32_t>& steps,
        const std::vector<double>& fractions, const std::vector<TurnStep>& turns)
    {
        const int count = static_cast<int>(steps.size());
        double* const xs = places.xs.data();
        double* const ys = places.ys.data();
        int x = 0;
#ifdef SPLICERLY_WARP_AVX2
        if (RowSampling::HasAvx2())
            x = TurnFourByFour(turns.data(), steps.data(), fractions.data(), cx, cy, dy, xs, ys, count);
#endif
        for (; x < count; ++x) {
            const double dx = x + 0.5 - cx;
            const double t = fractions[static_cast<size_t>(x)];
            const TurnStep& turn = turns[static_cast<size_t>(steps[static_cast<size_t>(x)])];
            const double c = turn.cosine + turn.cosineGrowth * t;
            const double s = turn.sine + turn.sineGrowth * t;
            xs[x] = cx + dx * c - dy * s - 0.5;
            ys[x] = cy + dx * s + dy * c - 0.5;
        }
    }

#ifdef SPLICERLY_WARP_AVX2
    // Turn's loop over whole fours of pixels, the same arithmetic in the same order; returns the pixels done.
    __attribute__((target("avx2"))) static int TurnFourByFour(const TurnStep* turns, const int32_t* steps,
        const double* fractions, double cx, double cy, double dy, double* xs, double* ys, int count)
    {
        const __m256d centreX = _mm256_set1_pd(cx), centreY = _mm256_set1_pd(cy), rowDy = _mm256_set1_pd(dy);
        const __m256d half = _mm256_set1_pd(0.5);
        // The four pixels' centres, x + 0.5 and on: whole numbers and halves, counted on exactly.
        __m256d centres = _mm256_set_pd(3.5, 2.5, 1.5, 0.5);
        int x = 0;
        for (; x + 4 <= count; x += 4, centres = _mm256_add_pd(centres, _mm256_set1_pd(4.0))) {
            // Each pixel's step, turned into the four pixels' cosines, sines and their growths.
            const __m256d p0 = _mm256_load_pd(&turns[steps[x]].cosine);
            const __m256d p1 = _mm256_load_pd(&turns[steps[x + 1]].cosine);
            const __m256d p2 = _mm256_load_pd(&turns[steps[x + 2]].cosine);
            const __m256d p3 = _mm256_load_pd(&turns[steps[x + 3]].cosine);
            const __m256d cosines01 = _mm256_unpacklo_pd(p0, p1), sines01 = _mm256_unpackhi_pd(p0, p1);
            const __m256d cosines23 = _mm256_unpacklo_pd(p2, p3), sines23 = _mm256_unpackhi_pd(p2, p3);
            const __m256d cosineAt = _mm256_permute2f128_pd(cosines01, cosines23, 0x20);
            const __m256d cosineGrowth = _mm256_permute2f128_pd(cosines01, cosines23, 0x31);
            const __m256d sineAt = _mm256_permute2f128_pd(sines01, sines23, 0x20);
            const __m256d sineGrowth = _mm256_permute2f128_pd(sines01, sines23, 0x31);
            const __m256d t = _mm256_loadu_pd(fractions + x);
            const __m256d c = _mm256_add_pd(cosineAt, _mm256_mul_pd(cosineGrowth, t));
            const __m256d s = _mm256_add_pd(sineAt, _mm256_mul_pd(sineGrowth, t));
            const __m256d dx = _mm256_sub_pd(centres, centreX);
            _mm256_storeu_pd(xs + x,
                _mm256_sub_pd(
                    _mm256_sub_pd(_mm256_add_pd(centreX, _mm256_mul_pd(dx, c)), _mm256_mul_pd(rowDy, s)), half));
            _mm256_storeu_pd(ys + x,
                _mm256_sub_pd(
                    _mm256_add_pd(_mm256_add_pd(centreY, _mm256_mul_pd(dx, s)), _mm256_mul_pd(rowDy, c)), half));
        }
        return x;
    }
#endif

    SettingsTransitionSpiral::Type m_type;
    KeptBetweenFrames<Kept> m_kept;
};

} // namespace

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsEffectRipple& record)
{
    return std::make_unique<Ripple>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionRippleSmooth& record)
{
    return std::make_unique<RippleSmooth>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionLens& record)
{
    return std::make_unique<Lens>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionSpiral& record)
{
    return std::make_unique<Spiral>(record);
}

} // namespace Proc
} // namespace Korrin
