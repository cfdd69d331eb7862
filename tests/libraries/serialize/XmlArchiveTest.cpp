/*
 * Checks the XML form of archives: the exact text written, round trips of values, and what reading
 * makes of reordered, damaged or oversized documents. There are two ways to read: readXml joins
 * ParserQDS and Deserializer directly and shows their tolerance, while readGuarded goes through
 * ReadArchiveAs, which answers a refused document with null. Documents come from writeXml, from
 * archiveOf around a hand-written body, or from edits to written text. Strings that are read
 * belong to the ObjectStorage, so it must outlive the objects pointing to them. Nodes do not
 * delete what they point to, so the tests do that themselves.
 */
#include "ProcessorTime.h"
#include "TestRecords.h"

#include "serialize/Deserializer.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/ParserQDS.h"
#include "serialize/XmlArchive.h"

#include "Types/String.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace SerializeTest;

namespace {

// Writes one root through the graph writer and the XML formatter and returns the finished
// document. The image map is there because the formatter needs a receiver for picture content; it
// is dropped afterwards.
QByteArray writeXml(Serialize::ISerializable const* root)
{
    QByteArray xml;
    QMap<QString, QByteArray> images;
    Serialize::LocalContentReceiver receiver(images);
    std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
    (*writer) & root;
    // The writer uses the formatter, so it goes first. The formatter completes the document when
    // it is destroyed, which has to happen before the return: left to the end of the function, it
    // would come after the result is taken.
    writer.reset();
    formatter.reset();
    return xml;
}

// Reads with the plain chain (no guard), as the parser's own tolerance rules apply.
template <class T> std::unique_ptr<T> readXml(QByteArray const& xml, Serialize::ObjectStorage& storage)
{
    QMap<QString, QByteArray> const images;
    Serialize::LocalContentExtractor extractor(images);
    ParserQDS parser(xml, extractor, storage);
    Serialize::Deserializer reader(parser);
    Serialize::ISerializable* root = nullptr;
    (reader) & root;
    // Whatever the document held, a finished read must leave the parser with one entry on its
    // stack and no skipping in progress. A body that was entered and not left again would show
    // here, in every test using this function.
    EXPECT_EQ(parser.StackSize(), 1);
    EXPECT_EQ(parser.SkipDepth(), 0);
    if (!root) {
        // Without a root the objects created stay with the reader's caller.
        for (auto* object : reader.CreatedObjects())
            delete object;
    }
    return std::unique_ptr<T>(dynamic_cast<T*>(root));
}

// Returns null for a refused archive. Otherwise the caller owns the root, and also the objects it
// reaches through pointers.
template <class T> T* readGuarded(QByteArray const& xml, Serialize::ObjectStorage& storage)
{
    QMap<QString, QByteArray> const images;
    Serialize::LocalContentExtractor extractor(images);
    return Serialize::ReadArchiveAs<T>(xml, extractor, storage);
}

// An archive of one object of `type` (id 5) whose body is `body`, in the layout the writer makes.
QByteArray archiveOf(char const* type, QString const& body)
{
    // The type goes into both the record and the body, which have to agree. The two-argument form
    // of arg fills both places in one pass, so a percent sign followed by a digit in the body
    // would not be taken for a placeholder. The single record has no holder and no refs, so
    // objects held by value inside the body are not declared.
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<Archive>
    <RootObject type="Predeclarator" objectId="1">
        <predeclarations type="Array" size="1">
            <Item type="Item" index="1">
                <Data type="Predeclare" objectId="2">
                    <typeName type="String" value="%1"/>
                    <oid type="ObjectRef" value="5"/>
                    <poid type="ObjectRef" value="0"/>
                    <refs type="Array" size="0"/>
                </Data>
            </Item>
        </predeclarations>
    </RootObject>
    <RootObject type="%1" objectId="5">%2</RootObject>
    <RootRef type="ObjectRef" value="5"/>
</Archive>
)")
        .arg(type, body)
        .toUtf8();
}

} // namespace

