#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace Serialize {

// Writes an XML document in UTF-8 straight into a byte array, byte for byte as QXmlStreamWriter writes it over a
// device with the codec "UTF-8" and auto-formatting on: each tag on a line of its own, indented by four blanks per
// level, an element without children as one empty-element tag, and in values the escapes of <, >, &, " and of tab,
// line feed and carriage return. QXmlStreamWriter turns every piece it writes into a byte array of its own and hands
// it to the device; for an archive of a large project that is most of the time a save takes. Texts hold only
// characters XML can carry (the archive writer sees to that); names are written as they are.
//
// With a drain, the document is handed over a piece at a time instead of growing whole in the byte array: each time
// the bytes pass `pieceSize` at the start or end of an element, and once more at the end of the document, the drain
// gets them and the writer empties the array and reuses its memory. The pieces, in order, are the document.
class XmlWriter
{
public:
    using Drain = std::function<void(QByteArray const&)>;

    explicit XmlWriter(QByteArray& bytes, Drain drain = {}, int pieceSize = 256 * 1024)
        : m_bytes(bytes)
        , m_drain(std::move(drain))
        , m_pieceSize(pieceSize)
    { }

    // The declaration of version 1.0 and UTF-8.
    void writeStartDocument();
    void writeStartElement(QString const& name);
    void writeEmptyElement(QString const& name);
    // An attribute of the element just started.
    void writeAttribute(QString const& name, QString const& value);
    // Ends the innermost element; nothing when none is open.
    void writeEndElement();
    // Ends every open element, then the line; with a drain, hands over what is left.
    void writeEndDocument();

private:
    enum class Pending {
        None,
        Start, // a start tag without its ">"
        Empty, // an empty-element tag without its "/>"
    };
    void start(QString const& name, Pending kind);
    void finishTag();
    void indent(int level);
    void append(QString const& text, bool escape);
    // Makes room for `more` bytes at the end, doubling the capacity when it runs out: resize() and append(count, ch)
    // of QByteArray allocate the exact size, which moves a growing document at every step.
    void reserveMore(int more);
    // Hands the bytes to the drain once they fill a piece (`always`: whatever there is).
    void drain(bool always);

    QByteArray& m_bytes;
    Drain m_drain;
    int m_pieceSize;
    std::vector<QByteArray> m_open; // the names of the open elements, the one being started included
    Pending m_pending = Pending::None;
};

} // namespace Serialize
