/*
 * Checks object ids, the object factory, the storage for shared strings and images, and the
 * merging of predeclaration lists. The factory tests build a local ObjectFactory and rely on the
 * registrations made in TestRecords.cpp, so they register nothing successfully themselves. The
 * Predeclarator tests build lists from small records whose type names show where each record came
 * from, then merge them by copy or by move. Positions matter as much as contents there, since find
 * must return the first record of an id.
 */
#include "TestRecords.h"

#include "serialize/ObjectStorage.h"
#include "serialize/Predeclarator.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SerializeTest;

namespace {

// Returns the text of the std::domain_error that the call throws, or a fixed sentence when it
// throws nothing, so that a missing exception shows up as a readable mismatch. An exception of
// another type passes through and fails the test.
template <class Call> std::string domainErrorOf(Call call)
{
    try {
        call();
    } catch (std::domain_error const& error) {
        return error.what();
    }
    return "no std::domain_error";
}

} // namespace

TEST(ObjectIdentity, EveryConstructionTakesANewIdAndAssignmentKeepsIt)
{
    Leaf a;
    Leaf b;
    EXPECT_NE(a.GetObjectId(), b.GetObjectId());
    // A default-constructed id stands for no object, so a living object must not carry it.
    EXPECT_NE(a.GetObjectId(), Serialize::ObjectId());

    a.number = 5;
    // Copy construction is a construction as well: the copy gets its own id while the data fields
    // come from the source.
    Leaf copy(a);
    EXPECT_NE(copy.GetObjectId(), a.GetObjectId());
    EXPECT_EQ(copy.number, 5);

    // The id is held by value here, so the comparison after the assignment is with the old id and
    // not with the object's current one.
    Serialize::ObjectId const before = b.GetObjectId();
    b = a;
    EXPECT_EQ(b.GetObjectId(), before);
    EXPECT_EQ(b.number, 5);

    // Ids only grow: a later object never reuses an earlier id.
    Leaf later;
    EXPECT_LT(copy.GetObjectId(), later.GetObjectId());
}

TEST(ObjectFactory, EngineAndTestClassesAreRegisteredStatically)
{
    // A factory created on the spot already knows the names, because registration happens in
    // static objects and not in this test.
    Serialize::ObjectFactory factory;
    for (char const* name : { "Predeclare", "Predeclarator", "Test::Leaf", "Test::Node", "Test::Derived" }) {
        std::unique_ptr<Serialize::ISerializable> object(factory.CreateObject(name));
        // The test has to stop on a null object, as the next line reads through it.
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->GetNameInArchive(), name);
    }
    auto const names = factory.RegisteredNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Predeclarator"), names.end());
}

TEST(ObjectFactory, MisuseRaisesTheExactTexts)
{
    Serialize::ObjectFactory factory;
    EXPECT_EQ(domainErrorOf([&] { factory.CreateObject("Test::Unregistered"); }),
        "Unregistred object type detected: Test::Unregistered");
    // Removing an unknown name raises the same text as creating one.
    EXPECT_EQ(domainErrorOf([&] { factory.UnregisterType("Nothing"); }), "Unregistred object type detected: Nothing");
    // The name is taken, so the creator for Leaf must be refused even though it is a valid
    // creator.
    EXPECT_EQ(domainErrorOf([&] { factory.RegisterType("Predeclare", new Leaf::Creator); }),
        "Some class already registered with name Predeclare");

    // The first registration stays in force.
    std::unique_ptr<Serialize::ISerializable> object(factory.CreateObject("Predeclare"));
    // The cast tells the two creators apart: had the refused one replaced the first, the object
    // would be a Leaf and the cast would give null.
    EXPECT_TRUE(dynamic_cast<Serialize::Predeclare*>(object.get()));
}

TEST(ObjectStorage, OwnsWhatItObtainsAndIgnoresNull)
{
    Serialize::ObjectStorage storage;
    // The casts choose between the string and the image overload, which a bare nullptr could not
    // do.
    storage.Obtain(static_cast<Types::String const*>(nullptr));
    storage.Obtain(static_cast<Types::Image const*>(nullptr));
    EXPECT_EQ(storage.StringCount(), 0);
    EXPECT_EQ(storage.ImageCount(), 0);

    auto* text = new Types::String("shared");
    storage.Obtain(text);
    // The string stays readable after Obtain, because the storage keeps the very object it was
    // given. The copy is a second object, hence the count of 2 below.
    storage.Obtain(new Types::String(*text)); // equal values are not shared
    storage.Obtain(new Types::Image(2, 2));
    EXPECT_EQ(storage.StringCount(), 2);
    EXPECT_EQ(storage.ImageCount(), 1);
}