TEST(XmlArchive, DocumentHasTheDocumentedFormExactly)
{
    Pen pen;
    pen.color = 255;
    pen.width = 2;
    QString text = QString::fromUtf8(writeXml(&pen));
    // The ids of the engine's own records change from run to run, so they are masked while the
    // type is kept through the captured group. The raw string needs its own delimiter because the
    // pattern contains a closing parenthesis followed by a quote.
    text.replace(
        QRegularExpression(R"x(type="(Predeclarator|Predeclare)" objectId="\d+")x"), R"(type="\1" objectId="?")");
    // The pen's id is known and stays in the comparison: it fills three places in the expected
    // text, namely the record, the body and the root reference.
    QString const id = QString::number(pen.GetObjectId().value());
    EXPECT_EQ(text,
        QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<Archive>
    <RootObject type="Predeclarator" objectId="?">
        <predeclarations type="Array" size="1">
            <Item type="Item" index="1">
                <Data type="Predeclare" objectId="?">
                    <typeName type="String" value="Test::Pen"/>
                    <oid type="ObjectRef" value="%1"/>
                    <poid type="ObjectRef" value="0"/>
                    <refs type="Array" size="0"/>
                </Data>
            </Item>
        </predeclarations>
    </RootObject>
    <RootObject type="Test::Pen" objectId="%1">
        <color type="uint32_t" value="255"/>
        <width type="int32_t" value="2"/>
    </RootObject>
    <RootRef type="ObjectRef" value="%1"/>
</Archive>
)")
            .arg(id));
}

TEST(XmlArchive, FormatterAloneLeavesACompleteDocument)
{
    QByteArray xml;
    QMap<QString, QByteArray> images;
    Serialize::LocalContentReceiver receiver(images);
    {
        // Created and destroyed at once; the document is compared after the block, when the
        // formatter has completed it.
        std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
    }
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Archive/>\n");

    // A raw address is refused; what came before still forms a whole document.
    QByteArray second;
    {
        std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(second, receiver));
        // BodyStart takes the id by address, so it needs a variable that lives through the call.
        Serialize::ObjectId const id(3);
        formatter->write(Serialize::BodyStart { "Test::Leaf", &id });
        // A name is held back until the next value, which becomes an element of that name:
        // "number" followed by 4 gives the number element.
        formatter->write(Serialize::Name { "number" });
        formatter->write(4);
        formatter->write(Serialize::Name { "dropped" });
        formatter->write(Serialize::ItemStart { 1 }); // an item is always "Item", the pending name is lost
        formatter->write(Serialize::ItemEnd {});
        try {
            // The exception is caught inside the block, so the formatter lives on and is destroyed
            // normally at the closing brace.
            formatter->write(static_cast<void const*>(&id));
            FAIL() << "no exception";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(), "this method can not be called");
        }
    }
    // No BodyEnd was written, yet RootObject is closed: the formatter ends whatever is still open.
    // The refused address leaves no trace in the text.
    EXPECT_EQ(second,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Archive>\n"
        "    <RootObject type=\"Test::Leaf\" objectId=\"3\">\n"
        "        <number type=\"int32_t\" value=\"4\"/>\n"
        "        <Item type=\"Item\" index=\"1\"/>\n"
        "    </RootObject>\n</Archive>\n");
}

