// The renderers' row primitives against the one-pixel rules they speed up: the four-at-a-time sampler gives the bytes
// the one-by-one sampler gives at every kind of place (outside, on the edges, not a number, between pixels), and a
// row blended by weights is each pixel's blend, with either picture's pixel copied as it is at the ends; the box blur
// gives the bytes of its three passes worked out one pixel at a time.
#include "PixelLoops.h"
#include "RowSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Korrin::Proc;

namespace {

// A picture of `width` x `height` pixels in rows padded by `padding` pixels, every byte telling its place apart.
struct Picture
{
    Picture(int width, int height, int padding = 3)
        : bytes(static_cast<size_t>((width + padding) * 4 * height))
        , view { bytes.data(), (width + padding) * 4, width, height }
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    std::vector<uint8_t> bytes;
    ConstPictureView view;
};

// The rule each pixel follows: at 0 or below the first picture's pixel as it is, at 256 or above the second's, and a
// blend between them opaque.
uint32_t BlendOfOne(uint32_t a, uint32_t b, int w)
{
    if (w <= 0)
        return a;
    if (w >= 256)
        return b;
    uint8_t out[4];
    BlendPixel(reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&b), w, out);
    return LoadPixel(out);
}

std::vector<double> Places(int size, std::mt19937& random)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> places { -1e300, -inf, inf, nan, -3.5, -0.0, 0.0, 1e-12, 0.5, 0.999, 1.0, size - 1.0,
        size - 1.0 - 1e-12, size - 1.5, size - 0.5, size + 10.0, 1e300, 2147483648.0 };
    std::uniform_real_distribution<double> inside(-2.0, size + 1.0);
    for (int i = 0; i < 61; ++i)
        places.push_back(inside(random));
    return places;
}

TEST(RowSampling, FourAtATimeGivesTheBytesOfOneAtATime)
{
    std::mt19937 random(7);
    for (const auto& [width, height] : { std::pair { 2, 2 }, { 5, 3 }, { 17, 9 }, { 64, 2 }, { 3, 40 } }) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture picture(width, height);
        std::vector<double> xs = Places(width, random);
        std::vector<double> ys = Places(height, random);
        std::shuffle(ys.begin(), ys.end(), random);
        ys.resize(xs.size(), 1.25);
        // Every x against every y once, in rows of a length that leaves a tail of fewer than four.
        for (size_t shift = 0; shift < ys.size(); shift += 7) {
            std::vector<double> rowYs(xs.size());
            for (size_t i = 0; i < xs.size(); ++i)
                rowYs[i] = ys[(i + shift) % ys.size()];
            const int count = static_cast<int>(xs.size());
            std::vector<uint32_t> one(xs.size()), four(xs.size(), 0xdeadbeef);
            RowSampling::OneByOne(picture.view, xs.data(), rowYs.data(), one.data(), count);
            if (!RowSampling::FourByFour(picture.view, xs.data(), rowYs.data(), four.data(), count))
                GTEST_SKIP() << "no AVX2 on this processor";
            for (size_t i = 0; i < xs.size(); ++i)
                ASSERT_EQ(one[i], four[i]) << "at (" << xs[i] << ", " << rowYs[i] << ")";
        }
    }
}

