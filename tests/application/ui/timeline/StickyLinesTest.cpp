#include "LineLinksSynchronizer.h"
#include "StickyFreeLine.h"
#include "StickyLockedLine.h"
#include "StickyMagneticLine.h"
#include "StickyMultiLine.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Rect items in a scene, as the lanes hold clip items: the bounding rect starts at the item's origin.
struct Items
{
    QGraphicsRectItem* add(double x, double width, double height = 20, double y = 0)
    {
        QGraphicsRectItem* item = scene.addRect(0, 0, width, height, Qt::NoPen);
        item->setPos(x, y);
        return item;
    }
    QGraphicsScene scene;
};

// A free line that counts its layouts.
class CountingLine : public StickyFreeLine
{
public:
    CountingLine()
        : StickyFreeLine(nullptr)
    { }
    int layouts = 0;

protected:
    void updateLayoutInner(QGraphicsItem* item) override
    {
        ++layouts;
        StickyFreeLine::updateLayoutInner(item);
    }
};

struct Landing
{
    double pointerX;
    double x;
    int index;
};

TEST(StickyMagneticLine, ReleasesLandOnThePackingSlotsLeftOfThePointer)
{
    Items items;
    StickyMagneticLine line(nullptr);
    line.setOrigin(QPointF(10, 40));
    QGraphicsRectItem* first = items.add(0, 100);
    QGraphicsRectItem* second = items.add(0, 50);
    line.insertItem(line.findStickyPoint(QPointF(0, 0), first), first);
    line.insertItem(line.findStickyPoint(QPointF(1000, 0), second), second);
    line.updateLayout();
    EXPECT_EQ(first->pos(), QPointF(10, 40));
    EXPECT_EQ(second->pos(), QPointF(110, 40));

    // Boundaries 10, 110, 160.
    for (const Landing& c :
        std::vector<Landing> { { 109, 10, 0 }, { 110, 110, 1 }, { 5000, 160, 2 }, { -40, 10, 0 } }) {
        SCOPED_TRACE(c.pointerX);
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(c.pointerX, 999), nullptr);
        EXPECT_EQ(point.line, &line);
        EXPECT_EQ(point.point, QPointF(c.x, 40));
        EXPECT_EQ(point.index, c.index);
        EXPECT_EQ(point.level, 0);
    }
    // Asked for the first item itself the boundaries are 10 and 60.
    for (const Landing& c : std::vector<Landing> { { 59, 10, 0 }, { 60, 60, 1 }, { 500, 60, 1 } }) {
        SCOPED_TRACE(c.pointerX);
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(c.pointerX, 0), first);
        EXPECT_EQ(point.point.x(), c.x);
        EXPECT_EQ(point.index, c.index);
    }

    // Moving reorders only; the layout packs again.
    line.moveItem(line.findStickyPoint(QPointF(60, 0), first), first);
    EXPECT_EQ(first->pos(), QPointF(10, 40));
    line.updateLayout();
    EXPECT_EQ(second->pos(), QPointF(10, 40));
    EXPECT_EQ(first->pos(), QPointF(60, 40));
    EXPECT_EQ(line.itemPoint(first).index, 1);
    EXPECT_EQ(line.itemPoint(first).point, QPointF(60, 40));
}

// A magnetic line that counts how often it measures an item.
class MeasuringLine : public StickyMagneticLine
{
public:
    MeasuringLine()
        : StickyMagneticLine(nullptr)
    { }
    double itemDuration(QGraphicsItem* item) const override
    {
        ++measures;
        return StickyMagneticLine::itemDuration(item);
    }
    int passes() const { return edgePasses; }
    mutable int measures = 0;
};

// Where a release lands on a line of items of these widths in this order, the item released left out, as the line
// defines it: the greatest slot edge not right of the pointer, or the first.
std::pair<double, int> expectedLanding(
    const StickyLine& line, const QGraphicsItem* released, double pointer, double origin)
{
    std::vector<double> edges { origin };
    for (auto item = line.begin(); item != line.end(); ++item) {
        if (*item != released)
            edges.push_back(edges.back() + (*item)->boundingRect().width());
    }
    int index = 0;
    while (index + 1 < int(edges.size()) && edges[std::size_t(index + 1)] <= pointer)
        ++index;
    return { edges[std::size_t(index)], index };
}

