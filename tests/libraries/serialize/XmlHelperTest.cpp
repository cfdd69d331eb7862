/*
 * Checks how single values become XML attributes and come back, without writing or reading a
 * document. One direction compares the attributes XMLHelper makes, flattened to strings so that
 * order counts as well as content. The other feeds ParseValue with attributes built by hand, or
 * with the output of MakeAll for doubles, and looks at both the result and the target variable.
 * The cases within a parsing test share that target, so each one starts from what the previous one
 * left.
 */
#include "serialize/XMLHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// "name=value" pairs of attributes, in their order.
QStringList texts(QXmlStreamAttributes const& attributes)
{
    QStringList result;
    for (QXmlStreamAttribute const& attribute : attributes)
        result << attribute.name().toString() + "=" + attribute.value().toString();
    return result;
}

// Builds input for ParseValue directly, so a test can leave out an attribute or pair a type with a
// text that does not suit it.
QXmlStreamAttributes attributes(std::initializer_list<std::pair<char const*, char const*>> pairs)
{
    QXmlStreamAttributes result;
    for (auto const& [name, value] : pairs)
        result.append(QString::fromUtf8(name), QString::fromUtf8(value));
    return result;
}

} // namespace

TEST(XmlHelper, AttributesOfEachKindInOrder)
{
    using XMLHelper::MakeAll;
    // The ampersand is expected back as it is: attribute values are plain text here, not yet
    // escaped for XML.
    Types::String const text(QStringLiteral("a&b"));
    Serialize::ObjectId const id(7);
    EXPECT_EQ(texts(MakeAll(true)), QStringList({ "type=bool", "value=1" }));
    EXPECT_EQ(texts(MakeAll(false)), QStringList({ "type=bool", "value=0" }));
    EXPECT_EQ(texts(MakeAll(-5)), QStringList({ "type=int32_t", "value=-5" }));
    EXPECT_EQ(texts(MakeAll(5u)), QStringList({ "type=uint32_t", "value=5" }));
    EXPECT_EQ(texts(MakeAll(-9000000000LL)), QStringList({ "type=int64_t", "value=-9000000000" }));
    EXPECT_EQ(texts(MakeAll(18446744073709551615ULL)), QStringList({ "type=uint64_t", "value=18446744073709551615" }));
    // The length 5 is needed to get the NUL into the std::string at all; the value then ends at
    // that NUL, so "cd" is dropped.
    EXPECT_EQ(texts(MakeAll(std::string("ab\0cd", 5))), QStringList({ "type=String", "value=ab" }));
    // The cast picks the string pointer type, which a bare nullptr would not. A null pointer
    // yields no value attribute, which keeps it distinct from an empty string.
    EXPECT_EQ(
        texts(MakeAll(static_cast<Types::String const*>(nullptr))), QStringList({ "type=StringPtr", "isNull=1" }));
    EXPECT_EQ(texts(MakeAll(&text)), QStringList({ "type=StringPtr", "isNull=0", "value=a&b" }));
    EXPECT_EQ(texts(MakeAll(ImageRef { "images/x.png" })), QStringList({ "type=ImageRef", "ref=images/x.png" }));
    EXPECT_EQ(texts(MakeAll(Serialize::ObjectRef { id })), QStringList({ "type=ObjectRef", "value=7" }));
    EXPECT_EQ(texts(MakeAll(Serialize::BodyStart { "Timeline::Link", &id })),
        QStringList({ "type=Timeline::Link", "objectId=7" }));
    EXPECT_EQ(texts(MakeAll(Serialize::ArrayStart { 3 })), QStringList({ "type=Array", "size=3" }));
    EXPECT_EQ(texts(MakeAll(Serialize::ItemStart { 3 })), QStringList({ "type=Item", "index=3" }));
    // The required attributes of an item include its index, whereas those of a number are its type
    // alone.
    EXPECT_EQ(texts(XMLHelper::MakeRequired(Serialize::ItemStart { 3 })), QStringList({ "type=Item", "index=3" }));
    EXPECT_EQ(texts(XMLHelper::MakeRequired(5)), QStringList({ "type=int32_t" }));
    EXPECT_TRUE(XMLHelper::IsOpenTag(Serialize::ArrayStart {}));
    EXPECT_FALSE(XMLHelper::IsOpenTag(Serialize::ObjectRef {}));
}