TEST(XmlArchive, RoundTripKeepsEveryValueKind)
{
    struct Case
    {
        char const* what;
        QString text;
        QString expected; // what reads back
    };
    // Stands in for each character that XML cannot carry, so the length of a text in UTF-16 units
    // is kept in the cases below.
    QString const replacement { QChar(QChar::ReplacementCharacter) };
    // The first four texts and the empty one must come back unchanged. In the other three, control
    // characters, a lone surrogate and the two non-characters are each replaced one for one.
    Case const cases[] = {
        { "plain", "clip", "clip" },
        { "non-ASCII", QString::fromUtf8("Über ∑ 日本 \xF0\x9F\x8E\xAC"),
            QString::fromUtf8("Über ∑ 日本 \xF0\x9F\x8E\xAC") },
        { "markup", "a & b < c > \"d\" 'e'", "a & b < c > \"d\" 'e'" },
        { "whitespace", "tab\there\nline\r\nend  ", "tab\there\nline\r\nend  " },
        { "control", QString("bell") + QChar(7) + "x" + QChar(1), "bell" + replacement + "x" + replacement },
        { "lone surrogate", QString("a") + QChar(0xD800) + "b", "a" + replacement + "b" },
        { "non-characters", QString("a") + QChar(0xFFFE) + QChar(0xFFFF), "a" + replacement + replacement },
        { "empty", "", "" },
    };
    for (Case const& c : cases) {
        Node node;
        // The node just points to the title, which therefore has to live until the node is
        // written.
        Types::String const title(c.text);
        node.title = &title;
        node.label = c.text.toStdString();
        // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating
        // point would change it. The next two values are the largest of their unsigned types.
        node.count = -9007199254740993LL;
        node.big = 18446744073709551615ULL;
        node.small = 4294967295u;
        node.flag = true;
        // Has seven decimals, one more than the usual six, and is compared exactly below: a
        // printed value of default precision would not be enough to restore it.
        node.leaf.ratio = 0.1234567;
        // The smallest 32-bit integer, written as a difference because 2147483648 does not fit an
        // int literal.
        node.leaf.number = -2147483647 - 1;
        Serialize::ObjectStorage storage;
        QByteArray const xml = writeXml(&node);
        // XML parsers turn a raw tab or line break inside an attribute into a blank, so these have
        // to be written as character references to survive. Blanks at the end stay as they are.
        if (c.text.startsWith("tab")) {
            EXPECT_TRUE(xml.contains("value=\"tab&#9;here&#10;line&#13;&#10;end  \""));
        }
        auto const back = readXml<Node>(xml, storage);
        ASSERT_TRUE(back) << c.what;
        ASSERT_TRUE(back->title) << c.what;
        EXPECT_EQ(*back->title, c.expected) << c.what;
        // A byte string holds UTF-8: a lone surrogate never gets that far.
        bool const lossless = QString::fromStdString(node.label) == c.text;
        // If the conversion to a byte string already changed the text, the label holds the changed
        // form, and it is that form which must come back.
        EXPECT_EQ(QString::fromStdString(back->label), lossless ? c.expected : QString::fromStdString(node.label))
            << c.what;
        // Everything after the text still arrives: the document stayed well formed.
        EXPECT_EQ(back->count, -9007199254740993LL) << c.what;
        EXPECT_EQ(back->big, 18446744073709551615ULL) << c.what;
        EXPECT_EQ(back->small, 4294967295u) << c.what;
        EXPECT_TRUE(back->flag) << c.what;
        EXPECT_EQ(back->leaf.ratio, 0.1234567) << c.what;
        EXPECT_EQ(back->leaf.number, -2147483647 - 1) << c.what;
    }

    // A byte string is cut at a zero byte; a null shared string stays null, an empty one empty.
    Node node;
    // The length is given because the constructor for literals would stop at the zero byte itself:
    // 6 characters, the zero and 5 more make 12.
    node.label = std::string("before\0after", 12);
    Serialize::ObjectStorage storage;
    auto const back = readXml<Node>(writeXml(&node), storage);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, "before");
    EXPECT_EQ(back->title, nullptr);
    // A null title must not leave an empty string behind in the storage.
    EXPECT_EQ(storage.StringCount(), 0);
}