// A reload places every item of a long lane, each search leaving out another item: each item is measured once for
// all of them, not once per search, which made the reload of a large timeline quadratic. An item that says it
// changed is measured anew, and a layout measures every item anew.
TEST(StickyMagneticLine, SearchesMeasureEachItemOnce)
{
    Items items;
    MeasuringLine line;
    line.setOrigin(QPointF(5, 0));
    const int count = 300;
    std::vector<QGraphicsRectItem*> placed;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        placed.push_back(items.add(0, 10 + i % 7));
        total += 10 + i % 7;
        line.insertItem(line.findStickyPoint(QPointF(1e9, 0), placed.back()), placed.back());
    }
    EXPECT_EQ(line.measures, count - 1); // the search for each item measured the one placed before it
    line.updateLayout();
    line.measures = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        QGraphicsRectItem* item = placed[std::size_t(i)];
        const double pointer = double((i * 7919) % int(total));
        const auto [x, index] = expectedLanding(line, item, pointer, 5);
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(pointer, 0), item);
        ASSERT_EQ(point.point.x(), x);
        ASSERT_EQ(point.index, index);
        line.moveItem(point, item);
    }
    EXPECT_EQ(line.measures, 0);

    // A width the line is told of counts at once, and only that item is measured again.
    QGraphicsRectItem* widened = placed[17];
    widened->setRect(0, 0, 500, 20);
    line.itemResized(widened);
    const auto [x, index] = expectedLanding(line, nullptr, total + 400, 5);
    EXPECT_EQ(line.findStickyPoint(QPointF(total + 400, 0), nullptr).point.x(), x);
    EXPECT_EQ(line.findStickyPoint(QPointF(total + 400, 0), nullptr).index, index);
    EXPECT_EQ(line.measures, 1);

    // One it is not told of counts from the next layout on.
    auto* narrowed = static_cast<QGraphicsRectItem*>(*line.begin());
    narrowed->setRect(0, 0, 1, 20);
    line.updateLayout();
    EXPECT_EQ((*(line.begin() + 1))->x(), 6);
    const auto [after, at] = expectedLanding(line, nullptr, 6, 5);
    EXPECT_EQ(line.findStickyPoint(QPointF(6, 0), nullptr).point.x(), after);
    EXPECT_EQ(line.findStickyPoint(QPointF(6, 0), nullptr).index, at);
}

