/*
 * Checks the property tree that settings are kept in: named nodes that hold a typed value, named
 * children or an ordered list. Values go in through SetChildT or by assignment and come out
 * through typed getters, which convert from text where the text allows it and throw otherwise.
 * Reading a missing child is harmless on a const tree, while the same lookup on a mutable tree
 * creates the child. Copies share nothing with their source.
 */
#include "Korrin/Core/Property.h"

#include <gtest/gtest.h>

using Korrin::Core::Property;
using Korrin::Core::PropertyException;
using Korrin::Core::Ratio;

namespace {

TEST(Property, SetChildTStoresTypedValuesAndOverwrites)
{
    Property tree("codec");
    tree.SetChildT("codec_id", std::string("h264"));
    tree.SetChildT("literal", "abc");
    tree.SetChildT("global_header", true);
    // Larger than a 32-bit integer can hold, so a narrower store on the way would show.
    tree.SetChildT("bitrate", 3000000000LL);
    tree.SetChildT("int", -5);
    tree.SetChildT("unsigned", 7u);
    tree.SetChildT("fps", Ratio { 30000, 1001 });
    tree.SetChildT("gain", 0.5);

    EXPECT_EQ(Property::TypeObject, tree.GetType());
    EXPECT_EQ("h264", tree["codec_id"].GetString());
    // A character pointer converts to bool more readily than to std::string in C++, so a literal
    // could silently be stored as true. This makes sure it stays text.
    EXPECT_TRUE(tree["literal"].IsString());
    EXPECT_TRUE(tree["global_header"].GetBool());
    EXPECT_EQ(3000000000LL, tree["bitrate"].GetInt64());
    // Plain and unsigned integers are both widened to the single 64-bit type, so readers have one
    // integer getter to use.
    EXPECT_EQ(Property::TypeInt64, tree["int"].GetType());
    EXPECT_EQ(-5, tree["int"].GetInt64());
    EXPECT_EQ(7, tree["unsigned"].GetInt64());
    EXPECT_EQ((Ratio { 30000, 1001 }), tree["fps"].GetRatio());
    EXPECT_EQ("30000/1001", tree["fps"].GetString());
    EXPECT_DOUBLE_EQ(0.5, tree["gain"].GetDouble());

    tree.SetChildT("codec_id", std::string("vp9"));
    EXPECT_EQ("vp9", tree["codec_id"].GetString());
    EXPECT_EQ(8u, tree.Count()); // overwritten, not appended
}

TEST(Property, MissingChildrenReadEmptyAndTypedReadsThrow)
{
    // The const matters here: it selects the lookup that returns an empty node for a missing name,
    // which can be followed further, as in ["x"]["y"]. Text reads as empty, while the typed
    // getters throw because there is nothing to convert.
    const Property tree("root");
    EXPECT_FALSE(tree.ChildExists("x"));
    EXPECT_EQ("", tree["x"].GetString());
    EXPECT_EQ(Property::TypeNone, tree["x"]["y"].GetType());
    EXPECT_THROW(tree["x"].GetInt64(), PropertyException);
    EXPECT_THROW(tree["x"].GetBool(), PropertyException);
    EXPECT_THROW(tree["x"].GetRatio(), PropertyException);
    EXPECT_THROW(tree["x"].GetDouble(), PropertyException);
    EXPECT_FALSE(tree.ChildExists("x")); // the const lookup created nothing

    Property mutableTree("root");
    // Without const, both levels are created on the way to the assignment.
    mutableTree["a"]["b"] = "deep";
    EXPECT_TRUE(mutableTree.ChildExists("a"));
    EXPECT_EQ("deep", mutableTree["a"]["b"].GetString());
}

TEST(Property, ConversionsFromText)
{
    struct Case
    {
        const char* text;
        bool intOk;
        long long intValue;
        bool boolOk;
        bool boolValue;
        bool ratioOk;
        Ratio ratio;
    };
    // Conversion needs the whole text to match. "1" and "0" are valid as integer and as bool, but
    // 42 is no bool, "true" is no integer and "12abc" is neither. A ratio needs both parts, so
    // "25/" fails and a plain "42" is not read as 42/1; "original" stands for 0/0. The 20-digit
    // number is beyond the 64-bit maximum of 9223372036854775807 and throws instead of wrapping or
    // being clipped.
    const Case cases[] = {
        { "42", true, 42, false, false, false, {} },
        { "-7", true, -7, false, false, false, {} },
        { "1", true, 1, true, true, false, {} },
        { "0", true, 0, true, false, false, {} },
        { "true", false, 0, true, true, false, {} },
        { "false", false, 0, true, false, false, {} },
        { "12abc", false, 0, false, false, false, {} },
        { "", false, 0, false, false, false, {} },
        { "25/1", false, 0, false, false, true, { 25, 1 } },
        { "-1/-1", false, 0, false, false, true, { -1, -1 } },
        { "0/0", false, 0, false, false, true, { 0, 0 } },
        { "original", false, 0, false, false, true, { 0, 0 } },
        { "25/", false, 0, false, false, false, {} },
        { "99999999999999999999", false, 0, false, false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Property node("n", c.text);
        // Each getter is tried on each text, so a conversion that accepts too much fails here as
        // well as one that accepts too little.
        if (c.intOk)
            EXPECT_EQ(c.intValue, node.GetInt64());
        else
            EXPECT_THROW(node.GetInt64(), PropertyException);
        if (c.boolOk)
            EXPECT_EQ(c.boolValue, node.GetBool());
        else
            EXPECT_THROW(node.GetBool(), PropertyException);
        if (c.ratioOk)
            EXPECT_EQ(c.ratio, node.GetRatio());
        else
            EXPECT_THROW(node.GetRatio(), PropertyException);
    }
}

TEST(Property, ArraysKeepOrderAndCopiesAreIndependent)
{
    Property list("recent");
    list.SetArrayType();
    EXPECT_EQ(Property::TypeArray, list.GetType());
    list.Add(Property("", "/a.zvrj"));
    list.Add(Property("", "/b.zvrj"));
    ASSERT_EQ(2u, list.Count());
    // The cast makes the index plain: a bare 0 is also a null pointer constant, and the same
    // operator accepts names.
    EXPECT_EQ("/a.zvrj", list[std::size_t(0)].GetString());
    EXPECT_EQ("/b.zvrj", list[1].GetString());
    // An index past the end throws even on a mutable list; unlike a missing name, it does not
    // create an entry.
    EXPECT_THROW(list[2], std::out_of_range);

    Property copy = list;
    // Changing an element of the copy shows that the elements were copied too, not shared.
    copy[std::size_t(0)] = "/changed";
    EXPECT_EQ("/a.zvrj", list[std::size_t(0)].GetString());
    EXPECT_NE(copy, list);
}

} // namespace