TEST(XmlArchive, ManyDistinctShortTextsAllReadBack)
{
    // The reader shares one copy of each short text it meets, up to a bounded number of them: an archive with far more
    // distinct numbers than that reads back whole, those met after the table is full as well.
    Node node;
    for (int i = 0; i < 5000; ++i) {
        node.leaves.emplace_back();
        // The numbers run from -3000 to 31993 in steps of 7, so no two are equal. Eighths are
        // exact in binary, which allows the exact comparison of the ratios.
        node.leaves.back().number = i * 7 - 3000;
        node.leaves.back().ratio = i / 8.0;
    }
    Serialize::ObjectStorage storage;
    auto const back = readXml<Node>(writeXml(&node), storage);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->leaves.size(), node.leaves.size());
    // Differences are counted and reported once, instead of in up to 5000 separate failures.
    int mismatches = 0;
    for (std::size_t i = 0; i < node.leaves.size(); ++i) {
        if (back->leaves[i].number != node.leaves[i].number || back->leaves[i].ratio != node.leaves[i].ratio)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(XmlArchive, ReaderFindsElementsByNameAndTypeWhateverTheirOrder)
{
    struct Case
    {
        char const* what;
        char const* body;
        int number;
        double ratio;
    };
    // The expected numbers show the rules. A field takes the element with both its name and its
    // type, wherever it stands in the body, and unknown elements are passed over. A field that is
    // missing, has another type or cannot be parsed as a whole, like "4x", keeps its default of 0.
    // A double is read from its binaryData: the value text alone leaves the ratio at 0.
    Case const cases[] = {
        { "in order",
            R"(<number type="int32_t" value="4"/><ratio type="double" value="0.5" binaryData="P+AAAAAAAAA="/>)", 4,
            0.5 },
        { "reversed",
            R"(<ratio type="double" value="0.5" binaryData="P+AAAAAAAAA="/><number type="int32_t" value="4"/>)", 4,
            0.5 },
        { "extra element", R"(<bogus type="int32_t" value="1"/><number type="int32_t" value="4"/>)", 4, 0.0 },
        { "missing field", R"(<ratio type="double" value="0.5" binaryData="P+AAAAAAAAA="/>)", 0, 0.5 },
        { "other type", R"(<number type="int64_t" value="4"/><ratio type="double" binaryData="P+AAAAAAAAA="/>)", 0,
            0.5 },
        { "bad number", R"(<number type="int32_t" value="4x"/><ratio type="double" binaryData="P+AAAAAAAAA="/>)", 0,
            0.5 },
        { "double without bytes", R"(<number type="int32_t" value="4"/><ratio type="double" value="0.5"/>)", 4, 0.0 },
    };
    for (Case const& c : cases) {
        Serialize::ObjectStorage storage;
        auto const leaf = readXml<Leaf>(archiveOf("Test::Leaf", c.body), storage);
        ASSERT_TRUE(leaf) << c.what;
        EXPECT_EQ(leaf->number, c.number) << c.what;
        EXPECT_EQ(leaf->ratio, c.ratio) << c.what;
    }

    // A body whose id is no number reads nothing inside, and reading goes on after it.
    Serialize::ObjectStorage storage;
    QByteArray xml = archiveOf("Test::Leaf", R"(<number type="int32_t" value="4"/>)");
    // Only the id of the body changes. The record and the root reference still say 5, so the leaf
    // is created and found as the root, but its number keeps the default.
    xml.replace(R"(type="Test::Leaf" objectId="5")", R"(type="Test::Leaf" objectId="five")");
    auto const leaf = readXml<Leaf>(xml, storage);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->number, 0);
}