TEST(RowSampling, TwoPicturesReadAtOnePlaceBlendAsTheirSamples)
{
    std::mt19937 random(11);
    for (const auto& [width, height] : { std::pair { 1, 1 }, { 2, 2 }, { 5, 3 }, { 64, 2 }, { 3, 40 } }) {
        // Rows of different lengths in memory, each picture read by its own, and rows of one length, whose places
        // serve both.
        for (const int padding : { 8, 3 }) {
            SCOPED_TRACE(
                std::to_string(width) + "x" + std::to_string(height) + " padded by " + std::to_string(padding));
            const Picture first(width, height);
            const Picture second(width, height, padding);
            const std::vector<double> xs = Places(width, random);
            std::vector<double> ys = Places(height, random);
            std::shuffle(ys.begin(), ys.end(), random);
            ys.resize(xs.size(), 0.75);
            const int count = static_cast<int>(xs.size());
            std::vector<uint32_t> a(xs.size()), b(xs.size());
            RowSampling::OneByOne(first.view, xs.data(), ys.data(), a.data(), count);
            RowSampling::OneByOne(second.view, xs.data(), ys.data(), b.data(), count);
            for (int weight : { 0, 1, 77, 128, 255 }) {
                SCOPED_TRACE(weight);
                std::vector<uint32_t> one(xs.size()), four(xs.size(), 0xdeadbeef), out(xs.size());
                RowSampling::BlendedOneByOne(first.view, second.view, xs.data(), ys.data(), weight, one.data(), count);
                const bool fourByFour = RowSampling::BlendedFourByFour(
                    first.view, second.view, xs.data(), ys.data(), weight, four.data(), count);
                EXPECT_EQ(fourByFour, RowSampling::HasAvx2() && width > 1 && height > 1);
                SampleRowsBlended(first.view, second.view, xs.data(), ys.data(), weight, out.data(), count);
                for (size_t i = 0; i < xs.size(); ++i) {
                    ASSERT_EQ(BlendOfOne(a[i], b[i], weight), one[i]) << "at (" << xs[i] << ", " << ys[i] << ")";
                    if (fourByFour) {
                        ASSERT_EQ(one[i], four[i]) << "at (" << xs[i] << ", " << ys[i] << ")";
                    }
                    ASSERT_EQ(one[i], out[i]);
                }
            }
        }
    }
}

TEST(RowSampling, ColumnsOfARowReadAsOnePixelAtATimeReadsThem)
{
    std::mt19937 random(5);
    for (int width : { 1, 2, 5, 17, 64 }) {
        SCOPED_TRACE(width);
        const Picture picture(width, 3);
        std::vector<SampleAxis> columns;
        for (double at : Places(width, random))
            columns.push_back(AxisAt(at, width));
        const ColumnSampler sampler(columns, width);
        ASSERT_EQ(columns.size(), sampler.Width());
        for (int y = 0; y < 3; ++y) {
            std::vector<uint32_t> expected(columns.size()), out(columns.size());
            sampler.SampleOneByOne(picture.view.Row(y), expected.data());
            sampler.Sample(picture.view.Row(y), out.data());
            for (size_t x = 0; x < columns.size(); ++x) {
                const SampleAxis& c = columns[x];
                ASSERT_EQ(LerpPixel(LoadPixel(picture.view.Row(y) + c.first * 4),
                              LoadPixel(picture.view.Row(y) + c.second * 4), static_cast<uint32_t>(c.weight)),
                    expected[x]);
                ASSERT_EQ(expected[x], out[x]) << "column " << x << " of row " << y;
            }
        }
    }
}

// Rows of places longer than the runs the four-at-a-time sampler works out at once, a few tenths of a pixel apart or
// more, as a warp gives them: some fours straddle two rows, and the last places run up to and past the right and
// bottom edges.
TEST(RowSampling, NeighbouringPlacesGiveTheBytesOfOneAtATime)
{
    for (const auto& [width, height] : { std::pair { 9, 4 }, { 40, 7 }, { 130, 3 } }) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture first(width, height);
        const Picture second(width, height, 5);
        for (const double step : { 0.0, 0.37, 1.0, 1.9, 2.2 }) {
            for (const double drift : { 0.0, 0.004, 0.31 }) {
                SCOPED_TRACE("step " + std::to_string(step) + ", drift " + std::to_string(drift));
                std::vector<double> xs, ys;
                for (double y = -0.6; y < height + 0.5; y += 0.45) {
                    for (int i = 0; i < width + 300; ++i) {
                        xs.push_back(width - 312.3 + i * step + (i % 3) * 0.01);
                        ys.push_back(y + i * drift);
                    }
                }
                const int count = static_cast<int>(xs.size());
                std::vector<uint32_t> one(xs.size()), four(xs.size(), 0xdeadbeef);
                RowSampling::OneByOne(first.view, xs.data(), ys.data(), one.data(), count);
                if (!RowSampling::FourByFour(first.view, xs.data(), ys.data(), four.data(), count))
                    GTEST_SKIP() << "no AVX2 on this processor";
                for (size_t i = 0; i < xs.size(); ++i)
                    ASSERT_EQ(one[i], four[i]) << "at (" << xs[i] << ", " << ys[i] << ")";
                RowSampling::BlendedOneByOne(first.view, second.view, xs.data(), ys.data(), 99, one.data(), count);
                ASSERT_TRUE(RowSampling::BlendedFourByFour(
                    first.view, second.view, xs.data(), ys.data(), 99, four.data(), count));
                for (size_t i = 0; i < xs.size(); ++i)
                    ASSERT_EQ(one[i], four[i]) << "blended at (" << xs[i] << ", " << ys[i] << ")";
            }
        }
    }
}

