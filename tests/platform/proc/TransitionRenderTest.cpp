// The transition renderers through the effect factory: both ends of every kind and parameter set on odd sizes with
// padded rows, the same picture on every render, the split of the wipes and shapes half-way, the pixels the moving
// kinds carry, a probe and a share of the second picture for the others, and the refusals; contact sheets of every
// kind go to the build's artefacts folder for a person to look at.
#include "TransitionRecords.h"
#include "TransitionRenderer.h"
#include "TransitionTestSupport.h"

#include "Korrin/Proc/SettingsComposition.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <thread>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace TransitionTestSupport;

namespace {

// Two pictures that tell every pixel apart: red marks the picture, green and blue the position.
Picture Coded(int width, int height, int mark)
{
    // The remainders keep the codes within a byte, so positions are unique on frames up to 256
    // pixels each way. With mark 30 the pixel at (3, 5) is { 30, 3, 5 }.
    return Draw(width, height, [mark](int x, int y) { return Colour { mark, x % 256, y % 256 }; });
}

// Tests take their pictures through here and not from Render() directly, so the size and the pixel
// format are checked on each frame they look at. The refusals call Render() themselves, since they
// expect no picture.
Picture RenderAt(ITransitionEffectVideo& effect, IDataVideo& a, IDataVideo& b, double p)
{
    Picture out = effect.Render(a, b, p);
    EXPECT_TRUE(out);
    EXPECT_EQ(a.GetWidth(), out->GetWidth());
    EXPECT_EQ(a.GetHeight(), out->GetHeight());
    EXPECT_EQ(Conf::PIXEL_FORMAT_BGRA, out->GetPixelFormat());
    return out;
}

// Asks the factory for each kind in three ways: as a video transition, as a plain effect, and as
// an audio transition, which must come back empty.
TEST(TransitionRenderers, EveryKindHasAnEffectAndTheOtherClassIdsNone)
{
    const auto kinds = TransitionRecords::Defaults();
    // Stops the test when the lists differ, because the loop below would then prove nothing about
    // a kind that is missing from the records.
    ASSERT_EQ(TransitionRecords::ClassIds(kinds), TransitionRecords::Sorted(TransitionClassIds()))
        << "the records the tests walk are those of the kinds' table, each once";
    for (const auto& kind : kinds) {
        EXPECT_TRUE(Effects().CreateVideoTransitionEffect(kind.record->GetClassId(), ImplNames::DEFAULT)) << kind.name;
        EXPECT_TRUE(Effects().CreateEffect(kind.record->GetClassId(), ImplNames::DEFAULT)) << kind.name;
        EXPECT_FALSE(Effects().CreateAudioTransitionEffect(kind.record->GetClassId(), ImplNames::DEFAULT)) << kind.name;
    }
    // The audio crossfade is the mirror image: it has an audio effect and no video effect, so the
    // two lookups can't share one set of ids.
    EXPECT_FALSE(Effects().CreateVideoTransitionEffect(SettingsEffectAudioCrossfade::CLASS_ID, ImplNames::DEFAULT));
    EXPECT_TRUE(Effects().CreateAudioTransitionEffect(SettingsEffectAudioCrossfade::CLASS_ID, ImplNames::DEFAULT));
    // An id that belongs to no kind gives an empty result, not an exception.
    EXPECT_FALSE(Effects().CreateVideoTransitionEffect("transition.none", ImplNames::DEFAULT));
}

// Progress 0 shows the first picture and 1 the second, to one step, for every parameter set, on sizes down to a single
// pixel (rows padded to the frame's stride), and a render repeated gives the same picture.
TEST(TransitionRenderers, BothEndsShowTheirPictureAndRendersRepeat)
{
    // In a frame of 1 x 1 a half or a quarter of the width is 0 in whole numbers, which brings out
    // divisions by zero and empty strips. With 437 records, 3 sizes and 4 renders each, this test
    // makes 5244 renders.
    const std::pair<int, int> sizes[] = { { 17, 9 }, { 1, 1 }, { 2, 3 } };
    for (const auto& [width, height] : sizes) {
        const Picture a = Coded(width, height, 30);
        // Red is 220 here against 30 in the first picture, so a swap of the two is off by 190 at
        // once. On the largest size the other channels go down to 239 and 192, well inside a byte.
        const Picture b = Draw(width, height, [](int x, int y) { return Colour { 220, 255 - x, 200 - y }; });
        for (const auto& named : TransitionRecords::All()) {
            SCOPED_TRACE(named.name + " at " + std::to_string(width) + "x" + std::to_string(height));
            // One effect makes all four renders of the record, so the end at 1.0 is also checked
            // after a render at another progress.
            const auto effect = EffectOf(*named.record);
            ASSERT_TRUE(effect);
            // One step is allowed because blending in whole numbers may round at the ends. The
            // repeated render below gets no such allowance, as the same input must take the same
            // path.
            EXPECT_LE(MaxDifference(*a, *RenderAt(*effect, *a, *b, 0.0)), 1);
            EXPECT_LE(MaxDifference(*b, *RenderAt(*effect, *a, *b, 1.0)), 1);
            // 0.37 lies away from both ends and the middle, where symmetry could hide a difference
            // between the two renders.
            EXPECT_EQ(0, MaxDifference(*RenderAt(*effect, *a, *b, 0.37), *RenderAt(*effect, *a, *b, 0.37)));
        }
    }
}

// Renderers keep what the progress does not change for the next frames: a render is the same whatever was rendered
// before it, on frames of other sizes (one with as many pixels) or with other parameters of the same kind, and
// whichever thread renders it.
TEST(TransitionRenderers, RendersDoNotDependOnWhatWasRenderedBefore)
{
    // 17 x 9 and 9 x 17 both have 153 pixels. A stored table that is looked up by its pixel count
    // alone would be reused with the wrong row length, and this pair shows it.
    const std::pair<int, int> sizes[] = { { 17, 9 }, { 9, 17 }, { 24, 13 } };
    std::vector<std::pair<Picture, Picture>> inputs;
    for (const auto& [width, height] : sizes)
        inputs.emplace_back(Coded(width, height, 30), Draw(width, height, [](int x, int y) {
            // Steps of 9 make neighbouring pixels clearly different, so a row or column mixed up
            // gives a large error. The smallest values are 48 at x = 23 and 56 at y = 16, so no
            // channel drops below 0.
            return Colour { 220, 255 - x * 9, 200 - y * 9 };
        }));
    const auto all = TransitionRecords::All();
    // The effects live through the whole test, one per record, so each meets all sizes and
    // whatever it keeps from one render is still there at the next.
    std::vector<boost::intrusive_ptr<ITransitionEffectVideo>> effects;
    for (const auto& named : all)
        effects.push_back(EffectOf(*named.record));
    // Every parameter set at each size in turn, and again in the opposite order.
    std::vector<std::vector<Picture>> first(inputs.size());
    // The size is the outer loop here, so records of the same kind with different parameters
    // follow each other at an unchanged size. A stored value that ignores the parameters would be
    // picked up by the next record.
    for (size_t s = 0; s < inputs.size(); ++s)
        for (const auto& effect : effects)
            first[s].push_back(RenderAt(*effect, *inputs[s].first, *inputs[s].second, 0.37));
    // Compares with the picture of the first pass without tolerance. It reads the shared vectors
    // and changes none of them, which lets both threads below call it.
    const auto rendersAgain = [&](size_t s, size_t i) {
        return MaxDifference(*first[s][i], *RenderAt(*effects[i], *inputs[s].first, *inputs[s].second, 0.37)) == 0;
    };
    // Now the size is the inner loop, so each effect changes size between two renders. The test
    // before the decrement lets an unsigned index count down: it starts at the last element, runs
    // the body for 0 and then stops.
    for (size_t i = all.size(); i-- > 0;)
        for (size_t s = inputs.size(); s-- > 0;)
            EXPECT_TRUE(rendersAgain(s, i)) << all[i].name << " at size " << s;
    // Two threads at once, each at its own sizes.
    std::vector<std::string> differing[2];
    // Thread 0 takes the sizes 0 and 2, thread 1 takes size 1. Both walk the same effect objects
    // in the same order, so one effect may be rendering in both threads at once and has to cope
    // with that. Each thread writes its own list, so no lock is needed.
    const auto renderAll = [&](int thread) {
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t s = static_cast<size_t>(thread); s < inputs.size(); s += 2)
                if (!rendersAgain(s, i))
                    differing[thread].push_back(all[i].name);
    };
    // Started before this thread begins its own share, so that the two overlap.
    std::thread other(renderAll, 1);
    renderAll(0);
    // The join has to come before the second list is read, and before the locals that the lambda
    // refers to go away.
    other.join();
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(differing[0].empty()) << differing[0].front();
    EXPECT_TRUE(differing[1].empty()) << differing[1].front();
}

