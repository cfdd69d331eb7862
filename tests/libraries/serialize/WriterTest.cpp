/*
 * Checks which tokens the graph writer produces and in what order, without any file format in
 * between. A test writes objects through writeRoot or its own TokenRecorder, masks the changing
 * ids with streamText, and compares with a pattern filled in by withIds. Where the predeclarations
 * themselves matter, recordsOf plays the tokens back through the real reader. The order of fields
 * in TestRecords.h decides the expected order of records and bodies, so moving a field there can
 * change the results here.
 */
#include "TestRecords.h"
#include "TokenStream.h"

#include "serialize/Deserializer.h"
#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"
#include "serialize/SerializerFake.h"

#include <gtest/gtest.h>

using namespace SerializeTest;
using Serialize::ObjectId;

namespace {

// The predeclaration list at the head of a written stream.
Serialize::Predeclarator recordsOf(std::vector<Token> const& tokens)
{
    Serialize::ObjectStorage storage;
    // The player keeps references to the tokens and the storage, so both must stay alive while the
    // list is read. Only the first body is read; the tokens after it are left alone.
    TokenPlayer player(tokens, storage);
    Serialize::Deserializer reader(player);
    Serialize::Predeclarator list;
    (reader) & static_cast<Serialize::ISerializable&>(list);
    return list;
}

// Counts matches by moving on one character at a time, so overlapping matches count as well.
int occurrences(std::string const& text, std::string const& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(GraphWriter, SingleObjectStreamIsPredeclarationsBodyAndReference)
{
    Leaf leaf;
    leaf.number = 3;
    leaf.ratio = 0.5;
    // Three parts: the list with one record (no holder, no refs), the body of the leaf, and the
    // closing reference. Both the record and the reference repeat the id of the body.
    std::string const expected = withIds("{Predeclarator#? predeclarations: [1 <1 Data: {Predeclare#? typeName: "
                                         "'Test::Leaf' oid: @$l poid: @0 refs: [0 ] } > ] } "
                                         "{Test::Leaf#$l number: 3 ratio: 0.500000 } @$l",
        { { "l", leaf.GetObjectId() } });
    EXPECT_EQ(streamText(writeRoot(&leaf)), expected);

    // An object given by value at the top is a root like any pointer.
    TokenRecorder recorder;
    // A second writer knows nothing of what the first wrote, so the complete stream is expected
    // again.
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(recorder));
    (*writer) & static_cast<Serialize::ISerializable const&>(leaf);
    EXPECT_EQ(streamText(recorder.tokens), expected);
}

TEST(GraphWriter, NullRootIsAnEmptyListAndANullReference)
{
    // The list is still written when there is nothing to declare, and id 0 stands for null.
    EXPECT_EQ(streamText(writeRoot(nullptr)), "{Predeclarator#? predeclarations: [0 ] } @0");
}

TEST(GraphWriter, SharedAndCyclicObjectsGetOneBodyEach)
{
    Node a, b;
    a.label = "a";
    b.label = "b";
    a.peer = &b;
    b.peer = &a;
    // The same child twice gives two items with the same reference, but no second body.
    a.children = { &b, &b };
    auto const tokens = writeRoot(&a);
    std::string const text = streamText(tokens);
    std::map<std::string, ObjectId> const ids { { "a", a.GetObjectId() }, { "b", b.GetObjectId() },
        { "al", a.leaf.GetObjectId() }, { "bl", b.leaf.GetObjectId() } };

    // The blank at the end of each pattern keeps a short id from matching the start of a longer
    // one, such as 1 in 12.
    EXPECT_EQ(occurrences(text, withIds("{Test::Node#$a ", ids)), 1);
    EXPECT_EQ(occurrences(text, withIds("{Test::Node#$b ", ids)), 1);
    EXPECT_EQ(occurrences(text, withIds("peer: @$b ", ids)), 1);
    EXPECT_EQ(occurrences(text, withIds("peer: @$a ", ids)), 1);
    EXPECT_NE(text.find(withIds("children: [2 <1 Data: @$b > <2 Data: @$b > ]", ids)), std::string::npos);

    // Records in discovery order: the root, then depth first through its fields.
    auto const list = recordsOf(tokens);
    std::vector<ObjectId> order;
    for (auto const& record : list.predeclarations())
        order.push_back(record.oid);
    // Node archives peer before leaf, so the walk from a enters b and finishes b's leaf before it
    // comes to a's own leaf.
    EXPECT_EQ(order,
        (std::vector<ObjectId> { a.GetObjectId(), b.GetObjectId(), b.leaf.GetObjectId(), a.leaf.GetObjectId() }));

    // A member held by value names its holder, is listed in the holder's refs, and has its body inside the holder's.
    auto const leafRecord = list.find(a.leaf.GetObjectId());
    EXPECT_EQ(leafRecord->poid, a.GetObjectId());
    // The refs hold just the member kept by value, although a also points to b through peer and
    // children.
    EXPECT_EQ(list.find(a.GetObjectId())->refs, std::vector<ObjectId> { a.leaf.GetObjectId() });
    auto const aBody = text.find(withIds("{Test::Node#$a ", ids));
    auto const bBody = text.find(withIds("{Test::Node#$b ", ids));
    auto const aLeaf = text.find(withIds("leaf: {Test::Leaf#$al ", ids));
    // The leaf's body starts after a's body and before b's: b is written as a separate body and
    // not inside its pointer field.
    EXPECT_LT(aBody, aLeaf);
    EXPECT_LT(aLeaf, bBody);
    EXPECT_EQ(occurrences(text, withIds("{Test::Leaf#$al ", ids)), 1);

    // The root's body comes first and the stream ends with one reference to the root.
    EXPECT_LT(aBody, bBody);
    // The tail is measured after the ids are filled in, because its length depends on the number
    // of digits.
    EXPECT_EQ(text.substr(text.size() - withIds(" } @$a", ids).size()), withIds(" } @$a", ids));
}

TEST(GraphWriter, ArchivedBaseIsANestedBodyWithTheSameId)
{
    Derived d;
    d.extra = 9;
    std::string const text = streamText(writeRoot(&d));
    // The base body carries the id of the derived object and comes ahead of the derived fields.
    std::string const expectedStart
        = withIds("{Test::Derived#$d BaseOfObject: {Test::Node#$d label: ''", { { "d", d.GetObjectId() } });
    EXPECT_NE(text.find(expectedStart), std::string::npos) << text;
    // The first brace closes the base body, so extra belongs to the derived body.
    EXPECT_NE(text.find("} extra: 9 }"), std::string::npos) << text;
}

TEST(GraphWriter, ALaterRootOnlyReferencesWhatAnEarlierRootWrote)
{
    Node a, b;
    a.peer = &b;
    TokenRecorder recorder;
    // One writer serves both roots, because it is the writer that remembers which objects are
    // already written.
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(recorder));
    (*writer) & static_cast<Serialize::ISerializable const*>(&a);
    // Drops the recorded tokens but not the writer's memory, so what follows is the output for the
    // second root alone. b was already written through a.peer.
    recorder.tokens.clear();
    (*writer) & static_cast<Serialize::ISerializable const*>(&b);
    EXPECT_EQ(streamText(recorder.tokens),
        withIds("{Predeclarator#? predeclarations: [0 ] } @$b", { { "b", b.GetObjectId() } }));
}

