// The XML tree's own scanner reads the documents of the archive writer's form exactly as Qt's reader does, and leaves
// every other document to Qt's reader.
#include "TestRecords.h"
#include "TreeDump.h"

#include "serialize/LocalContent.h"
#include "serialize/XmlArchive.h"
#include "serialize/XmlTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace SerializeTest;
using Serialize::XmlTree;

namespace {

// Whether the scanner read the document, after checking that it read it as Qt's reader does.
bool readAlike(QByteArray const& bytes)
{
    XmlTree plain;
    if (!XmlTree::ReadPlain(bytes, plain))
        return false;
    XmlTree const qt = XmlTree::ReadWithQt(bytes);
    EXPECT_FALSE(qt.HasError()) << bytes.toStdString() << "\n" << qt.ErrorString().toStdString();
    EXPECT_EQ(dump(plain), dump(qt)) << bytes.toStdString();
    return true;
}

QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A document with what an archive may hold: nesting, empty elements, references, UTF-8 texts, blanks of each kind.
QByteArray const sample = declaration
    + "<Archive>\n    <RootObject type=\"Timeline::Object\" objectId=\"7\">\r\n"
      "        <name type=\"StringPtr\" isNull=\"0\" value=\"a &lt;b&gt; &amp; &quot;c&quot; "
      "&apos;d&apos;&#9;&#10;&#13;\"/>\n"
      "        <title type=\"String\" value=\"\xc3\x9c\x62\x65rschrift \xe2\x82\xac \xf0\x9f\x8e\xac &#x1F3AC; "
      "&#228;\"/>\n"
      "\t<clips type=\"Array\" size=\"1\"><Item type=\"Item\" index=\"1\"><Key type=\"ObjectRef\" value=\"9\"/></Item>"
      "</clips >\n        <empty type=\"String\" value=\"\"/>\n    </RootObject>\n</Archive>\n";

} // namespace

TEST(XmlTree, ScannerReadsTheArchiveFormAsQtDoes)
{
    EXPECT_TRUE(readAlike(sample));
    EXPECT_TRUE(readAlike("<Archive/>"));
    EXPECT_TRUE(readAlike("<?xml version=\"1.0\"?><a><b c=\"1\"/></a>\n"));

    // A document of the archive writer.
    Node root;
    root.label = "x < y & \"z\"\t\xc3\xa9";
    Node peer;
    root.peer = &peer;
    QByteArray xml;
    {
        QMap<QString, QByteArray> images;
        Serialize::LocalContentReceiver receiver(images);
        std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
        std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
        (*writer) & static_cast<Serialize::ISerializable const*>(&root);
    }
    EXPECT_TRUE(readAlike(xml));
}

TEST(XmlTree, DocumentsOutsideTheFormAreLeftToQt)
{
    struct Case
    {
        char const* what;
        QByteArray xml;
    };
    std::vector<Case> const cases {
        { "empty", "" },
        { "blanks only", "  \n" },
        { "cut off", "<a><b/>" },
        { "comment", "<a><!-- x --></a>" },
        { "processing instruction", "<a><?p x?></a>" },
        { "document type", "<!DOCTYPE a><a/>" },
        { "character data", "<a>text</a>" },
        { "CDATA", "<a><![CDATA[x]]></a>" },
        { "single quotes", "<a b='1'/>" },
        { "blank before =", "<a b =\"1\"/>" },
        { "no blank between attributes", "<a b=\"1\"c=\"2\"/>" },
        { "duplicate attribute", "<a b=\"1\" b=\"2\"/>" },
        { "raw tab in value", "<a b=\"1\t2\"/>" },
        { "raw line feed in value", "<a b=\"1\n2\"/>" },
        { "control character", "<a b=\"\x01\"/>" },
        { "less-than in value", "<a b=\"<\"/>" },
        { "unknown entity", "<a b=\"&nbsp;\"/>" },
        { "reference to NUL", "<a b=\"&#0;\"/>" },
        { "reference to a surrogate", "<a b=\"&#xD800;\"/>" },
        { "reference without semicolon", "<a b=\"&amp\"/>" },
        { "namespace prefix", "<x:a/>" },
        { "namespace declaration", "<a xmlns=\"u\"/>" },
        { "non-ASCII name", "<\xc3\xa4/>" },
        { "name starting with a digit", "<1a/>" },
        { "mismatched end", "<a></b>" },
        { "end without start", "</a>" },
        { "text after the document", "<a/>x" },
        { "second document element", "<a/><b/>" },
        { "comment after the document", "<a/><!-- -->" },
        { "byte order mark", "\xef\xbb\xbf<a/>" },
        { "blanks before the declaration", " <?xml version=\"1.0\"?><a/>" },
        { "other declaration", "<?xml version=\"1.1\"?><a/>" },
        { "invalid UTF-8", "<a b=\"\xc3\"/>" },
        { "overlong UTF-8", "<a b=\"\xc0\xaf\"/>" },
        { "encoded surrogate", "<a b=\"\xed\xa0\x80\"/>" },
        { "U+FFFF", "<a b=\"\xef\xbf\xbf\"/>" },
        { "slash blank greater", "<a/ >" },
    };
    for (Case const& c : cases) {
        XmlTree plain;
        EXPECT_FALSE(XmlTree::ReadPlain(c.xml, plain)) << c.what;
        // Read as a whole, such a document reads as Qt's reader reads it.
        EXPECT_EQ(dump(XmlTree::Read(c.xml)), dump(XmlTree::ReadWithQt(c.xml))) << c.what;
    }

    QByteArray deep;
    for (int i = 0; i < XmlTree::maxDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < XmlTree::maxDepth + 1; ++i)
        deep += "</a>";
    XmlTree plain;
    EXPECT_FALSE(XmlTree::ReadPlain(deep, plain));
    EXPECT_TRUE(XmlTree::Read(deep).HasError());
}

// Every prefix of the sample, and thousands of copies of it with one or two bytes changed: whatever the scanner reads,
// it reads as Qt's reader does, and what it declines, Qt's reader reads.
TEST(XmlTree, DamagedDocumentsReadAsQtReadsThem)
{
    int read = 0;
    for (int size = 0; size <= sample.size(); ++size)
        read += readAlike(sample.left(size)) ? 1 : 0;
    EXPECT_EQ(read, 2) << "the whole sample, and the sample without its last line feed";

    std::mt19937 random(25);
    char const replacements[] = { '<', '>', '&', '"', '\'', '/', '=', ' ', '\n', '\t', '\r', 'x', ';', '#', '!', '?',
        ':', '1', '\0', '\x7f', '\x80', '\xc3', '\xed', '\xef', '\xf0', '\xff' };
    int readMutants = 0;
    for (int i = 0; i < 4000; ++i) {
        QByteArray mutant = sample;
        for (int change = 0; change < 1 + i % 2; ++change)
            mutant[int(random() % unsigned(mutant.size()))] = replacements[random() % sizeof replacements];
        readMutants += readAlike(mutant) ? 1 : 0;
    }
    EXPECT_GT(readMutants, 200) << "changes within values and blanks still read";
}