// The progress function decides: times outside the span and a progress that is not a number count as its ends.
TEST(TransitionRenderers, ProgressFollowsTheFunctionWithinZeroAndOne)
{
    // The two pictures are 200 steps apart and flat, so a progress slightly off its end would show
    // as a difference in these exact comparisons.
    const Picture a = Solid(8, 4, { 0, 0, 0 });
    const Picture b = Solid(8, 4, { 200, 200, 200 });
    const auto effect = EffectOf(SettingsTransitionCrossfade());
    EXPECT_EQ(0, MaxDifference(*a, *RenderAt(*effect, *a, *b, -3.0)));
    EXPECT_EQ(0, MaxDifference(*b, *RenderAt(*effect, *a, *b, 7.0)));
    // The number given to Render() is a time and passes through this function first: time 0
    // becomes progress 1 and shows the second picture.
    effect->SetProgressFunction(TimeToProgress([](double t) { return 1.0 - t; }));
    EXPECT_EQ(0, MaxDifference(*b, *RenderAt(*effect, *a, *b, 0.0)));
    // A NaN from the function counts as 0 and not as 1, hence the first picture is expected at
    // time 0.5.
    effect->SetProgressFunction(TimeToProgress([](double) { return std::nan(""); }));
    EXPECT_EQ(0, MaxDifference(*a, *RenderAt(*effect, *a, *b, 0.5)));
}

