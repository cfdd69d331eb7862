/*
 * Checks how property trees become JSON text and come back. PropertyJson converts a whole tree,
 * and its tests look at types, order, escapes and rejected input. PropertySerializer wraps the
 * tree in an object with a single member named after the root, and a flag decides whether the
 * children go along. On bad input Deserialize leaves the target as it was, while DeserializePrefix
 * keeps the entries that were complete before the break.
 */
#include "Korrin/Core/PropertyJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Korrin::Core;

namespace {

// Builds a tree of the values that are easiest to lose in text: characters that need escaping, the
// limits of 64-bit integers, an undefined ratio, an empty child and an empty list inside a list.
Property Sample()
{
    Property tree("preset");
    tree.SetChildT("zeta", std::string("Übung – 日本 \"quoted\" back\\slash\nline\ttab\x01"));
    tree.SetChildT("alpha", std::numeric_limits<long long>::min());
    tree.SetChildT("max", std::numeric_limits<long long>::max());
    tree.SetChildT("flag", false);
    tree.SetChildT("gain", 0.1);
    // A whole number held as a double must be written so that it does not come back as an integer;
    // the round trip checks its type.
    tree.SetChildT("whole", 2.0);
    tree["nested"].SetChildT("fps", Ratio { 30000, 1001 });
    tree["nested"].SetChildT("rate", Ratio { 0, 0 });
    // Looking up a missing name on a tree that is not const creates it, so this statement alone
    // adds a child without a value.
    tree["nested"]["empty"];
    Property list("list");
    list.SetArrayType();
    list.Add(Property("", "/a.zvrj"));
    Property inner;
    inner.SetArrayType();
    list.Add(inner);
    tree.Add(list);
    return tree;
}

TEST(PropertyJson, RoundTripKeepsNamesOrderTypesAndText)
{
    const Property tree = Sample();
    const Property back = PropertyJson::Read(PropertyJson::Write(tree), "preset");
    ASSERT_EQ(tree.Count(), back.Count());
    for (std::size_t i = 0; i < tree.Count(); ++i)
        EXPECT_EQ(tree[i].GetName(), back[i].GetName()); // document order, not sorted
    EXPECT_EQ(tree["zeta"].GetString(), back["zeta"].GetString());
    EXPECT_EQ(std::numeric_limits<long long>::min(), back["alpha"].GetInt64());
    EXPECT_EQ(std::numeric_limits<long long>::max(), back["max"].GetInt64());
    EXPECT_EQ(Property::TypeBool, back["flag"].GetType());
    EXPECT_EQ(Property::TypeDouble, back["gain"].GetType());
    EXPECT_DOUBLE_EQ(0.1, back["gain"].GetDouble());
    EXPECT_EQ(Property::TypeDouble, back["whole"].GetType());
    EXPECT_EQ((Ratio { 30000, 1001 }), back["nested"]["fps"].GetRatio());
    // The ratio 0/0 is written as the word "original", and GetRatio turns that word back into 0/0.
    EXPECT_EQ("original", back["nested"]["rate"].GetString());
    EXPECT_EQ((Ratio { 0, 0 }), back["nested"]["rate"].GetRatio());
    EXPECT_EQ(Property::TypeNone, back["nested"]["empty"].GetType());
    EXPECT_TRUE(back["nested"].ChildExists("empty"));
    EXPECT_EQ(Property::TypeArray, back["list"].GetType());
    EXPECT_EQ("/a.zvrj", back["list"][std::size_t(0)].GetString());
    EXPECT_EQ(Property::TypeArray, back["list"][1].GetType());
    // Writing what was read gives the same text.
    EXPECT_EQ(PropertyJson::Write(tree), PropertyJson::Write(back));
}

TEST(PropertyJson, EscapesAndNumbersFromOtherWriters)
{
    const Property node
        = PropertyJson::Read(R"( { "s" : "\u00e9\ud83d\ude00\/\b" , "n": -12.5e1, "big": 123456789012345678901234 } )");
    EXPECT_EQ("é😀/\b", node["s"].GetString());
    EXPECT_DOUBLE_EQ(-125.0, node["n"].GetDouble());
    EXPECT_EQ(Property::TypeDouble, node["big"].GetType());
}

TEST(PropertyJson, BadTextThrows)
{
    // A thousand opened lists, to see that deep nesting ends in the ordinary exception too.
    const std::string deep(1000, '[');
    // Besides texts that break off, these include a trailing comma, text after the end, half of a
    // surrogate pair, a raw tab inside a string, an unknown escape, a sign without digits and a
    // name without quotes.
    const char* const cases[] = { "", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"\\ud800\"", "tru", "{\"a\" 1}",
        "\"tab\there\"", "\"\\q\"", "[1 2]", "-", "{1:2}" };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PropertyJson::Read(text), PropertyException);
    }
    EXPECT_THROW(PropertyJson::Read(deep), PropertyException);
}