// A reload of the timeline searches for each new clip at its time and appends it, sets its timing (which tells the
// line twice that it may have changed), then searches for each clip again leaving it out and moves it where it
// stands: the line works its slot edges out over all its items once for each of the two runs, not once per search
// (which made the reload of a large timeline quadratic), and each search lands where the line's rule says. A room
// that changed, an origin that moved, or rooms that are not whole numbers make the line work its edges out anew.
TEST(StickyMagneticLine, AReloadWorksTheEdgesOutOnce)
{
    Items items;
    MeasuringLine line;
    line.setOrigin(QPointF(5, 0));
    const int count = 300;
    std::vector<QGraphicsRectItem*> placed;
    double end = 5;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        placed.push_back(items.add(0, 10 + i % 7));
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(end, 0), placed.back());
        ASSERT_EQ(point.index, i);
        ASSERT_EQ(point.point.x(), end);
        line.insertItem(point, placed.back());
        line.itemResized(placed.back());
        line.itemResized(placed.back());
        end += 10 + i % 7;
    }
    EXPECT_EQ(line.passes(), 1);
    EXPECT_EQ(line.measures, count - 1); // each when the edges took it in
    line.updateLayout();
    line.measures = 0;
    const int before = line.passes();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        QGraphicsRectItem* item = placed[std::size_t(i)];
        line.itemResized(item);
        line.itemResized(item);
        const double pointer = item->x() + (i % 3);
        const auto [x, index] = expectedLanding(line, item, pointer, 5);
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(pointer, 0), item);
        ASSERT_EQ(point.point.x(), x);
        ASSERT_EQ(point.index, index);
        ASSERT_EQ(index, i);
        line.moveItem(point, item);
    }
    EXPECT_EQ(line.passes() - before, 1);
    EXPECT_EQ(line.measures, count); // each told item once

    // A changed room counts at the next search, and the edges are worked out again.
    placed[40]->setRect(0, 0, 333, 20);
    line.itemResized(placed[40]);
    for (const double pointer : { 0.0, 700.0, 900.0, 1e6 }) {
        for (QGraphicsRectItem* left : { static_cast<QGraphicsRectItem*>(nullptr), placed[10], placed[40] }) {
            SCOPED_TRACE(pointer);
            const auto [x, index] = expectedLanding(line, left, pointer, 5);
            EXPECT_EQ(line.findStickyPoint(QPointF(pointer, 0), left).point.x(), x);
            EXPECT_EQ(line.findStickyPoint(QPointF(pointer, 0), left).index, index);
        }
    }
    EXPECT_EQ(line.passes() - before, 2);
    line.setOrigin(QPointF(7, 0));
    line.findStickyPoint(QPointF(100, 0), nullptr);
    EXPECT_EQ(line.passes() - before, 3);

    // Rooms that are not whole numbers are searched as the line's rule says, by a pass per search.
    placed[3]->setRect(0, 0, 10.25, 20);
    line.updateLayout();
    for (const double pointer : { 20.0, 40.3, 7000.0 }) {
        SCOPED_TRACE(pointer);
        const auto [x, index] = expectedLanding(line, placed[5], pointer, 7);
        EXPECT_EQ(line.findStickyPoint(QPointF(pointer, 0), placed[5]).point.x(), x);
        EXPECT_EQ(line.findStickyPoint(QPointF(pointer, 0), placed[5]).index, index);
    }
}

TEST(StickyMagneticLine, EmptyLinesZeroWidthsAndIndicesOutside)
{
    Items items;
    StickyMagneticLine line(nullptr);
    line.setOrigin(QPointF(10, 5));
    for (double x : { -100.0, 0.0, 10.0, 5000.0 }) {
        const StickyLine::StickyPoint point = line.findStickyPoint(QPointF(x, 77), nullptr);
        EXPECT_EQ(point.point, QPointF(10, 5));
        EXPECT_EQ(point.index, 0);
    }
    EXPECT_EQ(line.itemAt(StickyLine::StickyPoint()), nullptr);
    EXPECT_EQ(line.height(), 0);

    // Two items of zero width give equal boundaries, which count once.
    QGraphicsRectItem* a = items.add(0, 0);
    QGraphicsRectItem* b = items.add(0, 0);
    QGraphicsRectItem* c = items.add(0, 50);
    for (QGraphicsRectItem* item : { a, b, c })
        line.insertItem(StickyLine::StickyPoint(), item); // index -1 appends
    EXPECT_EQ(line.findStickyPoint(QPointF(30, 0), nullptr).index, 0);
    const StickyLine::StickyPoint end = line.findStickyPoint(QPointF(70, 0), nullptr);
    EXPECT_EQ(end.index, 1);
    EXPECT_EQ(end.point.x(), 60);

    StickyLine::StickyPoint outside;
    outside.index = -3;
    EXPECT_EQ(line.itemAt(outside), a);
    outside.index = 99;
    EXPECT_EQ(line.itemAt(outside), c);
    outside.index = 1;
    EXPECT_EQ(line.itemAt(outside), b);

    // An index inside the line inserts there; one beyond appends.
    QGraphicsRectItem* d = items.add(0, 5);
    outside.index = 1;
    line.insertItem(outside, d);
    EXPECT_EQ(line.itemPoint(d).index, 1);
    line.removeItem(d);
    EXPECT_FALSE(line.contains(d));
    EXPECT_EQ(line.itemPoint(d).index, -1);
}

