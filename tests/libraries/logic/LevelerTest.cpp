/*
 * Checks the leveler that spreads items over numbered levels so that items on one level do not
 * overlap. Activating an item lets it keep its place while the ones it collides with move up,
 * which can push further items up in turn, and gaps in the level numbers close. A table lists the
 * levels before and after an activation, and each result is also tested for being settled and free
 * of overlaps. A separate test moves a single item between levels and looks at the iterator
 * returned and the order of equal starts.
 */
#include "logic/Timeline/MultiLineLeveler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Item
{
    double start;
    double end;
    char name;
    // Compares names only, so two items with the same times still count as different.
    bool operator<(const Item& other) const { return name < other.name; }
};

} // namespace

// The specialization has to stand in the namespace of its primary template and before the first
// use of MultiLineLeveler<Item>, which is why the unnamed namespace is closed above and opened
// again below.
template <> struct LevelerItem<Item>
{
    static double start(const Item& item) { return item.start; }
    static double end(const Item& item) { return item.end; }
    // A name of 0 marks the null item, which the table uses for an activation without an active
    // item.
    static bool isNull(const Item& item) { return item.name == 0; }
};

namespace {

using Leveler = MultiLineLeveler<Item>;

struct Case
{
    std::string what;
    std::map<int, std::vector<Item>> before;
    char active;
    std::map<char, int> expected; // item -> level after activation
};

// Flattens the levels to one entry per name. Names must be unique within a case, as a second item
// of the same name would overwrite the first; a level without items leaves no trace.
std::map<char, int> levelsOf(const Leveler::Levels& levels)
{
    std::map<char, int> result;
    for (const auto& [level, items] : levels) {
        for (const Item& item : items)
            result[item.name] = level;
    }
    return result;
}

TEST(MultiLineLeveler, ActivationTable)
{
    // In the second case C (60 to 90) is active and lies within A (0 to 100), so A moves to level
    // 1. There it meets B (50 to 150), which moves on to level 2.
    const std::vector<Case> cases = {
        { "dropped title pushes the one it overlaps up", { { 0, { { 0, 100, 'A' }, { 60, 90, 'C' } } } }, 'C',
            { { 'A', 1 }, { 'C', 0 } } },
        { "the push cascades to the next level",
            { { 0, { { 0, 100, 'A' }, { 60, 90, 'C' } } }, { 1, { { 50, 150, 'B' } } } }, 'C',
            { { 'A', 1 }, { 'B', 2 }, { 'C', 0 } } },
        { "a gap in the level numbers closes",
            { { 0, { { 0, 100, 'A' } } }, { 2, { { 0, 100, 'B' } } }, { 5, { { 500, 600, 'C' } } } }, 'C',
            { { 'A', 0 }, { 'B', 1 }, { 'C', 2 } } },
        { "a lowest level of 3 becomes 0", { { 3, { { 0, 100, 'A' } } } }, 'A', { { 'A', 0 } } },
        { "touching items do not collide", { { 0, { { 0, 100, 'A' }, { 100, 200, 'B' } } } }, 'B',
            { { 'A', 0 }, { 'B', 0 } } },
        { "equal starts: the inactive one moves up", { { 0, { { 0, 100, 'A' }, { 0, 50, 'B' } } } }, 'A',
            { { 'A', 0 }, { 'B', 1 } } },
        { "equal starts, the other one active", { { 0, { { 0, 100, 'A' }, { 0, 50, 'B' } } } }, 'B',
            { { 'A', 1 }, { 'B', 0 } } },
        { "two inactive items: the later one moves up",
            { { 0, { { 0, 100, 'A' }, { 50, 150, 'B' }, { 300, 400, 'Z' } } } }, 'Z',
            { { 'A', 0 }, { 'B', 1 }, { 'Z', 0 } } },
        { "an active item that starts before 0 keeps its level", { { 0, { { -50, 30, 'A' }, { 10, 40, 'B' } } } }, 'A',
            { { 'A', 0 }, { 'B', 1 } } },
        { "an inactive first item that starts before 0 stays", { { 0, { { -50, 30, 'A' }, { 40, 60, 'B' } } } }, 'B',
            { { 'A', 0 }, { 'B', 0 } } },
        { "no active item: collisions still resolve", { { 0, { { 0, 100, 'A' }, { 50, 60, 'B' } } } }, 0,
            { { 'A', 0 }, { 'B', 1 } } },
    };
    for (const Case& c : cases) {
        Leveler::Levels levels;
        // Stays the null item unless a name in the case matches; the items have names other than
        // 0, so an active of 0 never matches.
        Item active { 0, 0, 0 };
        for (const auto& [level, items] : c.before) {
            levels[level];
            for (const Item& item : items) {
                levels[level].insert(item);
                if (item.name == c.active)
                    active = item;
            }
        }
        // In this table an activation changes the levels exactly when they were not settled.
        EXPECT_EQ(Leveler::settled(levels), levelsOf(levels) == c.expected) << c.what;
        // Changes the levels in place, so the question whether they were settled had to come
        // first.
        Leveler::activate(levels, active);
        EXPECT_EQ(levelsOf(levels), c.expected) << c.what;
        EXPECT_TRUE(Leveler::settled(levels)) << c.what;
        for (const auto& [level, items] : levels) {
            double end = -1e300;
            for (const Item& item : items) {
                // Touching is allowed: a start of 100 after an end of 100 passes. A start below 0
                // counts as 0, so an item from -50 does not clash with one that ends at 0.
                EXPECT_GE(std::max(item.start, 0.0), end) << c.what << ": overlap left on level " << level;
                end = item.end;
            }
        }
    }
}

TEST(MultiLineLeveler, MoveToLevelReturnsTheFollowerAndKeepsEqualStartsInArrivalOrder)
{
    Leveler::Levels levels;
    levels[0] = { { 0, 10, 'A' }, { 5, 10, 'B' }, { 7, 10, 'C' } };
    levels[1] = { { 5, 20, 'X' } };
    // Points at B, which starts at 5 just like X on the target level.
    auto b = std::next(levels[0].begin());
    const auto after = Leveler::moveToLevel(levels, b, 0, 1);
    ASSERT_NE(after, levels[0].end());
    EXPECT_EQ(after->name, 'C');
    std::string order;
    for (const Item& item : levels[1])
        order += item.name;
    // X was on the level first, so B lines up behind it although both start at 5.
    EXPECT_EQ(order, "XB");
}

} // namespace
