/*
 * Checks the comparators that put timeline things in order: scene items by x, by y, or by row and
 * then x; clip timings by track, level and start; and clips by a timing that is looked up in a
 * timeline or returned by a function. The tables call a comparator directly on a pair, where false
 * means either that the second goes first or that the two tie. The clip orders are also run
 * through std::sort.
 */
#include "ItemOrders.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <boost/function/function_base.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Timeline::ClipTiming;

// Takes the track as a number so that the tables stay short; fields not set here keep the defaults
// of ClipTiming.
ClipTiming timing(int track, int level, long long start)
{
    ClipTiming t;
    t.track = static_cast<Timeline::TrackType>(track);
    t.trackLevel = level;
    t.timestamp = start;
    return t;
}

// Two positions and what each of the three orders must answer when asked whether a goes before b.
struct ItemOrderCase
{
    std::string what;
    QPointF a;
    QPointF b;
    bool x;
    bool y;
    bool yx;
};

TEST(ItemOrders, GraphicsItemsByScenePosition)
{
    const std::vector<ItemOrderCase> cases = {
        { "higher row first whatever x", { 50, 10 }, { 0, 20 }, false, true, true },
        { "same row, left first", { 0, 10 }, { 50, 10 }, true, false, true },
        { "same place, neither first", { 5, 5 }, { 5, 5 }, false, false, false },
        { "lower row, left", { 0, 30 }, { 50, 10 }, true, false, false },
    };
    QGraphicsScene scene;
    for (const ItemOrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = scene.addRect(0, 0, 10, 10);
        auto* b = scene.addRect(0, 0, 10, 10);
        a->setPos(c.a);
        b->setPos(c.b);
        EXPECT_EQ(XOrder()(a, b), c.x);
        EXPECT_EQ(YOrder()(a, b), c.y);
        EXPECT_EQ(YXOrder()(a, b), c.yx);
    }
}

TEST(ItemOrders, ItemInAGroupIsOrderedBySceneNotLocalPosition)
{
    QGraphicsScene scene;
    QGraphicsRectItem* parent = scene.addRect(0, 0, 10, 10);
    parent->setPos(1000, 0);
    auto* child = new QGraphicsRectItem(0, 0, 10, 10, parent);
    child->setPos(10, 0);
    QGraphicsRectItem* free = scene.addRect(0, 0, 10, 10);
    free->setPos(500, 0);
    // The child's local x is 10 but its scene x is 1010. Compared by local x it would come before
    // the free item at 500, so this holds only if scene positions are used.
    EXPECT_TRUE(XOrder()(free, child));
}

struct TimingCase
{
    std::string what;
    ClipTiming a;
    ClipTiming b;
    bool before;
};

TEST(ItemOrders, ClipTimingsByTrackLevelAndStart)
{
    // Track outweighs level and level outweighs start: track 1 at 90000 precedes track 3 at 0, and
    // level 0 at 5000 precedes level 1 at 0.
    const std::vector<TimingCase> cases = {
        { "video before linked audio whatever the starts", timing(1, 0, 90000), timing(3, 0, 0), true },
        { "linked audio after video", timing(3, 0, 0), timing(1, 0, 90000), false },
        { "lower level first on one track", timing(4, 0, 5000), timing(4, 1, 0), true },
        { "earlier start first on one level", timing(5, 2, 100), timing(5, 2, 200), true },
        { "equal timings: neither first", timing(1, 0, 100), timing(1, 0, 100), false },
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClipTimingOrder()(c.a, c.b), c.before);
    }
}

TEST(ItemOrders, ClipsOfATimelineByTheirTimingsThoseWithoutLast)
{
    Timeline::Object timeline;
    Timeline::Clip clips[5];
    timeline.clips[&clips[0]] = timing(3, 0, 0);
    timeline.clips[&clips[1]] = timing(1, 0, 4000);
    timeline.clips[&clips[2]] = timing(1, 0, 0);
    // clips[3] and clips[4] have no timing: the model dropped them while a handler still held them.
    std::vector<const Timeline::Clip*> order = { &clips[4], &clips[0], &clips[3], &clips[1], &clips[2] };
    std::sort(order.begin(), order.end(), ClipOrder(&timeline));
    // The input has clips[4] ahead of clips[3], and std::sort promises no order among equals, so
    // the comparator itself must rank the two clips without timing.
    const std::vector<const Timeline::Clip*> expected = { &clips[2], &clips[1], &clips[0], &clips[3], &clips[4] };
    EXPECT_EQ(order, expected);
    // std::sort needs a strict order, so a clip must not go before itself even when it has no
    // timing.
    EXPECT_FALSE(ClipOrder(&timeline)(&clips[3], &clips[3]));
}

TEST(ItemOrders, ClipOrderTUsesItsTimingFunction)
{
    std::vector<int> tracks = { 5, 1, 3 };
    // The elements can be of any type the function turns into a timing; here each number serves as
    // the track.
    ClipOrderT<int> order([](const int& track) { return timing(track, 0, 0); });
    std::sort(tracks.begin(), tracks.end(), order);
    EXPECT_EQ(tracks, (std::vector<int> { 1, 3, 5 }));

    // An order built from an empty function can be constructed; the exception comes at the first
    // comparison.
    ClipOrderT<int> empty { ClipOrderT<int>::TimingOf() };
    EXPECT_THROW(empty(1, 2), boost::bad_function_call);
}

} // namespace