// Items taken out together leave every line as taking them out one by one does: the same items in the same order,
// laid out at the same places, on the same levels of a multi-level line; items the line never held are passed over.
TEST(StickyLine, ItemsTakenOutTogetherLeaveWhatTakingThemOutOneByOneLeaves)
{
    struct Twin
    {
        Items items;
        std::unique_ptr<StickyLine> line;
        std::vector<QGraphicsRectItem*> put;
    };
    // Overlapping spans, so that a multi-level line stacks them: (x, width, level).
    const std::vector<std::array<double, 3>> spans { { 0, 100, 0 }, { 50, 100, 0 }, { 120, 60, 0 }, { 300, 40, 1 },
        { 310, 40, 0 }, { 320, 40, 0 }, { 500, 10, 2 }, { 505, 30, 0 } };
    const std::vector<std::size_t> gone { 1, 4, 5, 7 };
    const auto make = [&](int kind) {
        auto twin = std::make_unique<Twin>();
        if (kind == 0)
            twin->line = std::make_unique<StickyMagneticLine>(nullptr);
        else if (kind == 1)
            twin->line = std::make_unique<StickyFreeLine>(nullptr);
        else
            twin->line = std::make_unique<StickyMultiLine>(nullptr);
        twin->line->setOrigin(QPointF(0, 100));
        for (const auto& [x, width, level] : spans) {
            QGraphicsRectItem* item = twin->items.add(x, width);
            StickyLine::StickyPoint point = twin->line->findStickyPoint(QPointF(x, 0), item);
            point.level = int(level);
            twin->line->insertItem(point, item);
            twin->put.push_back(item);
        }
        twin->line->updateLayout();
        return twin;
    };
    const auto shape = [](const Twin& twin) {
        std::ostringstream text;
        for (auto item = twin.line->begin(); item != twin.line->end(); ++item) {
            const auto at = std::find(twin.put.begin(), twin.put.end(), *item) - twin.put.begin();
            text << at << "@" << (*item)->x() << "," << (*item)->y() << "/" << twin.line->itemLevel(*item) << " ";
        }
        return text.str();
    };
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<Twin> together = make(kind);
        const std::unique_ptr<Twin> oneByOne = make(kind);
        QSet<QGraphicsItem*> leaving;
        for (std::size_t index : gone) {
            leaving.insert(together->put[index]);
            oneByOne->line->removeItem(oneByOne->put[index]);
        }
        QGraphicsRectItem* stranger = together->items.add(0, 10);
        leaving.insert(stranger);
        together->line->removeItems(leaving);
        for (std::size_t index : gone)
            EXPECT_FALSE(together->line->contains(together->put[index]));
        EXPECT_EQ(std::distance(together->line->begin(), together->line->end()), 4);
        EXPECT_EQ(shape(*together), shape(*oneByOne));
        together->line->updateLayout();
        oneByOne->line->updateLayout();
        EXPECT_EQ(shape(*together), shape(*oneByOne));
    }
}

TEST(StickyFreeLine, ItemsKeepTheirXRightOfTheOrigin)
{
    Items items;
    StickyFreeLine line(nullptr);
    line.setOrigin(QPointF(0, 30));
    QGraphicsRectItem* left = items.add(-20, 10, 20, 7);
    QGraphicsRectItem* right = items.add(300, 10, 20, 9);
    line.insertItem(line.findStickyPoint(QPointF(300, 0), right), right);
    StickyLine::StickyPoint first = line.findStickyPoint(QPointF(-20, 0), left);
    EXPECT_EQ(first.index, 0);
    first.point = left->pos(); // keep its own place until the layout
    line.insertItem(first, left);
    line.updateLayout();
    EXPECT_EQ(left->pos(), QPointF(0, 30));
    EXPECT_EQ(right->pos(), QPointF(300, 30));

    QGraphicsRectItem* middle = items.add(100, 10);
    line.insertItem(line.findStickyPoint(QPointF(100, 0), middle), middle);
    const StickyLine::StickyPoint at = line.findStickyPoint(QPointF(250, 99), nullptr);
    EXPECT_EQ(at.index, 2);
    EXPECT_EQ(at.point, QPointF(250, 30));
    EXPECT_EQ(line.findStickyPoint(QPointF(400, 0), nullptr).index, 3);

    StickyLine::StickyPoint outside;
    outside.index = 3;
    EXPECT_EQ(line.itemAt(outside), nullptr);
    outside.index = -1;
    EXPECT_EQ(line.itemAt(outside), nullptr);
    outside.index = 1;
    EXPECT_EQ(line.itemAt(outside), middle);

    // Moving keeps the list sorted by x.
    StickyLine::StickyPoint far = line.findStickyPoint(QPointF(500, 0), middle);
    line.moveItem(far, middle);
    EXPECT_EQ(middle->pos(), QPointF(500, 30));
    EXPECT_EQ(line.itemPoint(middle).index, 2);
}

