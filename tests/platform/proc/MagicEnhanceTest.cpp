// The auto-enhance effect on drawn pictures: all off is the picture itself, the contrast stretch reaches the
// percentile bounds, saturation never clips, a colour cast gets equal channel means, other formats keep their format.
#include "TransitionTestSupport.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace TransitionTestSupport;

namespace {

// Each call builds a fresh effect, so no settings carry over between calls. Process takes the
// picture pointer by reference and may swap it: `frame` starts as a second reference to `input`,
// so the caller gets the same object back if the effect left it alone, and can still compare
// against `input` if not.
Picture Enhanced(const Picture& input, int contrast, int saturation, int whiteBalance)
{
    const auto effect = Effects().CreateVideoEffect(SettingsEffectMagicEnhance::CLASS_ID, ImplNames::DEFAULT);
    EXPECT_TRUE(effect);
    SettingsEffectMagicEnhance settings;
    settings.contrastLevel = contrast;
    settings.saturationLevel = saturation;
    settings.whiteBalance = whiteBalance;
    effect->Initialize(settings);
    Picture frame = input;
    effect->Process(frame);
    return frame;
}

// Sums each channel over all pixels, then divides by the pixel count; the picture must not be
// empty.
std::array<double, 3> Means(IDataVideo& picture)
{
    std::array<double, 3> sums {};
    for (uint32_t y = 0; y < picture.GetHeight(); ++y)
        for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
            const Colour c = At(picture, x, y);
            for (int i = 0; i < 3; ++i)
                sums[i] += c[i];
        }
    for (double& sum : sums)
        sum /= picture.GetWidth() * picture.GetHeight();
    return sums;
}

// A grey ramp from 100 to 150 with a few pixels beyond at both ends (fewer than 0.5 % each).
Picture Ramp()
{
    // Integer division gives 100 at x = 0, 125 at x = 100 and 150 only at x = 199. Each outlier
    // group is 40 of 10000 pixels, 0.4 %. Counting the 50 pixels of 0.5 % from either end
    // therefore passes the outliers and stops on 100 or 150, which the contrast test relies on.
    return Draw(200, 50, [](int x, int y) {
        const int v = y == 0 && x < 40 ? 90 : y == 49 && x >= 160 ? 160 : 100 + x * 50 / 199;
        return Colour { v, v, v };
    });
}

TEST(MagicEnhance, AllOffLeavesTheFrameItself)
{
    const Picture input = Draw(31, 17, [](int x, int y) { return Colour { x * 8, y * 15, 77 }; });
    const Picture output = Enhanced(input, 0, 0, 0);
    // Compares pointers, not pixels: with nothing to do, the effect must not even make a copy.
    EXPECT_EQ(input.get(), output.get());
    EXPECT_EQ(0, MaxDifference(*input, *Enhanced(input, -3, -1, 0))) << "levels below 0 are off";
}

TEST(MagicEnhance, ContrastTwoStretchesThePercentilesToTheFullRange)
{
    const Picture input = Ramp();
    const Picture output = Enhanced(input, 2, 0, 0);
    // Row 10 keeps clear of rows 0 and 49, which hold the outliers.
    EXPECT_EQ(0, At(*output, 0, 10)[0]) << "the 0.5 % percentile, 100, becomes black";
    EXPECT_EQ(255, At(*output, 199, 10)[0]) << "the 99.5 % percentile, 150, becomes white";
    // Column 100 holds 125, and (125 - 100) * 255 / 50 = 127.5.
    EXPECT_NEAR(127.5, At(*output, 100, 10)[0], 3);
    EXPECT_EQ(0, At(*output, 0, 0)[1]) << "beyond the percentiles: clipped";
    // The input pixel is still 100, so the stretch went to another picture and not into the one
    // shared with the caller.
    EXPECT_EQ(30, At(*input, 0, 10)[0] - 70) << "the input stays";
    const Picture half = Enhanced(input, 1, 0, 0);
    // Half-way between the original 100 and the stretched 0.
    EXPECT_NEAR(50, At(*half, 0, 10)[0], 1) << "level 1: half-way between the picture and its stretch";
}

