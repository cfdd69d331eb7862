/*
 * Builds the document in one forward pass, leaving the latest tag unclosed until the next call
 * shows what follows it. Attributes can therefore still be added after the start call, and a start
 * tag with nothing inside can end as an empty one. The stack of open names gives both the
 * indentation and the end tags, so calls must come in document order, attributes right after the
 * start of their element.
 */
#include "serialize/XmlWriter.h"

#include <algorithm>

namespace Serialize {

void XmlWriter::writeStartDocument()
{
    finishTag();
    m_bytes.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void XmlWriter::writeStartElement(QString const& name)
{
    start(name, Pending::Start);
}

void XmlWriter::writeEmptyElement(QString const& name)
{
    start(name, Pending::Empty);
}

void XmlWriter::start(QString const& name, Pending kind)
{
    // The drain comes first, so the previous tag's ending may fall into the next piece. finishTag
    // must run before the level is read, because it pops a pending empty element: after an empty
    // child of the root the next child gets level 1, not 2.
    drain(false);
    finishTag();
    indent(int(m_open.size()));
    m_bytes.append('<');
    m_open.push_back(name.toUtf8());
    m_bytes.append(m_open.back());
    m_pending = kind;
}

void XmlWriter::writeAttribute(QString const& name, QString const& value)
{
    m_bytes.append(' ');
    append(name, false);
    m_bytes.append("=\"", 2);
    append(value, true);
    m_bytes.append('"');
}

void XmlWriter::writeEndElement()
{
    if (m_open.empty())
        return;
    drain(false);
    if (m_pending == Pending::Start) {
        // Nothing inside: the start tag becomes an empty-element tag.
        m_bytes.append("/>", 2);
        m_open.pop_back();
        m_pending = Pending::None;
        return;
    }
    // A pending empty element is popped here, so the end tag below is its parent's. If it was the
    // outermost element, the level is -1 and only a line feed is written.
    finishTag();
    indent(int(m_open.size()) - 1);
    if (m_open.empty())
        return;
    m_bytes.append("</", 2);
    m_bytes.append(m_open.back());
    m_bytes.append('>');
    m_open.pop_back();
}

void XmlWriter::writeEndDocument()
{
    while (!m_open.empty())
        writeEndElement();
    m_bytes.append('\n');
    drain(true);
}

void XmlWriter::drain(bool always)
{
    if (!m_drain || m_bytes.isEmpty() || (!always && m_bytes.size() < m_pieceSize))
        return;
    m_drain(m_bytes);
    // Emptied in place: the capacity reserved while writing stays for the next piece.
    int const capacity = m_bytes.capacity();
    m_bytes.resize(0);
    // A drain that kept a copy shares the storage, and the resize may then have moved the writer
    // to a smaller block.
    if (m_bytes.capacity() < capacity)
        m_bytes.reserve(capacity);
}

void XmlWriter::finishTag()
{
    if (m_pending == Pending::Start) {
        m_bytes.append('>');
    } else if (m_pending == Pending::Empty) {
        m_bytes.append("/>", 2);
        m_open.pop_back();
    }
    m_pending = Pending::None;
}

void XmlWriter::reserveMore(int more)
{
    // With 90 of 100 bytes used and 20 more wanted, 110 do not fit and 200 are reserved.
    int const needed = m_bytes.size() + more;
    if (needed > m_bytes.capacity())
        m_bytes.reserve(std::max(needed, 2 * m_bytes.capacity()));
}

void XmlWriter::indent(int level)
{
    reserveMore(1 + 4 * level);
    m_bytes.append('\n');
    if (level > 0)
        m_bytes.append(4 * level, ' ');
}

void XmlWriter::append(QString const& text, bool escape)
{
    int const size = text.size();
    QChar const* const chars = text.constData();
    int from = 0; // the first character not written yet
    // Writes the pending run in one go. For "a&b" the loop flushes "a", appends the escape and
    // moves `from` past the sign; the last flush writes "b". Runs are cut only at ASCII
    // characters, so no surrogate pair is split before toUtf8.
    auto flush = [&](int to) {
        if (to == from)
            return;
        bool ascii = true;
        for (int i = from; i < to && ascii; ++i)
            ascii = chars[i].unicode() < 0x80;
        if (ascii) {
            int const at = m_bytes.size();
            reserveMore(to - from);
            m_bytes.resize(at + to - from);
            char* out = m_bytes.data() + at;
            for (int i = from; i < to; ++i)
                *out++ = char(chars[i].unicode());
        } else {
            m_bytes.append(QStringRef(&text, from, to - from).toUtf8());
        }
        from = to;
    };
    if (!escape) {
        flush(size);
        return;
    }
    for (int i = 0; i < size; ++i) {
        char const* replacement = nullptr;
        switch (chars[i].unicode()) {
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\t':
            replacement = "&#9;";
            break;
        case '\n':
            replacement = "&#10;";
            break;
        case '\r':
            replacement = "&#13;";
            break;
        default:
            continue;
        }
        flush(i);
        m_bytes.append(replacement);
        from = i + 1;
    }
    flush(size);
}

} // namespace Serialize