// A run leaves the order and the layout to its end, which puts every item where a sort and a layout after each move
// would, and lays out once; runs nest, the outermost end lays out, and a run without moves lays out nothing. A
// multi-level line, whose levels follow the order of the moves, holds no run.
TEST(StickyFreeLine, ARunSortsAndLaysOutOnceAtItsEnd)
{
    Items items;
    CountingLine line;
    CountingLine each;
    for (CountingLine* l : { &line, &each })
        l->setOrigin(QPointF(10, 30));
    // Overlapping items, equal x, one left of the origin, moved in an order unlike theirs.
    const std::vector<std::pair<double, double>> moves { { 400, 100 }, { 50, 300 }, { 50, 20 }, { -30, 60 },
        { 200, 250 }, { 50, 10 }, { 410, 5 }, { 0, 90 } };
    std::vector<QGraphicsRectItem*> held;
    std::vector<QGraphicsRectItem*> alone;
    for (const auto& [x, width] : moves) {
        held.push_back(items.add(900, width));
        alone.push_back(items.add(900, width));
        line.insertItem(line.findStickyPoint(QPointF(900, 0), held.back()), held.back());
        each.insertItem(each.findStickyPoint(QPointF(900, 0), alone.back()), alone.back());
    }
    line.updateLayout();
    each.updateLayout();
    line.layouts = 0;
    each.layouts = 0;

    ASSERT_TRUE(line.beginRun());
    ASSERT_TRUE(line.beginRun());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const QPointF to(moves[i].first, 77);
        line.moveItem(line.findStickyPoint(to, held[i]), held[i]);
        each.moveItem(each.findStickyPoint(to, alone[i]), alone[i]);
        each.updateLayout();
    }
    QGraphicsRectItem* added = items.add(900, 40);
    QGraphicsRectItem* addedAlone = items.add(900, 40);
    line.insertItem(line.findStickyPoint(QPointF(120, 0), added), added);
    each.insertItem(each.findStickyPoint(QPointF(120, 0), addedAlone), addedAlone);
    each.updateLayout();
    line.endRun();
    EXPECT_EQ(line.layouts, 0); // the inner end
    line.endRun();
    EXPECT_EQ(line.layouts, 1);
    EXPECT_EQ(each.layouts, int(moves.size()) + 1);

    // Each item stands where it would; the line is in order of x (equals may come in another order).
    held.push_back(added);
    alone.push_back(addedAlone);
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i]->pos(), alone[i]->pos()) << i;
    EXPECT_EQ(held[3]->pos(), QPointF(10, 30));
    double previous = -1e9;
    for (auto item = line.begin(); item != line.end(); ++item) {
        EXPECT_GE((*item)->x(), previous);
        previous = (*item)->x();
    }
    EXPECT_EQ(line.findStickyPoint(QPointF(60, 0), nullptr).index, 5); // searches scan the sorted line again

    line.beginRun();
    line.endRun();
    EXPECT_EQ(line.layouts, 1);

    StickyMultiLine levels(nullptr);
    EXPECT_FALSE(levels.beginRun());
}