TEST(TransitionRenderers, CrossfadeIsTheAverageAndDipToBlackIsBlackHalfWay)
{
    // At (10, 3) the first picture is { 40, 10, 3 } and the second { 250, 21, 245 }, so the
    // average below is { 145, 15, 124 }.
    const Picture a = Coded(33, 7, 40);
    const Picture b = Draw(33, 7, [](int x, int y) { return Colour { 250, 7 * y, 255 - x }; });
    const Picture average = Draw(33, 7, [&](int x, int y) {
        const Colour ca = At(*a, x, y), cb = At(*b, x, y);
        // Whole-number division drops the half: 31 / 2 gives 15 where a renderer may round to 16.
        // The tolerance of one step covers that.
        return Colour { (ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2, (ca[2] + cb[2]) / 2 };
    });
    EXPECT_LE(MaxDifference(*average, *RenderAt(*EffectOf(SettingsTransitionCrossfade()), *a, *b, 0.5)), 1);
    // Exact, because half-way neither picture may contribute anything.
    EXPECT_EQ(0,
        MaxDifference(
            *Solid(33, 7, { 0, 0, 0 }), *RenderAt(*EffectOf(SettingsTransitionFadeInFadeOut()), *a, *b, 0.5)));
    // The first picture fades out over the first half of the time, so at 0.25 it is half gone.
    // Channel 2 of the chosen pixel is 3, which halves to 1 in whole numbers, and 0 to 2 pass.
    const Picture quarter = RenderAt(*EffectOf(SettingsTransitionFadeInFadeOut()), *a, *b, 0.25);
    EXPECT_NEAR(At(*a, 10, 3)[2] / 2, At(*quarter, 10, 3)[2], 1) << "the first picture at half strength";
}

// The wipes and shapes half-way, on a black first and a white second picture: where the shape's edge is more than
// three pixels away the pixel is one picture, and the second picture's share of the frame is the shape's to 1 %.
struct SplitCase
{
    const char* name;
    std::shared_ptr<const Settings> record;
    // Coordinates are continuous, with y growing downwards: pixel 0 covers 0 to 1 and has its
    // centre at 0.5. That lets the test ask about points inside a pixel.
    std::function<bool(double x, double y, double w, double h)> second; // whether the point shows the second
};

// Works like the Make() of the records but without a name, and `fill` is required: an empty one
// would throw when called.
template <class Record> std::shared_ptr<const Settings> With(const std::function<void(Record&)>& fill)
{
    auto record = std::make_shared<Record>();
    fill(*record);
    return record;
}

// Each predicate describes the shape at progress 0.5 from the frame's size alone, independently of
// how the renderer gets there.
std::vector<SplitCase> SplitCases()
{
    using W = SettingsEffectWipe;
    // Sets the direction alone and leaves the smooth width at its default. The soft edge that
    // results has to fit into the margin of three pixels that the test leaves unchecked.
    const auto wipe = [](int direction) {
        return With<W>([direction](W& r) { r.direction = static_cast<W::Direction>(direction); });
    };
    // A smooth part of 0 makes the edge sharp. With a wide ramp much of the frame would be grey
    // and fit neither picture.
    const auto gradient = [](int direction) {
        return With<SettingsEffectDirectCrossFade>([direction](auto& r) {
            r.direction = static_cast<SettingsEffectDirectCrossFade::Direction>(direction);
            r.SetSmoothPart(0.0);
        });
    };
    // Half a turn from the top covers the right half. The second condition decides points exactly
    // on the vertical line, which do occur: at a width of 161 the centre of pixel 80 is at 80.5,
    // just w / 2.
    const auto clockwise
        = [](double x, double y, double w, double h) { return x - w / 2 > 0 || (x - w / 2 == 0 && y < h / 2); };
    // The diagonal wipes have an edge at right angles to the frame's diagonal: the centre (80, 45)
    // of 160 x 90 gives 16850 on both sides. The diagonal gradient scales x and y to 0..1 first,
    // so its edge runs from corner to corner. The corner wipe has reached a quarter of the frame,
    // not half. Blinds repeat every tenth of the height: at 90 rows each is 9 high and its upper
    // 4.5 show the second picture.
    return {
        { "wipe up", wipe(0), [](double, double y, double, double h) { return y > h / 2; } },
        { "wipe down", wipe(1), [](double, double y, double, double h) { return y < h / 2; } },
        { "wipe left", wipe(2), [](double x, double, double w, double) { return x > w / 2; } },
        { "wipe right", wipe(3), [](double x, double, double w, double) { return x < w / 2; } },
        { "wipe right-down", wipe(7),
            [](double x, double y, double w, double h) { return x * w + y * h < (w * w + h * h) / 2; } },
        { "wipe left-up", wipe(4),
            [](double x, double y, double w, double h) { return x * w + y * h > (w * w + h * h) / 2; } },
        { "wipe corner", wipe(8),
            [](double x, double y, double w, double h) { return std::max((w - x) / w, y / h) < 0.5; } },
        { "gradient left", gradient(2), [](double x, double, double w, double) { return x > w / 2; } },
        { "gradient right-up", gradient(6),
            [](double x, double y, double w, double h) { return x / w + (1 - y / h) < 1; } },
        { "barn door horizontal",
            With<SettingsEffectBarnDoor>([](auto& r) { r.direction = SettingsEffectBarnDoor::DIRECTION_HORIZONTAL; }),
            [](double x, double, double w, double) { return std::fabs(x - w / 2) < w / 4; } },
        { "barn door vertical",
            With<SettingsEffectBarnDoor>([](auto& r) { r.direction = SettingsEffectBarnDoor::DIRECTION_VERTICAL; }),
            [](double, double y, double, double h) { return std::fabs(y - h / 2) < h / 4; } },
        { "barn door corners",
            With<SettingsEffectBarnDoor>([](auto& r) { r.direction = SettingsEffectBarnDoor::DIRECTION_CORNERS; }),
            [](double x, double y, double w, double h) {
                // A diamond that touches the middle of all four sides, which is just half of the
                // frame's area.
                return std::fabs(x - w / 2) / (w / 2) + std::fabs(y - h / 2) / (h / 2) < 1;
            } },
        { "circle out", With<SettingsEffectCircle>([](auto& r) { r.direction = SettingsEffectCircle::DIRECTION_OUT; }),
            [](double x, double y, double w, double h) {
                // The circle must reach the corners at the end, so its full radius is half the
                // diagonal and the half-way radius a quarter of it. At 160 x 90 that is about
                // 45.9, or some 46 % of the frame, so the expected share can't simply be one half.
                return std::hypot(x - w / 2, y - h / 2) < std::hypot(w, h) / 4;
            } },
        { "circle in", With<SettingsEffectCircle>([](auto& r) { r.direction = SettingsEffectCircle::DIRECTION_IN; }),
            [](double x, double y, double w, double h) {
                // The same circle seen from the other side: going inwards, the second picture
                // already has everything outside it.
                return std::hypot(x - w / 2, y - h / 2) > std::hypot(w, h) / 4;
            } },
        { "radial clockwise",
            With<SettingsEffectRadial>([](auto& r) { r.direction = SettingsEffectRadial::DIRECTION_CLOCKWISE; }),
            clockwise },
        { "radial counter-clockwise",
            With<SettingsEffectRadial>([](auto& r) { r.direction = SettingsEffectRadial::DIRECTION_COUNTERCLOCKWISE; }),
            [clockwise](double x, double y, double w, double h) { return x - w / 2 < 0; } },
        { "blinds", With<SettingsTransitionBlinds>([](auto&) {}),
            [](double, double y, double, double h) { return std::fmod(y, h / 10) < h / 20; } },
    };
}

TEST(TransitionRenderers, WipesAndShapesSplitWhereTheirGeometrySaysHalfWay)
{
    // The odd size puts the halves of the frame in the middle of a pixel, where a renderer that
    // rounds w / 2 would place its edge differently.
    for (const auto& [width, height] : { std::pair(160, 90), std::pair(161, 91) }) {
        const Picture black = Solid(width, height, { 0, 0, 0 });
        const Picture white = Solid(width, height, { 255, 255, 255 });
        for (const SplitCase& row : SplitCases()) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(width) + "x" + std::to_string(height));
            const Picture out = RenderAt(*EffectOf(*row.record), *black, *white, 0.5);
            const double w = width, h = height;
            // Both are sums in pixels and become shares of the frame after the loops.
            double expected = 0, measured = 0;
            int wrong = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    const bool second = row.second(cx, cy, w, h);
                    // For an edge at x = 80.5 the points in pixel 80 are at 80.125, 80.375, 80.625
                    // and 80.875, so two of the four columns count and the pixel adds 0.5.
                    for (int sy = 0; sy < 4; ++sy) // the shape's area, from 16 points of the pixel
                        for (int sx = 0; sx < 4; ++sx)
                            expected += row.second(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, w, h) / 16.0;
                    // On black and white the channels are alike, so one of them tells how much of
                    // the second picture the pixel holds.
                    const int value = At(*out, x, y)[1];
                    measured += value / 255.0;
                    // Looks at eight points around the pixel. If one of them is on the other side,
                    // the edge is near and the pixel may be a blend, so it is left to the
                    // comparison of the shares.
                    bool clear = true; // the edge is more than three pixels away
                    for (const auto& [dx, dy] : { std::pair(-3, 0), std::pair(3, 0), std::pair(0, -3), std::pair(0, 3),
                             std::pair(-3, -3), std::pair(3, 3), std::pair(-3, 3), std::pair(3, -3) })
                        clear = clear && row.second(cx + dx, cy + dy, w, h) == second;
                    // The counter goes up for wrong pixels alone, and the first three are
                    // reported, so a shape that is wrong all over doesn't flood the log.
                    if (clear && std::abs(value - (second ? 255 : 0)) > 1 && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << value;
                }
            }
            // Catches an edge that is shifted inside the unchecked margin: at 160 x 90 one per
            // cent is 144 pixels, which is a vertical edge off by 1.6 pixels.
            EXPECT_NEAR(expected / (w * h), measured / (w * h), 0.01);
        }
    }
}