// An archived base is a "BaseOfObject" body found by its type: missing, of another type or unreadable, it leaves the
// base's fields at their defaults, and the fields after it are still read.
TEST(XmlArchive, ArchivedBaseIsFoundByItsTypeOrLeftAtItsDefaults)
{
    QString const extra = R"(<extra type="int32_t" value="7"/>)";
    // Builds a base body with a single label, so the label alone shows whether the base was read.
    // Its normal id is 5, the id archiveOf gives to the whole object.
    auto base = [](char const* type, char const* id) {
        return QString(R"(<BaseOfObject type="%1" objectId="%2"><label type="String" value="base"/></BaseOfObject>)")
            .arg(type, id);
    };
    struct Case
    {
        char const* what;
        QString body;
        std::string label;
    };
    // Covers the base before and after the derived field, absent, of another type and with a
    // damaged id. In the last case a body of another type comes first and must be passed over
    // until the one of type Test::Node is found.
    Case const cases[] = {
        { "base first", base("Test::Node", "5") + extra, "base" },
        { "base last", extra + base("Test::Node", "5"), "base" },
        { "base missing", extra, "" },
        { "base of another type", base("Test::Leaf", "5") + extra, "" },
        { "base with an id that is no number", base("Test::Node", "five") + extra, "" },
        { "another type before the base", base("Test::Leaf", "5") + base("Test::Node", "5") + extra, "base" },
    };
    for (Case const& c : cases) {
        Serialize::ObjectStorage storage;
        auto const derived = readXml<Derived>(archiveOf("Test::Derived", c.body), storage);
        ASSERT_TRUE(derived) << c.what;
        EXPECT_EQ(derived->label, c.label) << c.what;
        // Checked in every case, because a base that is missing or unreadable must not take the
        // derived field with it.
        EXPECT_EQ(derived->extra, 7) << c.what;
    }
}

