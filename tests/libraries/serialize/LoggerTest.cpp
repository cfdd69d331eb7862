/*
 * Pins down the text that dumping an object writes and what the logger remembers between dumps. An
 * object's body is printed once under its id, and later dumps give only a short hash of that id
 * unless a full dump is asked for. That memory outlasts a single stream and is shared by the tests
 * and by threads, so the tests create their own objects, whose new ids have not been printed yet.
 */
#include "TestRecords.h"

#include "serialize/FormatterLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace SerializeTest;
using Serialize::FormatterLog;
using Serialize::ILogger;

namespace {

// Each call uses a new stream, so a shortened second dump proves that the memory of printed
// objects is not tied to the stream.
std::string hashDump(Serialize::ISerializable const* object)
{
    std::ostringstream stream;
    ILogger::hashDump(stream, object);
    return stream.str();
}

std::string fullDump(Serialize::ISerializable const* object)
{
    std::ostringstream stream;
    ILogger::fullDump(stream, object);
    return stream.str();
}

std::string idOf(Serialize::ISerializable const& object)
{
    return std::to_string(object.GetObjectId().value());
}
std::string hashOf(Serialize::ISerializable const& object)
{
    return FormatterLog::hash(object.GetObjectId().value());
}

} // namespace

// The literal strings fail the test if the hash function changes; 0 gives NULL, which is also how
// a null pointer is printed.
TEST(DumpLogger, HashIsFourLettersStableAcrossRuns)
{
    struct Case
    {
        unsigned long long value;
        char const* hash;
    };
    for (Case const c :
        { Case { 0, "NULL" }, Case { 1, "KCFN" }, Case { 2, "KBGN" }, Case { 7, "KEDN" }, Case { 42, "OMLJ" } })
        EXPECT_EQ(FormatterLog::hash(c.value), c.hash) << c.value;
    EXPECT_EQ(FormatterLog::hash(~0ull).size(), 4u);
}

TEST(DumpLogger, FirstDumpPrintsTheBodyLaterOnlyTheReference)
{
    Leaf leaf;
    leaf.number = 3;
    leaf.ratio = 0.1234567;
    // The ratio 0.1234567 is expected as 0.123457, that is, with six significant digits.
    std::string const body = " { <Test::Leaf oid=" + idOf(leaf) + "> number: 3 ratio: 0.123457 /<Test::Leaf> }";
    EXPECT_EQ(hashDump(&leaf), body + " #" + hashOf(leaf));
    EXPECT_EQ(hashDump(&leaf), " #" + hashOf(leaf));
    // A full dump prints the body again.
    EXPECT_EQ(fullDump(&leaf), body + " #" + hashOf(leaf));
    EXPECT_EQ(hashDump(nullptr), " #NULL");
}

TEST(DumpLogger, FullDumpReprintsMembersButOnlyReferencesKnownPointees)
{
    Node known, node;
    node.peer = &known;
    node.children = { &known, &known };
    // Both objects must be known before the full dump, otherwise the body of known would be
    // printed too and the last search for its oid would find it.
    hashDump(&known);
    hashDump(&node);

    node.label = "changed";
    std::string const text = fullDump(&node);
    std::string const ref = "#" + hashOf(known);
    EXPECT_EQ(text.find(" { <Test::Node oid=" + idOf(node) + "> label: changed"), 0u) << text;
    EXPECT_NE(text.find(" peer: " + ref + " "), std::string::npos) << text;
    EXPECT_NE(text.find(" children: [(2) Data: " + ref + ",  Data: " + ref + ",  ]"), std::string::npos) << text;
    // The leaf is held by value, so its body is printed in place, unlike the pointees, which
    // appear as references.
    EXPECT_NE(text.find(" leaf: { <Test::Leaf oid=" + idOf(node.leaf) + ">"), std::string::npos) << text;
    EXPECT_NE(text.find(" title: <NULL> "), std::string::npos) << text;
    EXPECT_NE(text.find(" leafPointer: #NULL "), std::string::npos) << text;
    EXPECT_EQ(text.find("oid=" + idOf(known)), std::string::npos) << text;
    // The last 6 characters are a space, the # and the four letters of the hash.
    EXPECT_EQ(text.substr(text.size() - 6), " #" + hashOf(node));
}

TEST(DumpLogger, NewPointeeIsPrintedAfterTheDumpedObject)
{
    Node a, fresh;
    a.peer = &fresh;
    std::string const text = hashDump(&a);
    // The body of a starts at 0, the body of fresh follows, and the closing reference to a still
    // comes last.
    auto const aBody = text.find(" { <Test::Node oid=" + idOf(a) + ">");
    auto const freshBody = text.find(" { <Test::Node oid=" + idOf(fresh) + ">");
    EXPECT_EQ(aBody, 0u);
    ASSERT_NE(freshBody, std::string::npos);
    EXPECT_LT(aBody, freshBody);
    EXPECT_EQ(text.substr(text.size() - 6), " #" + hashOf(a));
}

TEST(DumpLogger, RawAddressesPrintAsHashes)
{
    int value = 0;
    std::ostringstream stream;
    // The cast to void const* selects the dump for raw addresses, which marks the hash with ?
    // instead of #.
    ILogger::hashDump(stream, static_cast<void const*>(&value));
    EXPECT_EQ(stream.str(), " ?" + FormatterLog::hash(reinterpret_cast<std::uintptr_t>(&value)));

    std::map<void const*, std::set<void const*>> const relations { { &value, { &value } } };
    std::ostringstream mapStream;
    Serialize::GetLogger(mapStream) & relations;
    std::string const h = FormatterLog::hash(reinterpret_cast<std::uintptr_t>(&value));
    EXPECT_EQ(mapStream.str(), " [(1) Key: ?" + h + " Value: [(1) Data: ?" + h + ",  ],  ]");
}

TEST(DumpLogger, MemoryOfPrintedObjectsStaysBounded)
{
    constexpr std::size_t capacity = Serialize::Serializer<ILogger>::loggerCapacity;
    std::ostringstream sink;
    // Running 1000 objects past the capacity shows that the count stays bounded after the limit is
    // reached; one entry above it is allowed.
    for (std::size_t i = 0; i < capacity + 1000; ++i) {
        Leaf copy; // every change notification dumps a fresh copy with a new id
        ILogger::hashDump(sink, &copy);
        ASSERT_LE(Serialize::GetLogger(sink).KnownObjectCount(), capacity + 1);
    }
}

TEST(DumpLogger, DumpsFromTwoThreadsDoNotInterfere)
{
    std::vector<std::unique_ptr<Leaf>> leaves;
    for (int i = 0; i < 400; ++i)
        leaves.push_back(std::make_unique<Leaf>());
    auto dumpAll = [&leaves](int from) {
        std::ostringstream stream;
        for (int i = from; i < from + 200; ++i)
            ILogger::hashDump(stream, leaves[i].get());
    };
    // The threads take separate halves, 200 to 399 here and 0 to 199 below, and each writes to its
    // own stream, so they share only the logger's memory.
    std::thread other(dumpAll, 200);
    dumpAll(0);
    other.join();
    // Every leaf must now give only its reference, including those the other thread printed, so no
    // record was lost.
    for (auto const& leaf : leaves)
        EXPECT_EQ(hashDump(leaf.get()), " #" + hashOf(*leaf));
}
