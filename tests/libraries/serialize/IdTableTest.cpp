#include "serialize/IdTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

using Serialize::IdTable;
using Serialize::ObjectId;

namespace {

// Ids as archives meet them: handed out in sequence, in strides (objects that take several ids each), spread over a
// long run, or named by a damaged stream (0, the largest value).
struct KeyPattern
{
    char const* name;
    unsigned long long (*key)(std::mt19937_64& random, unsigned long long step);
};

KeyPattern const patterns[] = {
    { "sequential", [](std::mt19937_64&, unsigned long long step) { return 1000 + step; } },
    { "stride 16", [](std::mt19937_64&, unsigned long long step) { return 16 * step; } },
    { "stride 1024", [](std::mt19937_64&, unsigned long long step) { return 5 + 1024 * step; } },
    { "spread", [](std::mt19937_64& random, unsigned long long) -> unsigned long long { return random() % 1000000; } },
    { "crowded, with 0 and the largest id",
        [](std::mt19937_64& random, unsigned long long) -> unsigned long long {
            unsigned long long const pick = random() % 70;
            return pick == 0 ? 0ULL : pick == 1 ? ~0ULL : pick;
        } },
};

} // namespace

// A seeded walk of insertions, lookups, erasures, reservations and clears (with or without the room), checked after
// every step against a node-based table: every key ever used must be found exactly when the reference holds it, with
// its value.
TEST(IdTable, SeededWalksAgreeWithAReferenceTable)
{
    for (KeyPattern const& pattern : patterns) {
        for (unsigned seed : { 1u, 2u, 3u }) {
            SCOPED_TRACE(std::string(pattern.name) + ", seed " + std::to_string(seed));
            std::mt19937_64 random(seed);
            IdTable<int> table;
            std::unordered_map<unsigned long long, int> reference;
            std::vector<unsigned long long> used;
            for (unsigned long long step = 0; step < 3000; ++step) {
                unsigned long long const key = pattern.key(random, step);
                used.push_back(key);
                int const action = static_cast<int>(random() % 100);
                if (action < 60) {
                    auto const [value, added] = table.emplace(ObjectId(key), static_cast<int>(step));
                    auto const expected = reference.emplace(key, static_cast<int>(step));
                    ASSERT_EQ(added, expected.second);
                    ASSERT_EQ(*value, expected.first->second);
                } else if (action < 90) {
                    // Erase an id met before, so erasures hit full probe runs and not only absent ids.
                    unsigned long long const old = used[random() % used.size()];
                    table.erase(ObjectId(old));
                    reference.erase(old);
                } else if (action < 99) {
                    table.reserve(reference.size() + random() % 500);
                } else {
                    if (random() % 2)
                        table.clear();
                    else
                        table.reset(); // keeps its room
                    reference.clear();
                }
                ASSERT_EQ(table.size(), reference.size());
                if (step % 97 == 0 || step > 2900) {
                    for (unsigned long long const probe : used) {
                        auto const expected = reference.find(probe);
                        int const* found = table.find(ObjectId(probe));
                        ASSERT_EQ(found != nullptr, expected != reference.end()) << "id " << probe;
                        if (found) {
                            ASSERT_EQ(*found, expected->second) << "id " << probe;
                        }
                    }
                }
            }
        }
    }
}

TEST(IdTable, EmptyTableFindsAndErasesNothing)
{
    IdTable<int> table;
    EXPECT_EQ(table.find(ObjectId(1)), nullptr);
    EXPECT_EQ(table.find(ObjectId()), nullptr);
    table.erase(ObjectId(1));
    table.erase(ObjectId());
    EXPECT_EQ(table.size(), 0u);

    // A value can be changed in place, and id 0 is a key like any other.
    *table.emplace(ObjectId(), 4).first = 5;
    *table.emplace(ObjectId(7), 1).first = 2;
    EXPECT_FALSE(table.emplace(ObjectId(7), 9).second);
    EXPECT_EQ(*table.find(ObjectId()), 5);
    EXPECT_EQ(*table.find(ObjectId(7)), 2);
    EXPECT_EQ(table.size(), 2u);
}