TEST(XmlArchive, ArraysAreReadByIndexAndCappedByTheirItems)
{
    // One array item holding a leaf. The leaf's id is 100 plus the index, which keeps it apart
    // from the ids 1, 2 and 5 used by the surrounding archive.
    auto item = [](int index, int number) {
        return QString(R"(<Item type="Item" index="%1"><Data type="Test::Leaf" objectId="%2">)"
                       R"(<number type="int32_t" value="%3"/></Data></Item>)")
            .arg(index)
            .arg(100 + index)
            .arg(number);
    };
    struct Case
    {
        char const* what;
        QString array;
        std::vector<int> numbers;
    };
    // The number of elements is the smaller of the declared size and the items present: the gap
    // case declares 4, has 3 items and gives three leaves, and the huge size gives two. A negative
    // size gives none. Items are looked up by their index counted from 1, and an element whose
    // item is not found keeps its defaults: "01" does not match 1, and an array numbered from 0
    // has no item 1.
    Case const cases[] = {
        { "reversed", R"(<leaves type="Array" size="3">)" + item(3, 30) + item(2, 20) + item(1, 10) + "</leaves>",
            { 10, 20, 30 } },
        // Looking for item 2 drops item 3, looking for item 3 drops item 4.
        { "gap", R"(<leaves type="Array" size="4">)" + item(1, 10) + item(3, 30) + item(4, 40) + "</leaves>",
            { 10, 0, 0 } },
        { "huge size", R"(<leaves type="Array" size="2147483647">)" + item(1, 10) + item(2, 20) + "</leaves>",
            { 10, 20 } },
        { "negative size", R"(<leaves type="Array" size="-3">)" + item(1, 10) + "</leaves>", {} },
        { "index with zero", R"(<leaves type="Array" size="1"><Item type="Item" index="01"/></leaves>)", { 0 } },
        { "numbered from 0", R"(<leaves type="Array" size="1">)" + item(0, 10) + "</leaves>", { 0 } },
    };
    for (Case const& c : cases) {
        Serialize::ObjectStorage storage;
        auto const node = readXml<Node>(archiveOf("Test::Node", c.array), storage);
        ASSERT_TRUE(node) << c.what;
        std::vector<int> numbers;
        // Comparing plain numbers checks the length, the order and the defaults in a single step.
        for (Leaf const& leaf : node->leaves)
            numbers.push_back(leaf.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
    }
}

TEST(XmlArchive, DamagedDocumentsAreReportedAndNeverHalfRead)
{
    Node node;
    node.label = "whole";
    // A correct document from which the damaged ones are made; it is also read at the end to show
    // that the checks accept it.
    QByteArray const good = writeXml(&node);
    struct Case
    {
        char const* what;
        QByteArray xml;
    };
    QByteArray deep = "<Archive>";
    // Three hundred levels of nesting, far deeper than the archive written for this test.
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    // Each case must be an error for the parser itself. In the control character case the
    // hexadecimal escape ends at the letter l, which is no hex digit, so the text really contains
    // the single character 1.
    Case const cases[] = {
        { "empty", QByteArray() },
        { "not XML", "this is no archive" },
        { "cut off", good.left(good.size() * 2 / 3) },
        { "raw control character", QByteArray(good).replace("whole", "wh\x01le") },
        { "document type",
            QByteArray(good).replace("<Archive>", "<!DOCTYPE Archive [<!ENTITY big \"xxxxxxxx\">]>\n<Archive>") },
        { "nested too deep", deep },
    };
    QMap<QString, QByteArray> const images;
    Serialize::LocalContentExtractor extractor(images);
    for (Case const& c : cases) {
        Serialize::ObjectStorage storage;
        ParserQDS parser(c.xml, extractor, storage);
        // The error is known as soon as the parser is constructed, before anything is read from
        // it.
        EXPECT_TRUE(parser.HasError()) << c.what;
        EXPECT_EQ(readGuarded<Node>(c.xml, storage), nullptr) << c.what;
    }
    Serialize::ObjectStorage storage;
    EXPECT_FALSE(ParserQDS(good, extractor, storage).HasError());

    // Without the guard the parser keeps its tolerance: an archive cut inside its root reference reads the bodies
    // before it, and finds no root.
    QByteArray const cut = good.left(good.lastIndexOf("<RootRef") + 10);
    // The node is created but no root is found, so readXml deletes it and returns null.
    EXPECT_EQ(readXml<Node>(cut, storage), nullptr);
}

// Documents that cost the parser far more than their size: each is refused before it is parsed, quickly and in
// bounded memory, while an archive with a long text and many elements still reads.
TEST(XmlArchive, DocumentsBeyondTheBoundsAreRefusedQuicklyAndCheaply)
{
    // Builds one element with the given number of attributes. Their names are numbered because XML
    // forbids repeating an attribute name, and the case is meant to test the amount alone.
    auto const manyAttributes = [](int count) {
        std::string xml = "<Archive><a";
        // One attribute takes at most 11 bytes: a blank, the n, up to six digits, an equals sign
        // and two quotes. The extra 32 cover the text before and after.
        xml.reserve(std::size_t(count) * 12 + 32);
        for (int i = 0; i < count; ++i)
            xml.append(" n").append(std::to_string(i)).append("=\"\"");
        xml.append("/></Archive>");
        return QByteArray(xml.data(), int(xml.size()));
    };
    struct Case
    {
        char const* what;
        QByteArray xml;
    };
    // The element has 4 bytes and is repeated 4 << 20 times, which gives 16 MiB.
    QByteArray const tinyElements = "<Archive>" + QByteArray("<a/>").repeated(4 << 20) + "</Archive>";
    std::vector<Case> const cases {
        { "16 MiB of empty elements", tinyElements },
        { "80,000 attributes", manyAttributes(80000) },
        { "a million attributes", manyAttributes(1000000) },
        { "a 60 MiB attribute", "<Archive><a v=\"" + QByteArray(60 << 20, 'x') + "\"/></Archive>" },
        { "a 60 MiB text", "<Archive>" + QByteArray(60 << 20, 'x') + "</Archive>" },
        { "a 60 MiB character data section", "<Archive><![CDATA[" + QByteArray(60 << 20, 'x') + "]]></Archive>" },
        { "an attribute left open", "<Archive><a v=\"" + QByteArray(60 << 20, 'x') },
    };
    QMap<QString, QByteArray> const images;
    Serialize::LocalContentExtractor extractor(images);
    for (Case const& c : cases) {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // The peak of the whole process, which never falls. The documents are built before this
        // point, so the difference taken below shows how far reading a case pushes the peak up.
        long const peakBefore = usage.ru_maxrss; // KiB
        // Processor time of this thread: the machine may be busy with other work, which wall time would count.
        const double started = threadProcessorMs();
        Serialize::ObjectStorage storage;
        {
            // The parser lives in its own block, so its memory is released before the guarded read
            // starts.
            ParserQDS parser(c.xml, extractor, storage);
            EXPECT_TRUE(parser.HasError()) << c.what;
        }
        EXPECT_EQ(readGuarded<Node>(c.xml, storage), nullptr) << c.what;
        // The limit of 1000 ms covers both attempts, with the parser and with the guarded read.
        EXPECT_LT(threadProcessorMs() - started, 1000) << c.what;
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss counts KiB here, so the limit is 256 MiB above the earlier peak.
        EXPECT_LT(usage.ru_maxrss - peakBefore, 256 * 1024) << c.what << ": KiB more at the peak";
    }

    // Within the bounds: a long label and a thousand children.
    Node node;
    // Half a MiB of text: long for a label, but it has to be accepted.
    node.label = std::string(512 * 1024, 'l');
    // The node holds plain pointers, so this list owns the children and keeps them alive while the
    // node is written.
    std::vector<std::unique_ptr<Node>> children;
    for (int i = 0; i < 1000; ++i) {
        children.push_back(std::make_unique<Node>());
        node.children.push_back(children.back().get());
    }
    Serialize::ObjectStorage storage;
    std::unique_ptr<Node> back(readGuarded<Node>(writeXml(&node), storage));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, node.label);
    EXPECT_EQ(back->children.size(), 1000u);
    // The children read back are new objects, which the node does not delete.
    for (Node const* child : back->children)
        delete child;
}