// The columns of a zoom into the picture and out of it, to the last column and past it: groups of four read from
// eight neighbouring pixels at once, with weights that round to the next pixel whole, give each column's blend.
TEST(RowSampling, ColumnsOfAZoomReadAsOnePixelAtATimeReadsThem)
{
    for (int width : { 2, 8, 9, 33 }) {
        for (const double scale : { 1.0, 1.5, 3.0, 0.7, 0.3 }) {
            SCOPED_TRACE(std::to_string(width) + " wide, zoom " + std::to_string(scale));
            const Picture picture(width, 2);
            std::vector<SampleAxis> columns;
            for (int x = 0; x < width + 9; ++x) {
                // Every fifth a hair before the next pixel: a weight of 256.
                const double at = (x + 0.5) / scale - 0.5;
                columns.push_back(AxisAt(x % 5 == 0 ? std::floor(at) + 0.999 : at, width));
            }
            const ColumnSampler sampler(columns, width);
            for (int y = 0; y < 2; ++y) {
                std::vector<uint32_t> expected(columns.size()), out(columns.size());
                sampler.SampleOneByOne(picture.view.Row(y), expected.data());
                sampler.Sample(picture.view.Row(y), out.data());
                for (size_t x = 0; x < columns.size(); ++x)
                    ASSERT_EQ(expected[x], out[x]) << "column " << x << " of row " << y;
            }
        }
    }
}

TEST(RowSampling, PicturesOfOnePixelAcrossOrDownTakeTheOneByOneWay)
{
    const double xs[] = { 0.0, 0.3, 5.0, -1.0, 0.0 };
    const double ys[] = { 0.0, 0.7, 0.2, 3.0, -2.0 };
    for (const auto& [width, height] : { std::pair { 1, 1 }, { 1, 6 }, { 6, 1 } }) {
        const Picture picture(width, height);
        uint32_t out[5];
        EXPECT_FALSE(RowSampling::FourByFour(picture.view, xs, ys, out, 5));
        uint32_t expected[5];
        RowSampling::OneByOne(picture.view, xs, ys, expected, 5);
        SampleRow(picture.view, xs, ys, out, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(expected[i], out[i]);
    }
}

TEST(RowSampling, RowsBlendedByWeightsBlendEachPixelByItsOwn)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> pixel;
    const std::vector<int16_t> special { -300, -1, 0, 0, 0, 1, 127, 128, 255, 256, 256, 257, 1000, 256, 0, 3, 0 };
    for (int count : { 0, 1, 3, 4, 5, 17, 64, 67 }) {
        std::vector<uint32_t> a(count), b(count), out(count);
        std::vector<int16_t> weights(count);
        for (int i = 0; i < count; ++i) {
            a[i] = pixel(random); // alpha too: a copied pixel keeps its own
            b[i] = pixel(random);
            weights[i] = special[i % special.size()];
        }
        BlendRowByWeights(reinterpret_cast<const uint8_t*>(a.data()), reinterpret_cast<const uint8_t*>(b.data()),
            weights.data(), reinterpret_cast<uint8_t*>(out.data()), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(BlendOfOne(a[i], b[i], weights[i]), out[i])
                << "pixel " << i << " of " << count << ", weight " << weights[i];
    }
}

// Shares of one axis: a picture blended by columns or by rows is byte for byte the picture blended pixel by pixel,
// for shares that are 0, 1 and between in runs of every length, at the ends and in the middle.
TEST(RowSampling, SharesOfOneAxisBlendAsEveryPixel)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto share = [](double at) {
        const int i = static_cast<int>(at);
        switch (i % 7) {
        case 0:
        case 1:
            return 0.0;
        case 2:
            return 0.4;
        case 3:
        case 4:
            return 1.0;
        case 5:
            return 0.999; // a weight of 256 by rounding
        default:
            return i * 0.013;
        }
    };
    for (const auto& size : { std::pair { 1, 1 }, { 3, 2 }, { 37, 11 }, { 64, 3 } }) {
        const int width = size.first;
        const int height = size.second;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<uint8_t> from(static_cast<size_t>(width * height * 4)), to(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            from[i] = static_cast<uint8_t>(byte(random));
            to[i] = static_cast<uint8_t>(byte(random));
        }
        std::vector<uint8_t> each(from.size()), along(from.size(), 0xcd);
        const auto frames = [&](std::vector<uint8_t>& out) {
            return TransitionFrames { { from.data(), width * 4, width, height },
                { to.data(), width * 4, width, height }, { out.data(), width * 4, width, height } };
        };
        BlendBy(frames(each), [&](double x, double) { return share(x); });
        BlendByColumns(frames(along), share);
        EXPECT_EQ(each, along) << "by columns";
        BlendBy(frames(each), [&](double, double y) { return share(y * 3); });
        BlendByRows(frames(along), [&](double y) { return share(y * 3); });
        EXPECT_EQ(each, along) << "by rows";
    }
}

} // namespace