// Checks the soft ramp that the split test switches off.
TEST(TransitionRenderers, TheGradientWipeRisesOverItsSmoothPart)
{
    const Picture black = Solid(100, 10, { 0, 0, 0 });
    const Picture white = Solid(100, 10, { 255, 255, 255 });
    auto record = SettingsEffectDirectCrossFade();
    record.direction = SettingsEffectDirectCrossFade::DIRECTION_RIGHT;
    // With a smooth part of 1 the ramp is as wide as the frame, so at progress 0.5 the formula
    // below comes down to 1 - d. At x = 25 the distance d is 0.255 and the expected value about
    // 190.
    record.SetSmoothPart(1.0);
    const Picture out = RenderAt(*EffectOf(record), *black, *white, 0.5);
    for (int x : { 0, 25, 50, 75, 99 })
        EXPECT_NEAR(255 * (1.0 - (x + 0.5) / 100), At(*out, x, 5)[1], 1.5) << x; // alpha = p (1 + s) - d over s
}

// The moving kinds on position-coded pictures: each output pixel is the pixel of the picture the movement puts there.
struct MoveCase
{
    const char* name;
    std::shared_ptr<const Settings> record;
    // The source of the pixel at (x, y) half-way: 'a' or 'b' and its position, for a w x h frame.
    std::function<std::tuple<char, double, double>(int x, int y, int w, int h)> source;
};