TEST(XmlArchive, GuardedReadRefusesHostileArchivesWithoutLeaks)
{
    Node node;
    Leaf leaf;
    node.leafPointer = &leaf;
    QByteArray const good = writeXml(&node);
    QString const nodeId = QString::number(node.GetObjectId().value());
    QString const leafId = QString::number(leaf.GetObjectId().value());
    // Replaces each occurrence in a copy and leaves the good text unchanged for the next case. The
    // patterns include the surrounding element text, so that a short id does not match somewhere
    // else.
    auto edited = [&good](QString const& from, QString const& to) {
        return QString::fromUtf8(good).replace(from, to).toUtf8();
    };
    struct Case
    {
        char const* what;
        QByteArray xml;
    };
    // The type name is changed in the records and in the bodies alike, so the unknown name is the
    // one thing wrong in that case. The unreachable case sets the pointer to 0 while the leaf
    // keeps its record and body. The range case puts digits in front of the existing value, which
    // takes it beyond 32 bits.
    Case const cases[] = {
        { "unregistered type", edited("\"Test::Leaf\"", "\"Test::Unknown\"") },
        { "root of another class", writeXml(&leaf) },
        { "pointer to another class",
            edited("<leafPointer type=\"ObjectRef\" value=\"" + leafId,
                "<leafPointer type=\"ObjectRef\" value=\"" + nodeId) },
        { "root reference to a missing record",
            edited("<RootRef type=\"ObjectRef\" value=\"" + nodeId, "<RootRef type=\"ObjectRef\" value=\"424242") },
        { "object the root does not reach",
            edited("<leafPointer type=\"ObjectRef\" value=\"" + leafId, "<leafPointer type=\"ObjectRef\" value=\"0") },
        { "a number beyond its type's range",
            edited("type=\"int32_t\" value=\"", "type=\"int32_t\" value=\"99999999999") },
        { "empty archive", "<?xml version=\"1.0\"?><Archive/>" },
        { "foreign document", "<?xml version=\"1.0\"?><html><body>hello</body></html>" },
    };
    // Taken while node and leaf are alive, so they are part of the count and a refused read has to
    // return to exactly this number.
    int const liveBefore = Counted::live;
    for (Case const& c : cases) {
        Serialize::ObjectStorage storage;
        EXPECT_EQ(readGuarded<Node>(c.xml, storage), nullptr) << c.what;
        // Objects created before the refusal must be gone again, also those that no root reached.
        EXPECT_EQ(Counted::live, liveBefore) << c.what;
    }

    Serialize::ObjectStorage storage;
    std::unique_ptr<Node> back(readGuarded<Node>(good, storage));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->leafPointer);
    // The node does not own the leaf it points to; the leaf it holds by value goes with the node.
    delete back->leafPointer;
}