namespace {

// One pass of a box of `box` pixels each way along the rows (or down the columns), edge pixels repeated, each mean
// (sum * (65536 / taps) + 32768) >> 16, alpha opaque: a picture of width x height packed pixels.
std::vector<uint8_t> BoxPassOneByOne(const std::vector<uint8_t>& in, int width, int height, int box, bool down)
{
    std::vector<uint8_t> out(in.size());
    const uint32_t scale = 65536u / static_cast<uint32_t>(2 * box + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = -box; k <= box; ++k) {
                    const int along = std::clamp((down ? y : x) + k, 0, (down ? height : width) - 1);
                    sum += in[(static_cast<size_t>(down ? along : y) * width + (down ? x : along)) * 4 + c];
                }
                out[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>((sum * scale + 32768) >> 16);
            }
            out[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
        }
    }
    return out;
}

} // namespace

// Three passes of a box along the rows and then down the columns, on sizes that leave every way of the row pass a
// remainder of rows and pixels, boxes whose sums fit in 16 bits and wider ones, and a box wider than the picture.
TEST(BoxBlur, GivesTheBytesOfItsPassesOnePixelAtATime)
{
    const std::vector<int> boxes { 1, 2, 3, 24, 127, 128, 176, 400 };
    const struct
    {
        int width, height;
        std::vector<int> boxes;
    } cases[] = { { 333, 187, { 3, 24 } }, { 45, 23, boxes }, { 7, 5, boxes }, { 1, 1, boxes }, { 2, 3, boxes },
        { 64, 2, boxes }, { 5, 9, boxes }, { 1, 6, boxes }, { 6, 1, boxes } };
    for (const auto& size : cases) {
        const int width = size.width, height = size.height;
        const Picture source(width, height);
        for (const int box : size.boxes) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", box " << box);
            const int used = std::min(box, std::max(width, height));
            std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y)
                std::memcpy(expected.data() + static_cast<size_t>(y) * width * 4, source.view.Row(y),
                    static_cast<size_t>(width) * 4);
            for (int pass = 0; pass < 3; ++pass)
                expected
                    = BoxPassOneByOne(BoxPassOneByOne(expected, width, height, used, false), width, height, used, true);

            Picture out(width, height, 5);
            const ConstPictureView blurred
                = BoxBlur(source.view, box * 1.7, PictureView { out.bytes.data(), out.view.stride, width, height });
            ASSERT_EQ(out.bytes.data(), blurred.data);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(0,
                    std::memcmp(expected.data() + static_cast<size_t>(y) * width * 4, blurred.Row(y),
                        static_cast<size_t>(width) * 4))
                    << "row " << y;
        }
    }
}

// A radius that rounds to no box leaves the picture as it is and the output untouched.
TEST(BoxBlur, TooSmallARadiusGivesThePictureItself)
{
    const Picture source(9, 4);
    Picture out(9, 4);
    const std::vector<uint8_t> before = out.bytes;
    const ConstPictureView blurred = BoxBlur(source.view, 0.8, PictureView { out.bytes.data(), out.view.stride, 9, 4 });
    EXPECT_EQ(source.view.data, blurred.data);
    EXPECT_EQ(before, out.bytes);
}
