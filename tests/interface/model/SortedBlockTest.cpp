/*
 * Runs Types::SortedBlock and std::set side by side on the same input and demands the same answers
 * from both. A table of edit sequences drives one pair of containers step by step; the contents()
 * overloads turn both into vectors, which compare element by element and so check the order as
 * well. The later tests cover list construction, a reversed comparator, membershipChanges and the
 * archive, where TokenWriter records what each container writes and TokenReader reads each record
 * back into both kinds.
 */
#include "TokenArchive.h"

#include "Composition/Range.h"
#include "Types/Membership.h"
#include "Types/SortedBlock.h"

#include "serialize/Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using Block = Types::SortedBlock<int>;
using Reference = std::set<int>;

std::vector<int> contents(const Block& block)
{
    return { block.begin(), block.end() };
}
std::vector<int> contents(const Reference& set)
{
    return { set.begin(), set.end() };
}

// Each step runs on a block and on a std::set of the same elements; the answers and the contents after every step
// must be the same.
struct Step
{
    // Insert and Erase take values.front(), so their steps need at least one value. InsertRange
    // and Assign take the whole list, which may be empty; EraseFirst and Clear ignore it.
    enum Kind { Insert, InsertRange, Erase, EraseFirst, Assign, Clear } kind;
    std::vector<int> values {};
};