TEST(XmlArchive, EveryRegisteredClassReadsAnEmptyBodyWithoutHandingOverStrings)
{
    // A shared string or picture missing from a body hands the field's current value to the storage, which deletes
    // it later: safe only while every archived class starts with these pointers null.
    Serialize::ObjectFactory const factory;
    QMap<QString, QByteArray> const images;
    Serialize::LocalContentExtractor extractor(images);
    // Goes through the names that are registered in this program, so a newly registered class is
    // covered without a change here.
    for (std::string const& name : factory.RegisteredNames()) {
        std::unique_ptr<Serialize::ISerializable> object(factory.CreateObject(name.c_str()));
        // The body has the right type but no fields, so each field of the object finds its element
        // missing.
        QByteArray const xml = QString(R"(<Archive><RootObject type="%1" objectId="1"/></Archive>)")
                                   .arg(QString::fromStdString(name))
                                   .toUtf8();
        Serialize::ObjectStorage storage;
        ParserQDS parser(xml, extractor, storage);
        Serialize::Deserializer reader(parser);
        // Reads into the given object directly. There is no predeclaration list and no root
        // reference, so nothing has to be created or looked up.
        reader&* object;
        // The storage ignores null pointers. A count above 0 therefore means that the class
        // started with a pointer that was not null and the storage would later delete its target.
        EXPECT_EQ(storage.StringCount(), 0) << name;
        EXPECT_EQ(storage.ImageCount(), 0) << name;
    }
}

TEST(XmlArchive, ObjectReadTwiceHandsItsStringsOverOnce)
{
    // Two records under one id make the reader fill one object from two bodies; the second lacks the string.
    Node a, b;
    Types::String const title(QStringLiteral("only once"));
    a.title = &title;
    a.peer = &b;
    QString text = QString::fromUtf8(writeXml(&a));
    QString const aId = QString::number(a.GetObjectId().value());
    QString const bId = QString::number(b.GetObjectId().value());
    // Gives the record of b the id of a, so that two records declare the same object.
    text.replace("<oid type=\"ObjectRef\" value=\"" + bId + "\"/>", "<oid type=\"ObjectRef\" value=\"" + aId + "\"/>");
    // Removes the null titles, so the body of b has no title at all. The title of a has a value
    // and does not match the pattern.
    text.remove(QRegularExpression(R"x(\s*<title type="StringPtr" isNull="1"/>)x"));
    int const liveBefore = Counted::live;
    {
        // The block ends the storage's life before the count of live objects is checked, so the
        // string is deleted within this test. Handed over twice, it would be deleted twice.
        Serialize::ObjectStorage storage;
        EXPECT_EQ(readGuarded<Node>(text.toUtf8(), storage), nullptr);
        // The one string is the title from the body of a: reading the second body must not hand
        // over the same pointer again.
        EXPECT_EQ(storage.StringCount(), 1);
    }
    // The archive is refused, so the objects created for it have to be gone, including the one
    // that was filled twice.
    EXPECT_EQ(Counted::live, liveBefore);
}