// The slave line of a synchronizer that counts its layouts; one that holds no run lays out after each master, as
// every line did before runs.
template <class Line> class SlaveLine : public Line
{
public:
    explicit SlaveLine(bool holds)
        : Line(nullptr)
        , holds(holds)
    { }
    bool beginRun() override { return holds && Line::beginRun(); }
    int layouts = 0;

protected:
    void updateLayoutInner(QGraphicsItem* item) override
    {
        ++layouts;
        Line::updateLayoutInner(item);
    }

private:
    bool holds;
};

// Masters packed on a magnetic line and their slaves on a free line and a multi-level line, as a timeline's video
// clips with their own audio and their linked audio or titles.
struct LinkedLines
{
    explicit LinkedLines(bool holds)
        : links(nullptr)
        , own(holds)
        , linked(holds)
    {
        masters.setOrigin(QPointF(20, 0));
        own.setOrigin(QPointF(20, 100));
        linked.setOrigin(QPointF(20, 200));
        links.setMasterStickyLine(&masters);
        links.addStickyLine(&own, false);
        links.addStickyLine(&linked, false);
    }
    Items items;
    LineLinksSynchronizer links;
    StickyMagneticLine masters { nullptr };
    SlaveLine<StickyLockedLine> own;
    SlaveLine<StickyMultiLine> linked;
};

// A load links every slave at once: the free line places the slaves of all masters and is laid out once, where it
// was laid out after each master (quadratic over a large timeline); the slaves stand, show and level exactly as they
// did, on a timeline whose slaves overlap each other, lie left of the line's start or beyond their masters.
TEST(LineLinksSynchronizer, ALoadLaysTheFreeLineOutOnceAndPlacesAsBefore)
{
    const int count = 120;
    std::string placed[2];
    int layouts[2] = { 0, 0 };
    for (const bool holds : { false, true }) {
        LinkedLines lines(holds);
        std::vector<QGraphicsRectItem*> masters;
        for (int i = 0; i < count; ++i) {
            masters.push_back(lines.items.add(0, 100 + (i * 37) % 200));
            lines.masters.insertItem(lines.masters.findStickyPoint(QPointF(1e9, 0), masters.back()), masters.back());
        }
        lines.masters.updateLayout();
        LineLinksSynchronizer::WantedLinks wanted;
        std::vector<QGraphicsRectItem*> slaves;
        for (int i = 0; i < count; ++i) {
            const double width = masters[std::size_t(i)]->boundingRect().width();
            // Own audio as wide as its master or wider, so that it overlaps the next one's; some start before their
            // master (the first before the line's start), some after its end.
            const double offset = i % 11 == 0 ? -40.0 : i % 13 == 0 ? width + 5 : double((i * 7) % 30);
            slaves.push_back(lines.items.add(900, width + (i % 3) * 60));
            lines.own.insertItem(lines.own.findStickyPoint(QPointF(0, 0), slaves.back()), slaves.back());
            wanted.append({ slaves.back(), { masters[std::size_t(i)], QPointF(offset, 0) } });
            // Two linked clips under every third master, overlapping each other and the next master's.
            if (i % 3 == 0) {
                for (int k = 0; k < 2; ++k) {
                    slaves.push_back(lines.items.add(900, 500 + k * 150));
                    StickyLine::StickyPoint point = lines.linked.findStickyPoint(QPointF(0, 0), slaves.back());
                    point.level = k;
                    lines.linked.insertItem(point, slaves.back());
                    wanted.append({ slaves.back(), { masters[std::size_t(i)], QPointF(10.0 + 30 * k, 0) } });
                }
            }
        }
        lines.own.updateLayout();
        lines.linked.updateLayout();
        lines.own.layouts = 0;
        lines.links.putLinksAside({});
        lines.links.setLinks(wanted);
        layouts[holds] = lines.own.layouts;
        std::ostringstream text;
        for (QGraphicsRectItem* slave : slaves) {
            text << slave->pos().x() << ',' << slave->pos().y() << (slave->isVisible() ? " shown" : " hidden")
                 << " level " << lines.linked.itemLevel(slave) << '\n';
        }
        placed[holds] = text.str();
        EXPECT_EQ(slaves.front()->pos(), QPointF(20, 100)); // left of the line's start
        EXPECT_FALSE(slaves.front()->isVisible());
    }
    EXPECT_EQ(layouts[false], count);
    EXPECT_EQ(layouts[true], 1);
    EXPECT_EQ(placed[true], placed[false]);
    EXPECT_NE(placed[true].find("hidden"), std::string::npos) << "no slave lay beyond its master";
    EXPECT_NE(placed[true].find("level 2"), std::string::npos) << "the linked slaves did not overlap";
}