// Each function works backwards from an output pixel to where it came from, so the test can visit
// every output pixel once and leave no gaps.
std::vector<MoveCase> MoveCases()
{
    // Both tables below are indexed by the number that is cast to the direction, so their rows
    // have to stay in the order of the enumeration values. An entry is the direction of travel in
    // x and y, with y downwards.
    std::vector<MoveCase> cases;
    // Slide: the second picture has come half the way in the named direction over the still first.
    const int slide[8][2] = { { 1, 0 }, { -1, 0 }, { 0, -1 }, { 0, 1 }, { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } };
    for (int d = 0; d < 8; ++d) {
        const int dx = slide[d][0], dy = slide[d][1];
        cases.push_back({ "slide",
            With<SettingsEffectSlide>([d](auto& r) { r.direction = static_cast<SettingsEffectSlide::Direction>(d); }),
            [dx, dy](int x, int y, int w, int h) {
                // For direction 0 at a width of 160, the pixel at x = 10 shows column 90 of the
                // second picture. At x = 80 the source would be column 160, which is outside, so
                // the moving picture ends there.
                const int sx = x + dx * w / 2,
                          sy = y + dy * h / 2; // B's top-left is at -(w/2, h/2) times the direction
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    return std::tuple('b', double(sx), double(sy));
                // Where the second picture hasn't arrived, the first is seen at its own place, as
                // it doesn't move in a slide.
                return std::tuple('a', double(x), double(y));
            } });
    }
    // Push: the first picture has moved half a frame; the second follows right behind it.
    const int push[4][2] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } };
    for (int d = 0; d < 4; ++d) {
        const int dx = push[d][0], dy = push[d][1];
        cases.push_back({ "push",
            With<SettingsTransitionPush>([d](auto& r) { r.SetDir(static_cast<SettingsTransitionPush::Direction>(d)); }),
            [dx, dy](int x, int y, int w, int h) {
                // For direction 0 the first picture has gone left: x = 10 shows its column 90. At
                // x = 100 the source would be 180, outside, and adding dx * w gives column 20 of
                // the second picture.
                const int ax = x - dx * w / 2, ay = y - dy * h / 2;
                if (ax >= 0 && ax < w && ay >= 0 && ay < h)
                    return std::tuple('a', double(ax), double(ay));
                return std::tuple('b', double(ax + dx * w), double(ay + dy * h));
            } });
    }
    // At a height of 88 the rows 0 to 21 show rows 22 to 43 of the first picture, and rows 66 to
    // 87 show its rows 44 to 65. Each half has moved out by a quarter of the frame and uncovered
    // the middle.
    cases.push_back({ "sliding door apart up and down",
        With<SettingsEffectSlidingDoor>([](auto& r) { r.direction = SettingsEffectSlidingDoor::DIRECTION_VERTICAL; }),
        [](int x, int y, int, int h) {
            if (y < h / 4)
                return std::tuple('a', double(x), double(y + h / 4));
            if (y >= 3 * h / 4)
                return std::tuple('a', double(x), double(y - h / 4));
            return std::tuple('b', double(x), double(y));
        } });
    // The same movement along x: at a width of 160 both halves have moved by 40 columns.
    cases.push_back({ "sliding door apart left and right",
        With<SettingsEffectSlidingDoor>([](auto& r) { r.direction = SettingsEffectSlidingDoor::DIRECTION_HORIZONTAL; }),
        [](int x, int y, int w, int) {
            if (x < w / 4)
                return std::tuple('a', double(x + w / 4), double(y));
            if (x >= 3 * w / 4)
                return std::tuple('a', double(x - w / 4), double(y));
            return std::tuple('b', double(x), double(y));
        } });
    // Scale: half the size about the centre; a pixel of the small picture reads between two of the large one.
    cases.push_back(
        { "scale in", With<SettingsTransitionScale>([](auto& r) { r.SetType(SettingsTransitionScale::TYPE_IN); }),
            [](int x, int y, int w, int h) {
                // The small picture fills columns 40 to 119 at a width of 160. Its first pixel
                // covers source columns 0 and 1, so the position is 0.5 between them, and the
                // comparison has to allow one step.
                if (x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4)
                    return std::tuple('b', 2.0 * (x - w / 4) + 0.5, 2.0 * (y - h / 4) + 0.5);
                return std::tuple('a', double(x), double(y));
            } });
    cases.push_back(
        { "scale out", With<SettingsTransitionScale>([](auto& r) { r.SetType(SettingsTransitionScale::TYPE_OUT); }),
            [](int x, int y, int w, int h) {
                // The roles are swapped: the first picture shrinks and the second lies still
                // behind it.
                if (x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4)
                    return std::tuple('a', 2.0 * (x - w / 4) + 0.5, 2.0 * (y - h / 4) + 0.5);
                return std::tuple('b', double(x), double(y));
            } });
    return cases;
}