TEST(PropertySerializer, OneMemberNamedByTheRoot)
{
    Property recent("recent");
    recent.SetArrayType();
    recent.Add(Property("", "/a.zvrj"));
    recent.Add(Property("", "/b.zvrj"));
    std::string text;
    PropertySerializer::Serialize(recent, DataOutputString::Create(&text), true);
    EXPECT_EQ(R"({"recent":["/a.zvrj","/b.zvrj"]})", text);

    Property read("other");
    PropertySerializer::Deserialize(read, DataInputString::Create(&text), true);
    EXPECT_EQ(recent, read);

    std::string bare;
    // With the flag off, the name and the list type are still written but the entries are not.
    PropertySerializer::Serialize(recent, DataOutputString::Create(&bare), false);
    EXPECT_EQ(R"({"recent":[]})", bare);
    // The text holds two entries and so does the target from the earlier read. With the flag off
    // the result is still an empty list, so old entries are dropped and new ones are skipped.
    PropertySerializer::Deserialize(read, DataInputString::Create(&text), false);
    EXPECT_EQ(Property::TypeArray, read.GetType());
    EXPECT_EQ(0u, read.Count());

    const Property kept = Sample();
    // The first text is not an object, the second has two members where one root is expected, and
    // the third breaks off. The last matters most: nothing read before the break may reach the
    // tree.
    for (const std::string& bad : { std::string("[1]"), std::string("{\"a\":1,\"b\":2}"), std::string("{\"a\":") }) {
        SCOPED_TRACE(bad);
        Property tree = kept;
        EXPECT_THROW(PropertySerializer::Deserialize(tree, DataInputString::Create(&bad), true), PropertyException);
        EXPECT_EQ(kept, tree); // unchanged
    }
}

} // namespace

namespace {

// Text that breaks off keeps what was complete before the break; text that never began leaves the tree alone.
TEST(PropertySerializer, PrefixOfABrokenText)
{
    const std::string whole = R"({"recent":["/a.zvrj","/b.zvrj","/c.zvrj"]})";
    struct Case
    {
        std::size_t length;
        std::vector<std::string> strings;
    };
    // The whole text has 42 characters. At 40 the closing brackets are missing but all three
    // strings are complete. At 30 the cut falls right after the second string's closing quote, so
    // it counts; at 28 it falls inside that string, which is dropped. At 12 the list has been
    // opened, so the old content is already replaced by an empty list. At 3 the member name is
    // unfinished and the tree is left alone.
    const Case cases[] = { { whole.size(), { "/a.zvrj", "/b.zvrj", "/c.zvrj" } },
        { whole.size() - 2, { "/a.zvrj", "/b.zvrj", "/c.zvrj" } }, { 30, { "/a.zvrj", "/b.zvrj" } },
        { 28, { "/a.zvrj" } }, { 12, {} }, { 3, { "unchanged" } }, { 0, { "unchanged" } } };
    for (const Case& c : cases) {
        const std::string text = whole.substr(0, c.length);
        SCOPED_TRACE(text);
        Property tree("old");
        tree.SetArrayType();
        tree.Add(Property("", "unchanged"));
        // A shortened text always throws, even when entries were kept, so a caller learns that the
        // result is partial.
        if (c.length == whole.size())
            PropertySerializer::DeserializePrefix(tree, DataInputString::Create(&text));
        else
            EXPECT_THROW(
                PropertySerializer::DeserializePrefix(tree, DataInputString::Create(&text)), PropertyException);
        std::vector<std::string> strings;
        for (std::size_t i = 0; i < tree.Count(); ++i) {
            if (tree[i].IsString())
                strings.push_back(tree[i].GetString());
        }
        EXPECT_EQ(c.strings, strings);
    }
    // This text is complete JSON but has two members, so there is no single root to take, and the
    // tree stays untouched.
    const std::string two = R"({"a":[],"b":[]})";
    Property tree("kept");
    EXPECT_THROW(PropertySerializer::DeserializePrefix(tree, DataInputString::Create(&two)), PropertyException);
    EXPECT_EQ(Property("kept"), tree);
}

} // namespace
