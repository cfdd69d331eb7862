// The targets of one source, held in place or in one sorted block, against the std::set they stand in for; and the
// cursor that finds a record's sources in any order.
#include "Connection/Targets.h"
#include "Connection/RawObject.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Parentheses: the iterators of Targets are addresses too, which braces would take for two items.
template <class Set> std::vector<const void*> itemsOf(const Set& targets)
{
    return std::vector<const void*>(targets.begin(), targets.end());
}

// Each step applies one edit to both and compares them, and each pair of sets of the steps for order and equality:
// a diff walks two sources' targets side by side, and a record's equality is that of its sources' targets.
TEST(Targets, BehaveAsTheStdSetOfTheSameAddresses)
{
    char cells[12] = {};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cell(0, 11);
    std::uniform_int_distribution<int> edit(0, 9);
    Connection::Targets targets;
    std::set<const void*> expected;
    std::vector<std::pair<Connection::Targets, std::set<const void*>>> seen;
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        const void* target = &cells[cell(random)];
        switch (edit(random)) {
        case 0:
            targets.clear();
            expected.clear();
            break;
        case 1:
        case 2:
        case 3: {
            const bool removed = targets.erase(target) == 1;
            ASSERT_EQ(removed, expected.erase(target) == 1);
            break;
        }
        case 4: {
            // A copy and a move must carry the content, in place or in a block, and leave the moved-from empty.
            Connection::Targets copy(targets);
            Connection::Targets moved(std::move(copy));
            ASSERT_TRUE(copy.empty());
            targets = Connection::Targets();
            targets = moved;
            break;
        }
        default: {
            const auto [at, inserted] = targets.insert(target);
            ASSERT_EQ(inserted, expected.insert(target).second);
            ASSERT_EQ(*at, target);
        }
        }
        ASSERT_EQ(itemsOf(targets), itemsOf(expected));
        ASSERT_EQ(targets.size(), expected.size());
        ASSERT_EQ(targets.empty(), expected.empty());
        ASSERT_EQ(targets.count(target), expected.count(target));
        ASSERT_EQ(targets.find(target) != targets.end(), expected.find(target) != expected.end());
        if (step % 20 == 0)
            seen.emplace_back(targets, expected);
    }
    for (const auto& [a, expectedA] : seen) {
        for (const auto& [b, expectedB] : seen) {
            ASSERT_EQ(a == b, expectedA == expectedB);
            ASSERT_EQ(a != b, expectedA != expectedB);
            ASSERT_EQ(a < b, expectedA < expectedB);
            ASSERT_EQ(a <= b, expectedA <= expectedB);
        }
    }
}

TEST(Targets, KeepSeveralTargetsOfOneSourceInAscendingOrderHoweverTheyCome)
{
    char cells[5] = {};
    const Connection::Targets listed { &cells[3], &cells[0], &cells[4], &cells[0], &cells[1] };
    EXPECT_EQ(itemsOf(listed), (std::vector<const void*> { &cells[0], &cells[1], &cells[3], &cells[4] }));

    // Erasing down to one target and growing again keeps the order, in place and in the block.
    Connection::Targets targets = listed;
    for (const void* target : { &cells[0], &cells[4], &cells[3] })
        targets.erase(target);
    EXPECT_EQ(itemsOf(targets), (std::vector<const void*> { &cells[1] }));
    targets.insert({ &cells[2], &cells[0] });
    EXPECT_EQ(itemsOf(targets), (std::vector<const void*> { &cells[0], &cells[1], &cells[2] }));
    targets = { &cells[4] };
    EXPECT_EQ(itemsOf(targets), (std::vector<const void*> { &cells[4] }));

    // Sets of different sizes order as std::set orders them: by their first differing target, a prefix first.
    EXPECT_LT((Connection::Targets { &cells[0] }), (Connection::Targets { &cells[0], &cells[1] }));
    EXPECT_LT((Connection::Targets { &cells[0], &cells[4] }), (Connection::Targets { &cells[1] }));
    EXPECT_NE((Connection::Targets { &cells[0] }), (Connection::Targets { &cells[0], &cells[1] }));
    EXPECT_EQ((Connection::Targets { &cells[1], &cells[0] }), (Connection::Targets { &cells[0], &cells[1] }));
}

// The cursor steps along a record while the sources come in ascending order, and must find every source asked for in
// any order as a lookup would.
TEST(SourceCursor, FindsWhatALookupFindsInAnyOrder)
{
    char cells[40] = {};
    Connection::RawObject::Sources sources;
    for (int i = 0; i < 40; i += 3)
        sources[&cells[i]];
    std::vector<int> asked;
    for (int i = 0; i < 40; ++i)
        asked.push_back(i);
    for (int i = 39; i >= 0; i -= 7)
        asked.push_back(i);
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i)
        asked.push_back(std::uniform_int_distribution<int>(0, 39)(random));

    Connection::SourceCursor<const Connection::RawObject::Sources> cursor(sources);
    for (int i : asked) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cursor.find(&cells[i]), sources.find(&cells[i]));
        ASSERT_EQ(cursor.lowerBound(&cells[i]), sources.lower_bound(&cells[i]));
    }
}

} // namespace