TEST(TransitionRenderers, MovingKindsCarryEveryPixelWhereTheDirectionSays)
{
    // 160 and 88 divide by 4 without a remainder, so halves and quarters fall on pixel borders.
    // Both are below 256, so the position codes don't wrap.
    const int w = 160, h = 88; // quarters of whole pixels
    const Picture a = Coded(w, h, 50);
    const Picture b = Coded(w, h, 200);
    for (const MoveCase& row : MoveCases()) {
        SCOPED_TRACE(std::string(row.name) + " " + row.record->GetClassId());
        const Picture out = RenderAt(*EffectOf(*row.record), *a, *b, 0.5);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto [which, sx, sy] = row.source(x, y, w, h);
                const Colour c = At(*out, x, y);
                // The mark must match exactly, which rules out blending of the two pictures, while
                // a position may be one step off for the scaled kinds.
                const bool right
                    = c[0] == (which == 'a' ? 50 : 200) && std::fabs(c[1] - sx) <= 1 && std::fabs(c[2] - sy) <= 1;
                if (!right && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << c[0] << "/" << c[1] << "/" << c[2]
                                  << ", expected " << which << " " << sx << "," << sy;
            }
        }
    }
}

// The other kinds half-way on a black first and a white second picture: a pixel whose source the kind's meaning
// settles ('a', 'b', or 'm' for a mix of both), and the share of the second picture in the whole frame.
struct ProbeCase
{
    // These kinds have no simple formula for each pixel, so a row settles for one telling pixel
    // and a range for the whole frame.
    std::shared_ptr<const Settings> record;
    const char* name;
    int x, y;
    // Any other letter, '?' in the table, checks no pixel. It is for kinds where this test can't
    // say which piece has changed at a given place.
    char source;
    double leastShare, mostShare;
};

template <class Record> std::shared_ptr<const Settings> Plain()
{
    return std::make_shared<Record>();
}

