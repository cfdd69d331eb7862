/*
 * Checks how GraphicsItemLeveler::activate spreads overlapping items over levels, using plain
 * rectangles in a real scene. The table test builds a Levels from spans, lets activate change its
 * level map in place, then turns the map back into letters to compare with the expected levels. A
 * second pass over the same map checks that no level holds an overlap. The remaining tests fill a
 * map by hand for equal starts, and check the start and end that LevelerItem reports.
 */
#include "GraphicsItemLeveler.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Span
{
    char name;
    double start;
    double end;
    int level;
};

struct LevelCase
{
    std::string what;
    std::vector<Span> items;
    char fixed; // 0: none
    std::map<char, int> expected; // item -> level after activate
};

// Items are rect items placed at x = start with a bounding rect [0, end - start) as clip items have.
class Levels
{
public:
    explicit Levels(const std::vector<Span>& spans)
    {
        for (const Span& span : spans) {
            // Without a pen the bounding rect ends exactly at the span's end; a pen of width 1
            // would add half a pixel, and spans touching at 100 would then overlap.
            QGraphicsRectItem* item = scene.addRect(0, 0, span.end - span.start, 10, Qt::NoPen);
            item->setPos(span.start, 0);
            // Letters must differ within a case: a repeated one would replace the earlier item
            // here, and result() could no longer report that item.
            named[span.name] = item;
            levels[span.level].insert(item);
        }
    }
    // Finds each item's letter by comparing pointers. An item missing from the levels is missing
    // from the result too, so the comparison with the expected map fails.
    std::map<char, int> result() const
    {
        std::map<char, int> found;
        for (const auto& [level, items] : levels) {
            for (QGraphicsItem* item : items) {
                for (const auto& [name, candidate] : named) {
                    if (candidate == item)
                        found[name] = level;
                }
            }
        }
        return found;
    }

    // Owns the items; the two maps below hold plain pointers into it.
    QGraphicsScene scene;
    std::map<char, QGraphicsItem*> named;
    GraphicsItemLeveler::Levels levels;
};

TEST(GraphicsItemLeveler, ActivateTable)
{
    // With B (50 to 150) fixed on level 0, both A (0 to 100) and C (120 to 200) overlap it and go
    // to level 1, which they share because A ends before C starts. With nothing fixed, A and C
    // share level 0 and B alone moves.
    const std::vector<LevelCase> cases = {
        { "levels 2 and 5 are renumbered 0 and 1", { { 'A', 0, 100, 2 }, { 'B', 0, 100, 5 } }, 0,
            { { 'A', 0 }, { 'B', 1 } } },
        { "without a fixed item the later overlapping item moves up",
            { { 'A', 0, 100, 0 }, { 'B', 50, 150, 0 }, { 'C', 120, 200, 0 } }, 0,
            { { 'A', 0 }, { 'B', 1 }, { 'C', 0 } } },
        { "a fixed item stays and pushes the one before it",
            { { 'A', 0, 100, 0 }, { 'B', 50, 150, 0 }, { 'C', 120, 200, 0 } }, 'B',
            { { 'A', 1 }, { 'B', 0 }, { 'C', 1 } } },
        { "an item pushed up wins over the one before it there, which cascades to level 2",
            { { 'A', 0, 100, 0 }, { 'B', 50, 150, 0 }, { 'C', 20, 120, 1 } }, 0,
            { { 'A', 0 }, { 'B', 1 }, { 'C', 2 } } },
        { "touching items share a level", { { 'A', 0, 100, 0 }, { 'B', 100, 200, 0 } }, 0, { { 'A', 0 }, { 'B', 0 } } },
        { "an item fixed before 0 with nothing before it stays", { { 'T', -50, 50, 0 }, { 'A', 100, 200, 0 } }, 'T',
            { { 'T', 0 }, { 'A', 0 } } },
        { "an item fixed before 0 pushes an overlapping later item", { { 'T', -50, 50, 0 }, { 'A', 20, 200, 0 } }, 'T',
            { { 'T', 0 }, { 'A', 1 } } },
        { "an empty map stays empty", {}, 0, {} },
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        Levels levels(c.items);
        QGraphicsItem* fixed = c.fixed ? levels.named.at(c.fixed) : nullptr;
        GraphicsItemLeveler::activate(levels.levels, fixed);
        EXPECT_EQ(levels.result(), c.expected);
        // After levelling, no two items of one level overlap.
        for (const auto& [level, items] : levels.levels) {
            // Lies left of all starts in the table, so the first item of a level passes. The check
            // is "not less", which lets touching items share a level.
            double end = -1e9;
            for (QGraphicsItem* item : items) {
                EXPECT_GE(item->pos().x(), end) << "level " << level;
                end = LevelerItem<QGraphicsItem*>::end(item);
            }
        }
    }
}

TEST(GraphicsItemLeveler, EqualStartsKeepTheirInsertionOrder)
{
    QGraphicsScene scene;
    QGraphicsRectItem* first = scene.addRect(0, 0, 100, 10);
    QGraphicsRectItem* second = scene.addRect(0, 0, 100, 10);
    GraphicsItemLeveler::Levels levels;
    levels[0].insert(first);
    levels[0].insert(second);
    GraphicsItemLeveler::activate(levels, nullptr);
    // Stops the test here if level 0 is empty, before its begin() is dereferenced.
    ASSERT_EQ(levels[0].size(), 1u);
    EXPECT_EQ(*levels[0].begin(), first);
    EXPECT_EQ(*levels[1].begin(), second);
}

TEST(GraphicsItemLeveler, EndCountsTheBoundingRectsOffset)
{
    QGraphicsScene scene;
    QGraphicsRectItem* item = scene.addRect(10, 0, 100, 10); // rect starts 10 right of the item's x
    item->setPos(200, 0);
    EXPECT_DOUBLE_EQ(LevelerItem<QGraphicsItem*>::start(item), 200);
    // addRect gives a pen of width 1, so the bounding rect reaches half a pixel beyond the rectangle.
    EXPECT_DOUBLE_EQ(LevelerItem<QGraphicsItem*>::end(item), 200 + item->boundingRect().right());
}

} // namespace