TEST(Predeclarator, MergeAppendsNewIdsAndTakesChangedRefs)
{
    // Makes a record named after its id, such as "T4" for id 4. The arguments are the record's own
    // id, its holder's id (0 for none) and the ids it refers to.
    auto record = [](unsigned long long oid, unsigned long long poid, std::vector<Serialize::ObjectId> refs) {
        Serialize::Predeclare r;
        r.typeName = "T" + std::to_string(oid);
        r.oid = Serialize::ObjectId(oid);
        r.poid = Serialize::ObjectId(poid);
        r.refs = std::move(refs);
        return r;
    };
    Serialize::Predeclarator mine;
    mine.Append(record(1, 0, { Serialize::ObjectId(2) }));
    mine.Append(record(2, 1, {}));
    Serialize::Predeclarator other;
    // Has id 1 like the first record of the other list, but differs in holder, refs and name, so
    // the checks below show which of the three a merge takes over.
    auto changed = record(1, 9, { Serialize::ObjectId(2), Serialize::ObjectId(3) });
    changed.typeName = "Other";
    other.Append(std::move(changed));
    other.Append(record(4, 0, {}));

    mine.Merge(other);
    // Ids 1, 2 and 4: the shared id 1 is updated in place and adds no record.
    ASSERT_EQ(mine.predeclarations().size(), 3u);
    auto const first = mine.find(Serialize::ObjectId(1));
    EXPECT_EQ(first->typeName, "T1"); // name and holder stay
    EXPECT_EQ(first->poid, Serialize::ObjectId());
    EXPECT_EQ(first->refs.size(), 2u);
    EXPECT_EQ(mine.predeclarations().back().oid, Serialize::ObjectId(4));
    EXPECT_EQ(mine.find(Serialize::ObjectId(7)), mine.end());

    // Long lists find the first record of an id the same way.
    Serialize::Predeclarator longList;
    // Forty records with ids 100 to 139, followed by a second record for 120 with another holder.
    for (unsigned long long oid = 100; oid < 140; ++oid)
        longList.Append(record(oid, 0, {}));
    longList.Append(record(120, 7, {}));
    mine.Merge(longList);
    // The 3 records from before plus 40 distinct ids; the repeated 120 adds none.
    ASSERT_EQ(mine.predeclarations().size(), 43u);
    // Holder 0 comes from the first record of 120; the repeated one named 7.
    EXPECT_EQ(mine.find(Serialize::ObjectId(120))->poid, Serialize::ObjectId());
    EXPECT_EQ(mine.find(Serialize::ObjectId(139))->typeName, "T139");
    EXPECT_EQ(mine.find(Serialize::ObjectId(4))->typeName, "T4");
    // 140 is one past the largest id, a near miss for the lookup.
    EXPECT_EQ(mine.find(Serialize::ObjectId(140)), mine.end());
}

// Taking a list over by move must give the very list that copying it record by record gives: short and long lists,
// into an empty or a filled list, and lists in which an id repeats (a damaged stream can declare one twice).
TEST(Predeclarator, MergeByMoveEqualsMergeByCopy)
{
    using Serialize::ObjectId;
    // Names come from the position and not from the id, so two records sharing an id can still be
    // told apart. Holders cycle through 0 to 2 and the number of refs through 0 to 3: position 5
    // gives "T5", holder 2 and the single ref 105.
    auto list = [](std::vector<unsigned long long> const& oids) {
        Serialize::Predeclarator result;
        for (std::size_t i = 0; i < oids.size(); ++i) {
            Serialize::Predeclare record;
            record.typeName = "T" + std::to_string(i);
            record.oid = ObjectId(oids[i]);
            record.poid = ObjectId(i % 3);
            record.refs.assign(i % 4, ObjectId(100 + i));
            result.Append(std::move(record));
        }
        return result;
    };
    std::vector<unsigned long long> longIds;
    // Ids 3, 6, 9 and so on up to 120.
    for (unsigned long long oid = 1; oid <= 40; ++oid)
        longIds.push_back(oid * 3);
    std::vector<unsigned long long> longRepeating = longIds;
    // Repeats the id at position 2. The new record sits at position 40 and has no refs, while the
    // first has two, so the repeat also brings changed refs.
    longRepeating.push_back(9);

    struct Case
    {
        char const* name;
        std::vector<unsigned long long> target, other;
    };
    // In the filled case the target ids 2 and 5 are no multiples of 3, so they do not meet the ids
    // of the long list.
    Case const cases[] = {
        { "short into empty", {}, { 1, 2, 3 } },
        { "long into empty", {}, longIds },
        { "short repeating into empty", {}, { 1, 2, 1 } },
        { "long repeating into empty", {}, longRepeating },
        { "into a filled list", { 2, 5 }, longIds },
        { "empty into empty", {}, {} },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Serialize::Predeclarator copied = list(c.target);
        // A const source can only be merged by copy, which gives the reference result.
        Serialize::Predeclarator const source = list(c.other);
        copied.Merge(source);
        Serialize::Predeclarator moved = list(c.target);
        // Built anew from the same ids, because the move may empty its argument.
        Serialize::Predeclarator other = list(c.other);
        moved.Merge(std::move(other));

        // The loop below uses one index for both lists, so different lengths must end the test
        // first.
        ASSERT_EQ(moved.predeclarations().size(), copied.predeclarations().size());
        for (std::size_t i = 0; i < copied.predeclarations().size(); ++i) {
            Serialize::Predeclare const& want = copied.predeclarations()[i];
            Serialize::Predeclare const& got = moved.predeclarations()[i];
            EXPECT_EQ(got.typeName, want.typeName);
            EXPECT_EQ(got.oid, want.oid);
            EXPECT_EQ(got.poid, want.poid);
            EXPECT_EQ(got.refs, want.refs);
            // Iterators of two lists cannot be compared with each other, so their distances from
            // the start are. For a repeated id this also checks that both lists find the same one
            // of its records.
            EXPECT_EQ(moved.find(want.oid) - moved.predeclarations().begin(),
                copied.find(want.oid) - copied.predeclarations().begin());
        }
        // The largest id in the cases is 120, so 1000 must be missing everywhere.
        EXPECT_EQ(moved.find(ObjectId(1000)), moved.end());
    }
}