TEST(MagicEnhance, SaturationRaisesChromaWithoutClipping)
{
    const Picture input = Draw(64, 8, [](int x, int y) { return Colour { 40 + x * 3, 120, 200 - y * 20 }; });
    // Channels close to both bounds: at x = 0 they are 250, 10 and 128, leaving red only 5 to
    // rise.
    const Picture vivid = Draw(8, 8, [](int x, int) { return Colour { 250 - x, 10 + x, 128 }; });
    for (int level : { 1, 2, 5 }) {
        const Picture output = Enhanced(input, 0, level, 0);
        const Colour before = At(*input, 0, 0), after = At(*output, 0, 0);
        EXPECT_GT(std::abs(after[2] - after[0]), std::abs(before[2] - before[0])) << level;
        const Picture strong = Enhanced(vivid, 0, level, 0);
        for (int x = 0; x < 8; ++x) {
            const Colour c = At(*strong, x, 3);
            EXPECT_LE(c[0], 255);
            EXPECT_GE(c[1], 0);
            // The spread may not shrink; the 1 allows for rounding.
            EXPECT_GE(c[0] - c[1], At(*vivid, x, 3)[0] - At(*vivid, x, 3)[1] - 1)
                << "no channel stops at a bound alone";
            // The channels move apart in proportion (the hue stays): held back where red would pass its bound.
            const Colour v = At(*vivid, x, 3);
            // At x = 0 the ratio is 122 / 240, about 0.51. Clamping red alone would shift it,
            // while scaling all the channels by one factor keeps it.
            EXPECT_NEAR(double(c[0] - c[2]) / (c[0] - c[1]), double(v[0] - v[2]) / (v[0] - v[1]), 0.02) << level;
        }
    }
}

TEST(MagicEnhance, WhiteBalanceGivesABlueCastEqualChannelMeans)
{
    // The channel means start far apart, at about 83.5, 109 and 166.
    const Picture input = Draw(48, 30, [](int x, int y) { return Colour { 60 + x, 80 + y * 2, 140 + x / 2 + y }; });
    const auto means = Means(*Enhanced(input, 0, 0, 1));
    EXPECT_NEAR(means[0], means[1], 1);
    EXPECT_NEAR(means[1], means[2], 1);
}

TEST(MagicEnhance, OtherPixelFormatsAreEnhancedAndKeepTheirFormat)
{
    const Picture bgra = Ramp();
    const auto convert = Effects().CreateEffect(IColorSpaceConverter::CLASS_ID, ImplNames::DEFAULT);
    convert->Initialize(IColorSpaceConverter::MakeSettings({ Conf::PIXEL_FORMAT_YUV420P }));
    boost::intrusive_ptr<IDataVideo> yuv = bgra;
    // The converter replaces the picture `yuv` points to, hence a pointer of its own beside
    // `bgra`.
    dynamic_cast<IColorSpaceConverter&>(*convert).Process(yuv);
    ASSERT_EQ(Conf::PIXEL_FORMAT_YUV420P, yuv->GetPixelFormat());
    const Picture output = Enhanced(yuv, 2, 0, 0);
    EXPECT_EQ(Conf::PIXEL_FORMAT_YUV420P, output->GetPixelFormat());
    EXPECT_EQ(200u, output->GetWidth());
    // Plane 0 is luma, and rows are found through the line size, which can exceed the width.
    EXPECT_LT(output->GetData(0)[10 * output->GetLineSize(0)], yuv->GetData(0)[10 * yuv->GetLineSize(0)] - 20)
        << "the dark end of the ramp darker";

    const auto effect = Effects().CreateVideoEffect(SettingsEffectMagicEnhance::CLASS_ID, ImplNames::DEFAULT);
    // Settings of another effect are refused, and the same object must still accept its own
    // afterwards.
    EXPECT_THROW(effect->Initialize(SettingsEffectTranspose()), std::invalid_argument);
    boost::intrusive_ptr<IDataVideo> none;
    SettingsEffectMagicEnhance on;
    // One correction is on, so the null picture does not meet the all-off case.
    on.whiteBalance = 1;
    effect->Initialize(on);
    EXPECT_THROW(effect->Process(none), std::invalid_argument);
    // The id names a video effect only; asking for an audio one gives null and does not throw.
    EXPECT_FALSE(Effects().CreateAudioEffect(SettingsEffectMagicEnhance::CLASS_ID, ImplNames::DEFAULT));
}

} // namespace
