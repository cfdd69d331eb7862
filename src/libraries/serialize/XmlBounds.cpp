/*
 * Measures a raw document against the limits of XmlBounds in one forward pass and describes the
 * first one exceeded. run() hands each stretch to text() or markup() by its first byte, and both
 * start at m_at and leave it after what they covered. Malformed markup is not reported: a
 * construct that is never closed just reaches to the end of the document.
 */
#include "serialize/XmlBounds.h"

#include <cstring>

namespace Serialize {

namespace {

// Scans the markup of a document without parsing it: tags, quoted values, comments, character data sections,
// processing instructions and declarations, each found by its delimiters.
class Scanner
{
public:
    // Keeps a pointer into the bytes without copying them, so the array must outlive the scanner
    // and stay unchanged.
    explicit Scanner(QByteArray const& bytes)
        : m_text(bytes.constData())
        , m_size(std::size_t(bytes.size()))
    { }

    QString run()
    {
        while (m_at < m_size) {
            QString const fault = m_text[m_at] == '<' ? markup() : text();
            if (!fault.isEmpty())
                return fault;
        }
        return {};
    }

private:
    bool startsWith(char const* token) const
    {
        std::size_t const length = std::strlen(token);
        return m_size - m_at >= length && std::memcmp(m_text + m_at, token, length) == 0;
    }
    // The position just after the next `token` from `from`, or the end of the document.
    std::size_t after(char const* token, std::size_t from) const
    {
        std::size_t const length = std::strlen(token);
        for (std::size_t at = from; at + length <= m_size; ++at) {
            void const* found = std::memchr(m_text + at, token[0], m_size - at);
            if (!found)
                break;
            // Jumps to the next possible first byte, and after a mismatch moves on by one byte
            // only. Searching "--->" for "-->" fails at 0, matches at 1 and returns 4.
            at = std::size_t(static_cast<char const*>(found) - m_text);
            if (at + length <= m_size && std::memcmp(m_text + at, token, length) == 0)
                return at + length;
        }
        return m_size;
    }
    static QString tooLong() { return QStringLiteral("a value longer than %1 bytes").arg(XmlBounds::maxValueLength); }

    QString text()
    {
        void const* found = std::memchr(m_text + m_at, '<', m_size - m_at);
        std::size_t const end = found ? std::size_t(static_cast<char const*>(found) - m_text) : m_size;
        if (end - m_at > std::size_t(XmlBounds::maxValueLength))
            return tooLong();
        m_at = end;
        return {};
    }

    QString markup()
    {
        char const next = m_at + 1 < m_size ? m_text[m_at + 1] : '\0';
        if (next != '!' && next != '?' && next != '/')
            return startTag();
        // Comments and character data must be tested before the general "<!" case, which stops at
        // the first ">" and would take the rest of their content for markup.
        if (startsWith("<!--")) {
            m_at = after("-->", m_at + 4);
        } else if (startsWith("<![CDATA[")) {
            std::size_t const end = after("]]>", m_at + 9);
            // This length includes the 12 bytes of delimiters, so the content itself may have at
            // most 1048564 bytes.
            if (end - m_at > std::size_t(XmlBounds::maxValueLength))
                return tooLong();
            m_at = end;
        } else if (startsWith("<?")) {
            m_at = after("?>", m_at + 2);
        } else if (startsWith("<!") || startsWith("</")) {
            m_at = after(">", m_at + 2); // a document type declaration is refused by the parser anyway
        } else {
            return startTag();
        }
        return {};
    }

    QString startTag()
    {
        if (++m_elements > XmlBounds::maxElements)
            return QStringLiteral("more than %1 elements").arg(XmlBounds::maxElements);
        // Attributes are counted by the equals signs outside quotes, so the 65th is refused
        // without reading any name.
        int attributes = 0;
        for (++m_at; m_at < m_size && m_text[m_at] != '>'; ++m_at) {
            char const c = m_text[m_at];
            if (c == '"' || c == '\'') {
                // Jumps over the whole quoted value, so a ">" inside it does not end the tag and a
                // "=" inside it is not counted.
                void const* found = std::memchr(m_text + m_at + 1, c, m_size - m_at - 1);
                std::size_t const close = found ? std::size_t(static_cast<char const*>(found) - m_text) : m_size;
                if (close - m_at - 1 > std::size_t(XmlBounds::maxValueLength))
                    return tooLong();
                m_at = close;
                if (m_at == m_size)
                    break;
            } else if (c == '=' && ++attributes > XmlBounds::maxAttributes) {
                return QStringLiteral("an element with more than %1 attributes").arg(XmlBounds::maxAttributes);
            }
        }
        // Passes the ">". For a tag cut off by the end of the document m_at lands one past m_size,
        // which the loop in run() also takes as finished.
        ++m_at;
        return {};
    }

    char const* m_text;
    std::size_t m_size;
    std::size_t m_at = 0;
    int m_elements = 0;
};

} // namespace

QString XmlBounds::Check(QByteArray const& bytes)
{
    return Scanner(bytes).run();
}

} // namespace Serialize