TEST(TransitionRenderers, OtherKindsHalfWayShowWhatTheirMeaningSays)
{
    using P = SettingsTransitionOrigamiPleats;
    // Most rows rest on the defaults of their record, such as the direction of the smear or the
    // corner of the lens, so a changed default needs its row changed too. Kinds with a direction
    // get two probes at opposite ends, because the share alone would also fit the reverse
    // movement. In the zoom out row 'a' means black: the background and the first picture look
    // alike here.
    const ProbeCase cases[] = {
        { Plain<SettingsTransitionKenBurns>(), "Ken Burns dissolves half-way", 80, 45, 'm', 0.45, 0.55 },
        { Plain<SettingsTransitionBlur>(), "blur in crosses half-way", 80, 45, 'm', 0.45, 0.55 },
        { Plain<SettingsTransitionZoom>(), "zoom in crosses half-way", 80, 45, 'm', 0.45, 0.55 },
        { With<SettingsTransitionZoom>([](auto& r) { r.SetType(SettingsTransitionZoom::TYPE_OUT); }),
            "zoom out: both small in black", 2, 2, 'a', 0.0, 0.1 },
        { Plain<SettingsTransitionSmear>(), "smear down: top done", 80, 4, 'b', 0.45, 0.55 },
        { Plain<SettingsTransitionSmear>(), "smear down: bottom not yet", 80, 86, 'a', 0.45, 0.55 },
        { Plain<SettingsEffectMatrix>(), "matrix: about half the tiles", 0, 0, '?', 0.3, 0.7 },
        { Plain<SettingsEffectRipple>(), "ripple crosses half-way", 80, 45, 'm', 0.45, 0.55 },
        { Plain<SettingsEffectSnake>(), "snake: first band done", 4, 2, 'b', 0.4, 0.6 },
        { Plain<SettingsEffectSnake>(), "snake: last band not yet", 80, 88, 'a', 0.4, 0.6 },
        { Plain<SettingsTransitionLens>(), "lens from the bottom-right corner", 158, 88, 'b', 0.4, 0.55 },
        { Plain<SettingsTransitionLens>(), "lens: far corner untouched", 1, 1, 'a', 0.4, 0.55 },
        { Plain<SettingsTransitionSpiral>(), "spiral crosses half-way", 80, 45, 'm', 0.45, 0.55 },
        { Plain<SettingsTransitionDisintegrate>(), "disintegrate: about half the particles", 0, 0, '?', 0.35, 0.65 },
        { Plain<SettingsTransitionShatter>(), "shatter: the middle has flown", 80, 45, 'b', 0.3, 1.0 },
        { Plain<SettingsTransitionRippleSmooth>(), "smooth ripple crosses half-way", 80, 45, 'm', 0.45, 0.55 },
        { Plain<SettingsTransitionPinwheel>(), "pinwheel: half of every blade", 0, 0, '?', 0.4, 0.6 },
        { Plain<SettingsTransitionWaterbrush>(), "water brush: half the strokes", 0, 0, '?', 0.35, 0.65 },
        { Plain<SettingsTransitionRoll>(), "roll left: the left still flat", 2, 45, 'a', 0.3, 0.7 },
        { Plain<SettingsTransitionRoll>(), "roll left: the right uncovered", 157, 45, 'b', 0.3, 0.7 },
        { Plain<SettingsTransitionTwist>(), "twist down: top strip turned", 80, 2, 'b', 0.2, 0.45 },
        { Plain<SettingsTransitionTwist>(), "twist down: bottom strip not yet", 80, 87, 'a', 0.2, 0.45 },
        { With<P>([](P& r) { r.SetDir(P::DIRECTION_RIGHT); }), "pleats right: left uncovered", 2, 45, 'b', 0.2, 0.4 },
        { With<P>([](P& r) { r.SetDir(P::DIRECTION_RIGHT); }), "pleats right: right folded", 157, 45, 'a', 0.2, 0.4 },
        { Plain<SettingsTransitionOrigamiValley>(), "valley: middle still folded", 80, 45, 'a', 0.2, 0.45 },
        { Plain<SettingsTransitionOrigamiValley>(), "valley: edges uncovered", 1, 45, 'b', 0.2, 0.45 },
        { Plain<SettingsTransitionOrigamiFlips>(), "flaps: first turned", 20, 45, 'b', 0.4, 0.6 },
        { Plain<SettingsTransitionOrigamiFlips>(), "flaps: second not yet", 140, 45, 'a', 0.4, 0.6 },
        { Plain<SettingsTransitionPageturn>(), "page turn: the corner lifted", 158, 88, 'b', 0.2, 0.6 },
    };
    const Picture black = Solid(160, 90, { 0, 0, 0 });
    const Picture white = Solid(160, 90, { 255, 255, 255 });
    for (const ProbeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Picture out = RenderAt(*EffectOf(*row.record), *black, *white, 0.5);
        // The sum of all pixels from 0 for black to 1 for white; divided by the 14400 pixels it is
        // the share of the second picture.
        double share = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x)
                share += At(*out, x, y)[1] / 255.0;
        share /= 160 * 90;
        EXPECT_GE(share, row.leastShare);
        EXPECT_LE(share, row.mostShare);
        // 'a' and 'b' allow one step for rounding. The band for a mix is wide, 88 to 168, since a
        // kind may distort its light or weights around the middle.
        const int value = At(*out, row.x, row.y)[1];
        if (row.source == 'a') {
            EXPECT_LE(value, 1);
        } else if (row.source == 'b') {
            EXPECT_GE(value, 254);
        } else if (row.source == 'm') {
            EXPECT_NEAR(128, value, 40);
        }
    }
}

