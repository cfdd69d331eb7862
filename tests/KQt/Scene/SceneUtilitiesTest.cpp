/*
 * Checks two pieces of geometry: the transform that fits one size into another, and the extraction
 * of the scale from a transform that may also rotate, move or mirror. Tables of cases compare the
 * results with values worked out by hand.
 */
#include "KQt/Scene/SceneUtilities.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QRectF>

namespace {

struct RescaleCase
{
    const char* name;
    QSizeF from;
    QSizeF to;
    QRectF expected; // where the from frame lands
};

class RescaleTransformTest : public ::testing::TestWithParam<RescaleCase>
{
};

// Maps the whole source frame through the transform, which shows the scale and the centring offset
// in one rectangle.
TEST_P(RescaleTransformTest, FitsAndCentres)
{
    const RescaleCase& c = GetParam();
    const QRectF mapped = RescaleTransform(c.from, c.to).mapRect(QRectF(QPointF(0, 0), c.from));
    EXPECT_NEAR(mapped.x(), c.expected.x(), 1e-9);
    EXPECT_NEAR(mapped.y(), c.expected.y(), 1e-9);
    EXPECT_NEAR(mapped.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(mapped.height(), c.expected.height(), 1e-9);
}

// The smaller of the two ratios is the scale and the rest is split evenly. For 1280 x 720 into 800
// x 600 the ratios are 0.625 and 0.833, so the frame becomes 800 x 450 and starts at y = (600 -
// 450) / 2 = 75.
INSTANTIATE_TEST_SUITE_P(Sizes, RescaleTransformTest,
    ::testing::Values(RescaleCase { "wider_is_letterboxed", { 100, 50 }, { 200, 200 }, { 0, 50, 200, 100 } },
        RescaleCase { "taller_is_pillarboxed", { 50, 100 }, { 200, 200 }, { 50, 0, 100, 200 } },
        RescaleCase { "same_aspect_shrunk", { 640, 480 }, { 320, 240 }, { 0, 0, 320, 240 } },
        RescaleCase { "same_size", { 10, 10 }, { 10, 10 }, { 0, 0, 10, 10 } },
        RescaleCase { "same_aspect_halved", { 1280, 720 }, { 640, 360 }, { 0, 0, 640, 360 } },
        RescaleCase { "wide_into_four_by_three", { 1280, 720 }, { 800, 600 }, { 0, 75, 800, 450 } },
        RescaleCase { "zero_side_does_not_limit_the_scale", { 100, 0 }, { 200, 100 }, { 0, 50, 200, 0 } }),
    TestSupport::CaseName()); // a zero side does not limit the scale

TEST(RescaleTransform, NullOrEqualSizesGiveIdentity)
{
    EXPECT_TRUE(RescaleTransform(QSizeF(0, 0), QSizeF(100, 100)).isIdentity());
    EXPECT_TRUE(RescaleTransform(QSizeF(100, 100), QSizeF(0, 0)).isIdentity());
    EXPECT_TRUE(RescaleTransform(QSizeF(1920, 1080), QSizeF(1920, 1080)).isIdentity());
}

TEST(ExtractScale, RemovesRotation)
{
    QTransform t; // an item rotated by 30 degrees, seen through a view zoomed 2x
    // QTransform applies the operation added last to a point first, so the item is turned before
    // it is zoomed.
    t.scale(2, 2);
    t.rotate(30);
    const QSizeF scale = ExtractScale(t, QPointF(5, 5));
    EXPECT_NEAR(scale.width(), 2.0, 1e-9);
    EXPECT_NEAR(scale.height(), 2.0, 1e-9);
}

TEST(ExtractScale, TableOfTransforms)
{
    struct Case
    {
        QTransform transform;
        QSizeF expected;
    };
    // The result is a size: a mirroring factor of -2 comes out as 2, and translations have no
    // influence.
    const Case cases[] = {
        { QTransform().scale(2, 2).rotate(120), { 2, 2 } }, // beyond 90 degrees a half turn is left, size unchanged
        { QTransform::fromScale(2, 3), { 2, 3 } },
        { QTransform(), { 1, 1 } },
        { QTransform::fromScale(-2, 1), { 2, 1 } },
        { QTransform().translate(40, -7).scale(0.5, 0.5).rotate(-45), { 0.5, 0.5 } },
    };
    for (const Case& c : cases) {
        // The scale must not depend on the point at which it is measured, so each transform is
        // tried at two origins.
        for (const QPointF& origin : { QPointF(0, 0), QPointF(100, -20) }) {
            const QSizeF scale = ExtractScale(c.transform, origin);
            EXPECT_NEAR(scale.width(), c.expected.width(), 1e-9);
            EXPECT_NEAR(scale.height(), c.expected.height(), 1e-9);
        }
    }
}

TEST(ExtractScale, PlainScaleIsReturnedAsIs)
{
    const QSizeF scale = ExtractScale(QTransform::fromScale(0.5, 4), QPointF(10, 10));
    EXPECT_NEAR(scale.width(), 0.5, 1e-9);
    EXPECT_NEAR(scale.height(), 4.0, 1e-9);
}

} // namespace
