// The archive's XML writer writes, byte for byte, what QXmlStreamWriter writes over a device in UTF-8 with
// auto-formatting on, whatever the order of its calls.
#include "serialize/XmlWriter.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The same calls on both writers.
class BothWriters
{
public:
    // Each writer gets a byte array of its own to write into. Auto-formatting is off by default in
    // QXmlStreamWriter, so it has to be switched on before the first call for the line breaks and
    // indentation to be comparable.
    BothWriters()
        : m_ours(m_oursBytes)
        , m_qt(&m_qtBytes)
    {
        m_qt.setAutoFormatting(true);
    }
    void startDocument()
    {
        m_ours.writeStartDocument();
        m_qt.writeStartDocument();
        // UTF-8 is also the default encoding of QXmlStreamWriter, so the declaration written just
        // before already names it.
        m_qt.setCodec("UTF-8");
    }
    void start(QString const& name)
    {
        m_ours.writeStartElement(name);
        m_qt.writeStartElement(name);
    }
    void empty(QString const& name)
    {
        m_ours.writeEmptyElement(name);
        m_qt.writeEmptyElement(name);
    }
    void attribute(QString const& name, QString const& value)
    {
        m_ours.writeAttribute(name, value);
        m_qt.writeAttribute(name, value);
    }
    void end()
    {
        m_ours.writeEndElement();
        m_qt.writeEndElement();
    }
    void endDocument()
    {
        m_ours.writeEndDocument();
        m_qt.writeEndDocument();
    }
    QByteArray const& ours() const { return m_oursBytes; }
    QByteArray const& qt() const { return m_qtBytes; }

private:
    // The arrays stand before the writers because members are built in this order and destroyed in
    // reverse: each writer finds its array ready and is gone before the array is.
    QByteArray m_oursBytes;
    QByteArray m_qtBytes;
    Serialize::XmlWriter m_ours;
    QXmlStreamWriter m_qt;
};

} // namespace