TEST(TransitionRenderers, RefuseOtherRecordsAndPicturesTheyCannotBlend)
{
    // One effect goes through all the refusals, so the render at the end shows whether any of them
    // left it changed.
    const auto effect = EffectOf(SettingsEffectWipe());
    // The crossfade is a valid transition too; an effect made for the wipe must still turn it
    // down. Both ways of handing over a record are tried.
    EXPECT_THROW(effect->Initialize(SettingsTransitionCrossfade()), std::invalid_argument);
    EXPECT_THROW(effect->SetSettings(SettingsEffectAudioCrossfade()), std::invalid_argument);
    EXPECT_THROW(effect->Initialize(Core::Property()), std::invalid_argument);
    const Picture a = Solid(16, 8, { 0, 0, 0 });
    // One dimension differs by one pixel, the height of the second picture here and the width of
    // the first below, so a check of one dimension or one argument is not enough.
    EXPECT_THROW(effect->Render(*a, *Solid(16, 9, { 0, 0, 0 }), 0.5), std::invalid_argument);
    EXPECT_THROW(effect->Render(*Solid(15, 8, { 0, 0, 0 }), *a, 0.5), std::invalid_argument);
    // The size matches, which leaves the pixel format as the one reason to refuse. It is tried on
    // both sides.
    const Picture yuv = DataVideoFF::Create(Conf::PIXEL_FORMAT_YUV420P, 16, 8, 1, 1);
    EXPECT_THROW(effect->Render(*a, *yuv, 0.5), std::invalid_argument);
    EXPECT_THROW(effect->Render(*yuv, *a, 0.5), std::invalid_argument);
    // The record refused kept the one before: still a wipe.
    EXPECT_EQ(0, MaxDifference(*a, *RenderAt(*effect, *a, *Solid(16, 8, { 9, 9, 9 }), 0.0)));
}

// Contact sheets: for every parameter set of the tests, the transition at five moments between two drawn pictures.
QImage Scene(int width, int height, bool second)
{
    // The two scenes differ in sky, shape and letter, so a person can tell at a glance which
    // picture a part of a sheet comes from. Drawing the letter uses fonts, for which Qt needs an
    // application object in the process.
    QImage image(width, height, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, second ? QColor(250, 190, 90) : QColor(60, 120, 220));
    sky.setColorAt(1, second ? QColor(170, 60, 40) : QColor(190, 230, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), sky);
    painter.setBrush(second ? QColor(40, 40, 60) : QColor(40, 140, 60));
    painter.setPen(Qt::NoPen);
    if (second)
        painter.drawEllipse(QPointF(width * 0.7, height * 0.45), width * 0.18, width * 0.18);
    else
        painter.drawPolygon(QPolygonF({
            QPointF(0, height),
            QPointF(width * 0.35, height * 0.35),
            QPointF(width * 0.7, height),
        }));
    // The lower limit matters below a width of 80, where the whole-number division gives 0.
    painter.setPen(QPen(Qt::white, std::max(1, width / 80)));
    painter.drawText(QRectF(0, 0, width, height * 0.3), Qt::AlignCenter, second ? "B" : "A");
    return image;
}

// Copies pixel by pixel through Draw(), so the frame's own row length and channel order stay out
// of this code.
Picture FromImage(const QImage& image)
{
    return Draw(image.width(), image.height(), [&image](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return Colour { qRed(c), qGreen(c), qBlue(c) };
    });
}

TEST(TransitionRenderers, ContactSheetsOfEveryKind)
{
    const int w = 160, h = 90;
    const Picture a = FromImage(Scene(w, h, false));
    const Picture b = FromImage(Scene(w, h, true));
    // Sorted by class id, with the records of a kind gathered from wherever they stand in the
    // list.
    std::map<std::string, std::vector<TransitionRecords::Named>> byKind;
    // Twelve rows keep a sheet readable, at most 1104 pixels high. Kinds with more records show
    // their first ones: for the wipe these are the default, directions 0 and 1 with five widths
    // each, and one of direction 2.
    for (auto& named : TransitionRecords::All())
        if (byKind[named.record->GetClassId()].size() < 12)
            byKind[named.record->GetClassId()].push_back(named);
    const QDir folder(ARTEFACTS_DIR);
    // Creates the parent folders as well and also succeeds when the folder is already there.
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const double moments[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    for (const auto& [classId, records] : byKind) {
        // Five frames and four gaps of 2 pixels make 808 columns; a row takes 92 lines, its gap
        // included.
        QImage sheet(w * 5 + 4 * 2, static_cast<int>(records.size()) * (h + 2), QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        for (size_t row = 0; row < records.size(); ++row) {
            const auto effect = EffectOf(*records[row].record);
            for (int column = 0; column < 5; ++column) {
                const Picture out = RenderAt(*effect, *a, *b, moments[column]);
                // This image only wraps the memory of `out`, so `out` has to live until the frame
                // is drawn. The row length is passed because the rows are padded. On a
                // little-endian machine the bytes of BGRA are what Format_RGB32 expects.
                const QImage frame(out->GetData(0), w, h, out->GetLineSize(0), QImage::Format_RGB32);
                painter.drawImage(column * (w + 2), static_cast<int>(row) * (h + 2), frame);
            }
        }
        // The painter has to let go of the sheet before it is saved.
        painter.end();
        // The class id is the file name, so a new run replaces the sheets of the last one. The
        // image itself is judged by eye; the test fails if it can't be written.
        EXPECT_TRUE(sheet.save(folder.filePath(QString::fromStdString(classId) + ".png")));
    }
}

} // namespace
