/*
 * Checks the small value types by tables of cases: Types::Pen and Types::Transform against their
 * Qt counterparts, and the member lists of Types::membershipChanges. The two pen conversions are
 * not inverses of each other: a QPen that draws nothing becomes width 0, while width 0 becomes a
 * transparent QPen of width 1.
 */
#include "Types/Membership.h"
#include "Types/Pen.h"
#include "Types/Transform.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// The expected colour is written as 0xAARRGGBB: QColor(255, 0, 0, 128) gives 0x80 for the alpha,
// then 0xFF for the red.
struct FromQPenCase
{
    const char* what;
    QPen pen;
    unsigned int color;
    int width;
};

QPen pen(QColor color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen result(color);
    result.setWidth(width);
    result.setStyle(style);
    return result;
}

TEST(Pen, FromQPenKeepsTheColourAndOnlyAVisibleWidth)
{
    // Width 0 is the one sign of a missing outline, whether the QPen hides it by its style, its
    // width or an alpha of 0. The colour is kept in all of these, while a dash pattern is lost.
    const FromQPenCase cases[] = {
        { "visible", pen(QColor(255, 0, 0, 128), 3), 0x80FF0000, 3 },
        { "no-pen style", pen(QColor(0, 255, 0), 4, Qt::NoPen), 0xFF00FF00, 0 },
        { "width 0", pen(QColor(0, 0, 255), 0), 0xFF0000FF, 0 },
        { "fully transparent", pen(QColor(10, 20, 30, 0), 5), 0x000A141E, 0 },
        { "dashed", pen(QColor(1, 2, 3), 2, Qt::DashLine), 0xFF010203, 2 },
    };
    for (const FromQPenCase& c : cases) {
        const Types::Pen result = Types::Pen::fromQPen(c.pen);
        EXPECT_EQ(result.color, c.color) << c.what;
        EXPECT_EQ(result.width, c.width) << c.what;
    }
}

TEST(Pen, ToQPenDrawsNoOutlineAsATransparentHairline)
{
    // With width 0 the alpha becomes 0 and the other channels stay; with a real width the alpha
    // becomes 255 whatever the record says, so 0x00FFFFFF gives opaque white.
    struct
    {
        unsigned int color;
        int width;
        QColor penColor;
        int penWidth;
    } const cases[] = {
        { 0xFF000000, 0, QColor(0, 0, 0, 0), 1 },
        { 0xFF123456, 0, QColor(0x12, 0x34, 0x56, 0), 1 },
        { 0x80FF0000, 3, QColor(255, 0, 0, 255), 3 }, // half-transparent red is drawn opaque
        { 0x00FFFFFF, 1, QColor(255, 255, 255, 255), 1 },
    };
    for (const auto& c : cases) {
        Types::Pen record;
        record.color = c.color;
        record.width = c.width;
        const QPen result = record.toQPen();
        EXPECT_EQ(result.color(), c.penColor) << std::hex << c.color;
        EXPECT_EQ(result.width(), c.penWidth);
        EXPECT_EQ(result.style(), Qt::SolidLine);
    }
}

TEST(Pen, DefaultIsOpaqueBlackWithoutOutline)
{
    const Types::Pen record;
    EXPECT_EQ(record.color, 0xFF000000u);
    EXPECT_EQ(record.width, 0);
}

TEST(Transform, RoundTripsAffineAndProjectiveMatrices)
{
    QTransform rotated;
    rotated.translate(40, -12).rotate(33).scale(1.5, 0.25);
    const QTransform cases[] = {
        QTransform(),
        QTransform::fromTranslate(640, 360),
        rotated,
        QTransform(1, 2, 0.001, 3, 4, -0.002, 5, 6, 1.5),
    };
    for (const QTransform& t : cases) {
        const Types::Transform record = Types::Transform::fromQTransform(t);
        // The translation sits in the third row: the last matrix has 5 and 6 there, which
        // QTransform returns as dx() and dy().
        EXPECT_EQ(record.m31, t.dx());
        EXPECT_EQ(record.m32, t.dy());
        EXPECT_EQ(record.toQTransform(), t);
        // The type depends on the elements, so the projective matrix must keep its 0.001 and
        // -0.002 to remain one.
        EXPECT_EQ(record.toQTransform().type(), t.type());
    }
    EXPECT_TRUE(Types::Transform().toQTransform().isIdentity());
}

// Members that joined or left a container, compared over sets and over maps by key, in ascending key order.
TEST(Membership, ListsOnlyTheMembersThatJoinedOrLeftInKeyOrder)
{
    using Changes = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* what;
        std::set<int> old;
        std::set<int> now;
        Changes changes;
    };
    // A pair is a key with 1 for joined or -1 for left. In "interleaved" 3 and 7 are on both sides
    // and go unlisted, 1 and 5 leave, and 2, 6 and 8 join.
    const Case cases[] = {
        { "both empty", {}, {}, {} },
        { "same members", { 1, 5, 9 }, { 1, 5, 9 }, {} },
        { "from nothing", {}, { 2, 4 }, { { 2, 1 }, { 4, 1 } } },
        { "to nothing", { 2, 4 }, {}, { { 2, -1 }, { 4, -1 } } },
        { "interleaved", { 1, 3, 5, 7 }, { 2, 3, 6, 7, 8 }, { { 1, -1 }, { 2, 1 }, { 5, -1 }, { 6, 1 }, { 8, 1 } } },
        { "all before", { 7, 8 }, { 1, 2 }, { { 1, 1 }, { 2, 1 }, { 7, -1 }, { 8, -1 } } },
        { "negative and null-like keys", { -3, 0 }, { 0, 4 }, { { -3, -1 }, { 4, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Types::membershipChanges(c.old, c.now), c.changes);
        std::map<int, char> oldMap;
        std::map<int, char> nowMap;
        for (int key : c.old)
            oldMap[key] = 'o';
        for (int key : c.now)
            nowMap[key] = 'n'; // values never count: only keys are members
        EXPECT_EQ(Types::membershipChanges(oldMap, nowMap), c.changes);
        EXPECT_TRUE(Types::membershipChanges(nowMap, nowMap).empty()) << "one content against itself";
    }
}

} // namespace