TEST(StickyLine, HeightAndItsNotifications)
{
    Items items;
    CountingLine line;
    QSignalSpy heights(&line, &StickyLine::heightChanged);
    EXPECT_EQ(line.height(), 0);

    QGraphicsRectItem* low = items.add(0, 10, 20);
    QGraphicsRectItem* tall = items.add(50, 10, 35);
    line.insertItem(line.findStickyPoint(QPointF(0, 0), low), low);
    line.insertItem(line.findStickyPoint(QPointF(50, 0), tall), tall);
    line.setOrigin(QPointF(0, 100));
    EXPECT_EQ(line.layouts, 1);
    EXPECT_EQ(line.height(), 35);
    EXPECT_EQ(heights.count(), 0); // tracking is off

    // The present origin again: no layout, no signal.
    line.setOrigin(QPointF(0, 100));
    EXPECT_EQ(line.layouts, 1);

    line.setHeightTracking(true);
    line.updateLayout();
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toDouble(), 35);
    line.updateLayout(); // unchanged height
    EXPECT_EQ(heights.count(), 1);

    // Upward the height reaches from the origin to the highest top edge.
    line.setVerticalDirection(StickyLine::Up);
    EXPECT_EQ(line.layouts, 4);
    EXPECT_EQ(line.height(), 0); // every item's top stands on the origin
    ASSERT_EQ(heights.count(), 2);
    tall->setY(60);
    EXPECT_EQ(line.height(), 40);
    line.setVerticalDirection(StickyLine::Up); // the present direction: nothing
    EXPECT_EQ(line.layouts, 4);
}

TEST(StickyLockedLine, ADragThatStartedHereKeepsItsStartingPoint)
{
    Items items;
    StickyLockedLine line(nullptr);
    StickyFreeLine other(nullptr);
    line.setOrigin(QPointF(0, 12));
    QGraphicsRectItem* item = items.add(400, 100);
    line.insertItem(line.findStickyPoint(QPointF(400, 0), item), item);
    const StickyLine::StickyPoint start = line.itemPoint(item);

    line.onDragStarted(other.findStickyPoint(QPointF(5, 5), nullptr)); // another line's point: ignored
    EXPECT_EQ(line.findStickyPoint(QPointF(90000, 500), item).point, QPointF(90000, 12));

    line.onDragStarted(start);
    const StickyLine::StickyPoint locked = line.findStickyPoint(QPointF(90000, 500), item);
    EXPECT_EQ(locked.line, &line);
    EXPECT_EQ(locked.point, QPointF(400, 12));
    EXPECT_EQ(locked.index, 0);

    line.onDragFinished();
    const StickyLine::StickyPoint free = line.findStickyPoint(QPointF(90000, 500), item);
    EXPECT_EQ(free.point, QPointF(90000, 12));
    EXPECT_EQ(free.index, 1);
}

// A multi-level line from origin y 100 with levels 30 apart.
struct MultiStage
{
    explicit MultiStage(StickyLine::VerticalDirection direction = StickyLine::Down)
    {
        line.setVerticalDirection(direction);
        line.setOrigin(QPointF(0, 100));
    }
    QGraphicsRectItem* put(double x, double width, int level)
    {
        QGraphicsRectItem* item = items.add(x, width, 20);
        StickyLine::StickyPoint point = line.findStickyPoint(QPointF(x, 0), item);
        point.level = level;
        point.point.setY(line.levelY(level));
        line.insertItem(point, item);
        return item;
    }
    Items items;
    StickyMultiLine line { nullptr };
};