TEST(XmlHelper, DoublesCarryTheirExactBytes)
{
    struct Case
    {
        double value;
        char const* text;
        char const* base64;
    };
    // The bytes are encoded most significant first: 1.0 is 3F F0 followed by six zero bytes, which
    // gives P/A and so on. A null base64 skips that comparison and leaves the round trip below as
    // the check.
    for (Case const c :
        { Case { 1.0, "1", "P/AAAAAAAAA=" }, Case { 0.5, "0.5", "P+AAAAAAAAA=" }, Case { 25.0, "25", "QDkAAAAAAAA=" },
            Case { 0.1234567, "0.123457", nullptr }, Case { 2e-7, "2e-07", nullptr }, Case { 0.1, "0.1", nullptr } }) {
        QStringList const made = texts(XMLHelper::MakeAll(c.value));
        ASSERT_EQ(made.size(), 3);
        EXPECT_EQ(made[1], QString("value=") + c.text);
        if (c.base64) {
            EXPECT_EQ(made[2], QString("binaryData=") + c.base64);
        }
        // Eight bytes make three Base64 groups of four characters, the last one padded, hence 12.
        EXPECT_EQ(made[2].size(), QString("binaryData=").size() + 12);
        double back = 0;
        ASSERT_TRUE(XMLHelper::ParseValue(back, XMLHelper::MakeAll(c.value)));
        // Exact equality shows that the value text is not the source: 0.1234567 is written as
        // 0.123457, which would read back as another number.
        EXPECT_EQ(back, c.value);
    }
    double const special[]
        = { std::numeric_limits<double>::infinity(), -0.0, std::numeric_limits<double>::denorm_min() };
    for (double const value : special) {
        // Starts at a value that none of the cases has, so a parse that stores nothing is noticed.
        double back = 1;
        ASSERT_TRUE(XMLHelper::ParseValue(back, XMLHelper::MakeAll(value)));
        // Needed for -0.0, which compares equal to 0.0 and would pass the next check with its sign
        // lost.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
        EXPECT_EQ(back, value);
    }
}

TEST(XmlHelper, ParsingChangesTheTargetOnlyOnSuccess)
{
    // 99 must survive four refusals: trailing characters, another type name although 12 would fit,
    // one more than the largest int, and a missing value.
    int number = 99;
    EXPECT_FALSE(XMLHelper::ParseValue(number, attributes({ { "type", "int32_t" }, { "value", "12x" } })));
    EXPECT_FALSE(XMLHelper::ParseValue(number, attributes({ { "type", "int64_t" }, { "value", "12" } })));
    EXPECT_FALSE(XMLHelper::ParseValue(number, attributes({ { "type", "int32_t" }, { "value", "2147483648" } })));
    EXPECT_FALSE(XMLHelper::ParseValue(number, attributes({ { "type", "int32_t" } })));
    EXPECT_EQ(number, 99);
    EXPECT_TRUE(XMLHelper::ParseValue(number, attributes({ { "type", "int32_t" }, { "value", "-2147483648" } })));
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(number, -2147483647 - 1);

    unsigned int positive = 4;
    EXPECT_FALSE(XMLHelper::ParseValue(positive, attributes({ { "type", "uint32_t" }, { "value", "-1" } })));
    EXPECT_EQ(positive, 4u);

    bool flag = false;
    // Any nonzero number tried here counts as true, but the word "true" is refused and leaves the
    // flag set.
    EXPECT_TRUE(XMLHelper::ParseValue(flag, attributes({ { "type", "bool" }, { "value", "7" } })));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(XMLHelper::ParseValue(flag, attributes({ { "type", "bool" }, { "value", "true" } })));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(XMLHelper::ParseValue(flag, attributes({ { "type", "bool" }, { "value", "0" } })));
    EXPECT_FALSE(flag);

    double real = 3.0;
    // The readable value alone is not enough for a double; binaryData is required.
    EXPECT_FALSE(XMLHelper::ParseValue(real, attributes({ { "type", "double" }, { "value", "1" } })));
    EXPECT_EQ(real, 3.0);
    EXPECT_TRUE(XMLHelper::ParseValue(real, attributes({ { "type", "double" }, { "binaryData", "AAA=" } })));
    EXPECT_EQ(real, 0.0); // fewer than eight bytes

    // The target also carries the expectation: its index must match the attribute. Had the refused
    // 3 been stored, the following parse of 2 would fail.
    Serialize::ItemStart item { 2 };
    EXPECT_FALSE(XMLHelper::ParseValue(item, attributes({ { "type", "Item" }, { "index", "3" } })));
    EXPECT_TRUE(XMLHelper::ParseValue(item, attributes({ { "type", "Item" }, { "index", "2" } })));

    Serialize::ObjectId id;
    // The type name is compared in the same way, and objectId must be a number.
    Serialize::BodyStart body { "Test::Leaf", &id };
    EXPECT_FALSE(XMLHelper::ParseValue(body, attributes({ { "type", "Test::Leaf" }, { "objectId", "x1" } })));
    EXPECT_FALSE(XMLHelper::ParseValue(body, attributes({ { "type", "Test::Node" }, { "objectId", "1" } })));
    EXPECT_TRUE(XMLHelper::ParseValue(body, attributes({ { "type", "Test::Leaf" }, { "objectId", "1" } })));
}

TEST(XmlHelper, SharedStringsAreNullUnlessFullyPresent)
{
    // A non-null start proves that isNull="1" really sets the pointer to null, even with a value
    // attribute present.
    Types::String const* text = reinterpret_cast<Types::String const*>(0x1); // never dereferenced
    EXPECT_TRUE(
        XMLHelper::ParseValue(text, attributes({ { "type", "StringPtr" }, { "isNull", "1" }, { "value", "x" } })));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(XMLHelper::ParseValue(text, attributes({ { "type", "StringPtr" }, { "isNull", "0" } })));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(XMLHelper::ParseValue(text, attributes({ { "type", "StringPtr" }, { "isNull", "no" } })));
    EXPECT_EQ(text, nullptr);
    // An empty value is still a present string, so a new object is expected instead of null. The
    // caller owns it and deletes it below.
    ASSERT_TRUE(
        XMLHelper::ParseValue(text, attributes({ { "type", "StringPtr" }, { "isNull", "0" }, { "value", "" } })));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isEmpty());
    delete text;
}