TEST(GraphWriter, DryRunRefusesAnObjectByValueOutsideAnyBody)
{
    Serialize::Resolver resolver;
    Serialize::Predeclarator list;
    // The dry run gets its list from outside, so the test can look at it after the refusal.
    Serialize::SerializerFake<Serialize::ISerializer> dryRun(resolver, list);
    Leaf leaf;
    try {
        (dryRun) & static_cast<Serialize::ISerializable const&>(leaf);
        FAIL() << "no exception";
    } catch (std::logic_error const& error) {
        EXPECT_STREQ(error.what(), "Root object must be stored by pointer");
    }
    // The refusal must come before a record is added.
    EXPECT_TRUE(list.predeclarations().empty());
}

TEST(ContainerWalks, SequencesAndMapsAreNumberedItems)
{
    TokenRecorder recorder;
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(recorder));
    std::deque<ObjectId> const three { ObjectId(5), ObjectId(0), ObjectId(7) };
    std::deque<ObjectId> const none;
    // std::map walks its keys in order, so "alpha" becomes item 1 although "zeta" is listed first.
    std::map<std::string, std::deque<ObjectId>> const map { { "zeta", { ObjectId(1) } }, { "alpha", {} } };
    (*writer) & three;
    (*writer) & none;
    (*writer) & map;
    // Containers at the top get no predeclaration list and no root reference. Items count from 1,
    // and an empty container is still an opening with 0 and an end.
    EXPECT_EQ(recorder.str(),
        "[3 <1 Data: @5 > <2 Data: @0 > <3 Data: @7 > ] "
        "[0 ] "
        "[2 <1 Key: 'alpha' Value: [0 ] > <2 Key: 'zeta' Value: [1 <1 Data: @1 > ] > ]");
}