TEST(SortedBlock, BehavesAsASetOverEverySequenceOfEdits)
{
    struct Case
    {
        const char* what;
        std::vector<int> start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "built unsorted with duplicates", { 5, 3, 9, 3, 1, 9, 9, -4 }, {} },
        { "built empty", {}, { { Step::Insert, { 2 } }, { Step::Erase, { 2 } }, { Step::Erase, { 2 } } } },
        { "inserts at the front, the middle and the end", { 10, 20 },
            { { Step::Insert, { 5 } }, { Step::Insert, { 15 } }, { Step::Insert, { 25 } }, { Step::Insert, { 15 } } } },
        { "erases the first, a middle one, the last and one never there", { 1, 2, 3, 4, 5 },
            { { Step::Erase, { 1 } }, { Step::Erase, { 3 } }, { Step::Erase, { 5 } }, { Step::Erase, { 7 } } } },
        { "merges an unsorted range with members and repeats", { 2, 4, 6 },
            { { Step::InsertRange, { 7, 4, 1, 1, 5, 2, 8 } }, { Step::InsertRange, {} } } },
        { "merges a range wholly before and wholly after", { 50 },
            { { Step::InsertRange, { 3, 2, 1 } }, { Step::InsertRange, { 99, 60, 60 } } } },
        { "erases by position until empty, then fills again", { 8, 6, 7 },
            { { Step::EraseFirst }, { Step::EraseFirst }, { Step::EraseFirst }, { Step::Insert, { 1 } } } },
        { "reassigned and cleared", { 1, 2, 3 },
            { { Step::Assign, { 9, 0, 9, 4 } }, { Step::Clear }, { Step::InsertRange, { 3, 3 } } } },
        { "negative keys", { 0, -1, -100, 100 }, { { Step::Erase, { -100 } }, { Step::Insert, { -50 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block block(c.start.begin(), c.start.end());
        Reference reference(c.start.begin(), c.start.end());
        // An ASSERT, here and after each step: once the two contents differ, the later steps would
        // only repeat the same failure.
        ASSERT_EQ(contents(block), contents(reference));
        int stepIndex = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(stepIndex++);
            switch (step.kind) {
            case Step::Insert: {
                const auto [where, added] = block.insert(step.values.front());
                const auto expected = reference.insert(step.values.front());
                EXPECT_EQ(added, expected.second);
                ASSERT_NE(where, block.end());
                EXPECT_EQ(*where, step.values.front()) << "the answer points at the element";
                break;
            }
            // Members and repeats in the range must add nothing: { 2, 4, 6 } merged with 7, 4, 1,
            // 1, 5, 2, 8 becomes 1, 2, 4, 5, 6, 7, 8.
            case Step::InsertRange:
                block.insert(step.values.begin(), step.values.end());
                reference.insert(step.values.begin(), step.values.end());
                break;
            case Step::Erase:
                // Erasing by key answers with the number of elements removed, so the second erase
                // of 2 in the "built empty" case must give 0.
                EXPECT_EQ(block.erase(step.values.front()), reference.erase(step.values.front()));
                break;
            case Step::EraseFirst: {
                // std::set does not allow erasing begin() when it is empty, so a case may hold no
                // more of these steps than there are elements: { 8, 6, 7 } takes exactly three.
                // The answer must be the new first element, or end() after the last one is gone.
                const auto next = block.erase(block.begin());
                reference.erase(reference.begin());
                EXPECT_EQ(next, block.begin());
                break;
            }
            case Step::Assign:
                block.assign(step.values.begin(), step.values.end());
                reference = Reference(step.values.begin(), step.values.end());
                break;
            case Step::Clear:
                block.clear();
                reference.clear();
                break;
            }
            ASSERT_EQ(contents(block), contents(reference));
        }
        EXPECT_EQ(block.size(), reference.size());
        EXPECT_EQ(block.empty(), reference.empty());
        // The probes reach one past the smallest and the largest key in the table, -100 and 100,
        // so misses on both sides are covered.
        for (int probe = -101; probe <= 101; ++probe) {
            ASSERT_EQ(block.count(probe), reference.count(probe)) << probe;
            ASSERT_EQ(block.find(probe) == block.end(), reference.find(probe) == reference.end()) << probe;
            // Iterators of two containers cannot be compared with each other, so each is held
            // against its own end() and then the elements are compared. With 1, 2, 3, 50, 60, 99
            // the probe 4 must find 50 and the probe 100 must find the end.
            const auto lower = block.lower_bound(probe);
            const auto expected = reference.lower_bound(probe);
            ASSERT_EQ(lower == block.end(), expected == reference.end()) << probe;
            if (lower != block.end())
                ASSERT_EQ(*lower, *expected) << probe;
        }
    }
}

TEST(SortedBlock, EqualityListsAndOrderAgreeWithTheStandardSet)
{
    const Block a { 3, 1, 2 };
    EXPECT_EQ(a, (Block { 1, 2, 3, 3 }));
    EXPECT_NE(a, (Block { 1, 2 }));
    EXPECT_NE(a, (Block { 1, 2, 4 }));
    Block assigned;
    assigned = { 2, 2, 1 };
    EXPECT_EQ(contents(assigned), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(contents(Block(Types::sortedUnique, { 1, 4, 9 })), (std::vector<int> { 1, 4, 9 }));

    // Lookups must use the same comparator as the sorting: in 5, 3, 1 the missing 4 lies between
    // the first two elements.
    const Types::SortedBlock<int, std::greater<int>> descending { 1, 5, 3, 5 };
    EXPECT_EQ((std::vector<int>(descending.begin(), descending.end())), (std::vector<int> { 5, 3, 1 }));
    EXPECT_EQ(descending.count(3), 1u);
    EXPECT_EQ(descending.count(4), 0u);

    const Block all { 1, 2, 3, 4 };
    // std::includes needs both ranges sorted by the comparator it is given, hence the block's own
    // key_comp().
    EXPECT_TRUE(std::includes(all.begin(), all.end(), a.begin(), a.end(), all.key_comp()));
    EXPECT_FALSE(std::includes(a.begin(), a.end(), all.begin(), all.end(), a.key_comp()));
}

TEST(SortedBlock, MembershipChangesMatchThoseOfTheStandardSet)
{
    const std::vector<int> contentsOf[] = { {}, { 1 }, { 1, 2, 3 }, { 2, 3, 4 }, { 0, 5 }, { 3, 1, 9, 7 } };
    // Each list meets each list, itself included, in both directions, which makes 36 pairs.
    for (const auto& old : contentsOf) {
        for (const auto& now : contentsOf) {
            const Block oldBlock(old.begin(), old.end());
            const Block nowBlock(now.begin(), now.end());
            EXPECT_EQ(Types::membershipChanges(oldBlock, nowBlock),
                Types::membershipChanges(Reference(old.begin(), old.end()), Reference(now.begin(), now.end())));
        }
    }
}

// A field of ranges written as a block gives the tokens a std::set of the same ranges gives, and reads back whole,
// from either.
TEST(SortedBlock, ArchivesExactlyAsTheStandardSet)
{
    // Sized once and not resized later, because the containers and the id table below keep
    // pointers to the elements.
    std::vector<Composition::Range> ranges(5);
    for (std::size_t n = 0; n < ranges.size(); ++n)
        ranges[n].from = static_cast<long long>(n) * 1000;
    struct Case
    {
        const char* what;
        std::vector<std::size_t> members;
        bool null;
    };
    const Case cases[] = { { "empty", {}, false }, { "one", { 3 }, false },
        { "all, listed backwards", { 4, 3, 2, 1, 0 }, false }, { "some, with a null", { 2, 0, 4 }, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<const Composition::Range*> set;
        Types::SortedBlock<const Composition::Range*> block;
        for (std::size_t n : c.members) {
            set.insert(&ranges[n]);
            block.insert(&ranges[n]);
        }
        if (c.null) {
            set.insert(nullptr);
            block.insert(nullptr);
        }
        ModelTest::TokenWriter setWriter;
        Serialize::field(setWriter, "ranges", set);
        ModelTest::TokenWriter blockWriter;
        Serialize::field(blockWriter, "ranges", block);
        // The text shows a reference only as "#" or "null", so it cannot tell two ranges apart;
        // the loop over the ids below does that.
        EXPECT_EQ(blockWriter.tokens.text(), setWriter.tokens.text());
        ASSERT_EQ(blockWriter.tokens.tokens.size(), setWriter.tokens.tokens.size());
        for (std::size_t n = 0; n < setWriter.tokens.tokens.size(); ++n)
            EXPECT_EQ(blockWriter.tokens.tokens[n].id, setWriter.tokens.tokens[n].id) << "token " << n;

        // Holds all five ranges whatever the case lists. TokenReader looks ids up with at(), which
        // throws for an id that is not in the table.
        std::map<unsigned long long, Serialize::ISerializable*> objects;
        for (Composition::Range& range : ranges)
            objects[range.GetObjectId().value()] = &range;
        // Both records are read into both kinds of container, each time with a new reader, since a
        // reader only moves forward through its tokens.
        for (const ModelTest::TokenWriter* written : { &setWriter, &blockWriter }) {
            ModelTest::TokenReader reader(written->tokens.tokens, objects);
            Types::SortedBlock<const Composition::Range*> read;
            Serialize::field(reader, "ranges", read);
            EXPECT_TRUE(reader.atEnd());
            EXPECT_EQ(read, block);
            ModelTest::TokenReader setReader(written->tokens.tokens, objects);
            std::set<const Composition::Range*> readSet;
            Serialize::field(setReader, "ranges", readSet);
            EXPECT_EQ(readSet, set);
        }
    }
}

} // namespace