TEST(StickyMultiLine, ThePointerChoosesTheNearestLevelAndAnOccupiedOneWinsATie)
{
    MultiStage empty;
    const StickyLine::StickyPoint none = empty.line.findStickyPoint(QPointF(20, 400), nullptr);
    EXPECT_EQ(none.level, 0);
    EXPECT_EQ(none.point, QPointF(20, 100));

    MultiStage stage;
    stage.put(0, 100, 0);
    stage.put(200, 100, 1);
    struct Case
    {
        double y;
        int level;
        double levelY;
    };
    for (const Case& c :
        std::vector<Case> { { 161, 2, 160 }, { 144, 1, 130 }, { 145, 1, 130 }, { 0, 0, 100 }, { 500, 2, 160 } }) {
        SCOPED_TRACE(c.y);
        const StickyLine::StickyPoint point = stage.line.findStickyPoint(QPointF(50, c.y), nullptr);
        EXPECT_EQ(point.level, c.level);
        EXPECT_EQ(point.point, QPointF(50, c.levelY));
        EXPECT_EQ(point.index, 1);
    }

    MultiStage up(StickyLine::Up);
    QGraphicsRectItem* a = up.put(0, 100, 0);
    QGraphicsRectItem* b = up.put(200, 100, 1);
    EXPECT_EQ(up.line.levelY(1), 70);
    up.line.updateLayout();
    EXPECT_EQ(a->y(), 100);
    EXPECT_EQ(b->y(), 70);
    EXPECT_EQ(up.line.findStickyPoint(QPointF(0, 45), nullptr).level, 2);
    EXPECT_EQ(up.line.itemPoint(b).level, 1);
}

TEST(StickyMultiLine, LevelsStayFreeOfOverlapsAndWithoutGaps)
{
    MultiStage stage;
    QGraphicsRectItem* first = stage.put(0, 100, 0);
    // Inserted on level 0 over the first item: it stays, the other goes up.
    QGraphicsRectItem* second = stage.put(50, 100, 0);
    EXPECT_EQ(stage.line.itemLevel(second), 0);
    EXPECT_EQ(stage.line.itemLevel(first), 1);
    EXPECT_EQ(second->y(), 100); // placed at its point at once
    EXPECT_EQ(first->y(), 100); // the others take their level's y at the next layout
    stage.line.updateLayout();
    EXPECT_EQ(first->y(), 130);

    // Removing the only item of level 0 renumbers level 1 to 0; it drops at the next layout.
    stage.line.removeItem(second);
    EXPECT_EQ(stage.line.itemLevel(first), 0);
    EXPECT_EQ(first->y(), 130);
    stage.line.updateLayout();
    EXPECT_EQ(first->y(), 100);

    // A layout without an item keeps levels that do not overlap.
    QGraphicsRectItem* apart = stage.put(500, 100, 1);
    stage.line.updateLayout();
    EXPECT_EQ(stage.line.itemLevel(apart), 1);
    EXPECT_EQ(apart->y(), 130);

    // Moving an item onto another's span on its level pushes that one up; level 0, left empty, closes.
    StickyLine::StickyPoint over = stage.line.findStickyPoint(QPointF(520, 130), apart);
    ASSERT_EQ(over.level, 1);
    stage.line.moveItem(over, first);
    EXPECT_EQ(stage.line.itemLevel(first), 0);
    EXPECT_EQ(stage.line.itemLevel(apart), 1);
    stage.line.updateLayout();
    EXPECT_EQ(apart->y(), 130);
    EXPECT_EQ(first->pos(), QPointF(520, 100));

    // An item the line never had reports level 0, and asking for its point records that.
    QGraphicsRectItem* stranger = stage.items.add(0, 10);
    EXPECT_EQ(stage.line.itemPoint(stranger).level, 0);
    EXPECT_EQ(stage.line.itemPoint(stranger).index, -1);
}

} // namespace