TEST(XmlWriter, WritesAnArchiveAsQtDoes)
{
    BothWriters writers;
    writers.startDocument();
    writers.start("Archive");
    writers.start("RootObject");
    writers.attribute("type", "Timeline::Object");
    writers.attribute("objectId", "7");
    // An element begun by empty() still takes attributes but needs no end(), so the five end()
    // calls below match the five start() calls alone.
    writers.empty("name");
    writers.attribute("type", "StringPtr");
    // Markup characters, both quotes, white space and characters of two, three and four UTF-8
    // bytes; the last one is a surrogate pair in the QString.
    writers.attribute("value", QString::fromUtf8("<a> & \"b\" 'c'\t\n\r \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac"));
    writers.start("clips");
    writers.attribute("size", "0");
    writers.end(); // no children: an empty-element tag
    writers.start("Item");
    writers.start("Data");
    writers.empty("x");
    writers.end();
    writers.end();
    writers.end();
    writers.end();
    writers.endDocument();
    EXPECT_EQ(writers.ours(), writers.qt());

    BothWriters bare; // nothing but the document element
    bare.startDocument();
    bare.start("Archive");
    bare.end();
    bare.endDocument();
    EXPECT_EQ(bare.ours(), bare.qt());
    // The literal pins the bytes themselves, final line feed included, where the other comparisons
    // only show that both writers agree.
    EXPECT_EQ(bare.ours(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Archive/>\n");
}

// Thousands of random call sequences, unbalanced ones and elements after the document element included.
TEST(XmlWriter, RandomCallsWriteAsQtDoes)
{
    // The fixed seed repeats the same rounds on every run of a build, so the round number in a
    // failure is enough to find it again.
    std::mt19937 random(25);
    // The last literal is split because "b" and "e" are hex digits and would otherwise be read as
    // part of the \xbc escape.
    std::vector<QString> const names { "a", "Item", "BaseOfObject", "x.y-z_1",
        QString::fromUtf8("\xc3\xbc"
                          "ber") };
    std::vector<QString> const texts { "", "0", "-12", "Timeline::Clip", "a<b", "x>y", "&amp;", "\"q\"", "'s'",
        "tab\there", "line\nfeed", "cr\rlf\n", QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
        QString::fromUtf8("\xe2\x82\xac"), QString::fromUtf8("\xf0\x9f\x8e\xac film"), QString(300, QChar('w')) };
    auto pick = [&random](std::vector<QString> const& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 2000; ++round) {
        BothWriters writers;
        // Rounds 0, 3, 6 and so on have no XML declaration, so an element or nothing at all comes
        // first.
        if (round % 3 != 0)
            writers.startDocument();
        // True while the latest start or empty tag can still take attributes. An attribute leaves
        // it true, so several may follow each other, with repeated names too.
        bool canAttribute = false;
        int const calls = int(random() % 40);
        for (int call = 0; call < calls; ++call) {
            switch (random() % 5) {
            case 0:
                writers.start(pick(names));
                canAttribute = true;
                break;
            case 1:
                writers.empty(pick(names));
                canAttribute = true;
                break;
            case 2:
                if (canAttribute) // QXmlStreamWriter writes attributes only into a tag just started
                    writers.attribute(pick(names), pick(texts));
                break;
            // Values 3 and 4 both land here, so ends are drawn about twice as often as starts and
            // many find no element open.
            default:
                writers.end();
                canAttribute = false;
                break;
            }
        }
        // Closes whatever elements the random calls left open.
        writers.endDocument();
        ASSERT_EQ(writers.ours(), writers.qt()) << "round " << round;
    }
}

// With a drain, the document comes out in pieces of at least the piece size (the last one excepted) that make up, in
// order, the bytes the writer writes without one; the byte array is left empty and never holds much more than a
// piece.
TEST(XmlWriter, DrainedPiecesMakeUpTheDocument)
{
    // One fixed series of calls for all writers. Items 0, 50, 100, 150, 200 and 250 carry a
    // 2000-character value, the others a short one that needs escaping.
    auto write = [](Serialize::XmlWriter& writer) {
        writer.writeStartDocument();
        writer.writeStartElement("Archive");
        for (int i = 0; i < 300; ++i) {
            writer.writeStartElement("Item");
            writer.writeAttribute("index", QString::number(i));
            writer.writeEmptyElement("Data");
            writer.writeAttribute("value", i % 50 == 0 ? QString(2000, QChar('w')) : QString("a<b & \"c\""));
            writer.writeEndElement();
        }
        writer.writeEndDocument();
    };
    QByteArray whole;
    {
        Serialize::XmlWriter writer(whole);
        write(writer);
    }
    // From a drain at the smallest size, through the exact length of the document, to a size it
    // never reaches.
    for (int const pieceSize : { 1, 64, 1000, 4096, int(whole.size()), 1 << 20 }) {
        QByteArray bytes;
        std::vector<QByteArray> pieces;
        int largest = 0;
        Serialize::XmlWriter writer(
            bytes,
            [&](QByteArray const& piece) {
                pieces.push_back(piece);
                // Reads the writer's own buffer at the moment a piece is handed over, to see how
                // far it had grown.
                largest = std::max(largest, int(bytes.size()));
            },
            pieceSize);
        write(writer);
        QByteArray joined;
        for (QByteArray const& piece : pieces)
            joined += piece;
        EXPECT_EQ(joined, whole) << "pieces of " << pieceSize;
        EXPECT_TRUE(bytes.isEmpty()) << "pieces of " << pieceSize;
        // Written as i + 1 < size() because size() - 1 would wrap around if there were no pieces.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            EXPECT_GE(pieces[i].size(), pieceSize) << "piece " << i << " of " << pieceSize;
        // The margin covers one 2000-character value and the markup around it: with pieces of 64
        // the buffer must stay below 2164 bytes.
        EXPECT_LT(largest, pieceSize + 2100) << "pieces of " << pieceSize;
        // A piece size equal to the document's length is reached only with the last byte, so that
        // case too must give a single piece.
        EXPECT_EQ(pieces.size() == 1, pieceSize >= whole.size()) << "pieces of " << pieceSize;
    }
}
