#include "serialize/XmlTree.h"

#include "serialize/XmlBounds.h"
#include "serialize/XmlStringHolder.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace Serialize {

// Puts elements and attributes into the arrays as a reader meets them, each element as the last child of the one
// still open around it.
class XmlTree::Builder
{
public:
    explicit Builder(XmlTree& tree)
        : m_tree(tree)
    { }

    int depth() const { return int(m_open.size()); }
    Text openName() const { return m_tree.m_elements[std::size_t(m_open.back())].name; }

    void start(Text const& name)
    {
        std::vector<Element>& elements = m_tree.m_elements;
        int index = root;
        if (m_open.empty()) {
            elements[root].name = name;
            elements[root].firstAttribute = std::uint32_t(m_tree.m_attributes.size());
        } else {
            index = int(elements.size());
            Element element;
            element.name = name;
            element.firstAttribute = std::uint32_t(m_tree.m_attributes.size());
            elements.push_back(element);
            int& last = m_last.back();
            if (last == none)
                elements[std::size_t(m_open.back())].firstChild = index;
            else
                elements[std::size_t(last)].nextSibling = index;
            last = index;
        }
        m_open.push_back(index);
        m_last.push_back(none);
    }

    void attribute(Text const& name, Text const& value)
    {
        m_tree.m_attributes.push_back({ name, value });
        ++m_tree.m_elements[std::size_t(m_open.back())].attributes;
    }

    // True when the document element has ended.
    bool end()
    {
        m_open.pop_back();
        m_last.pop_back();
        return m_open.empty();
    }

    // Leaves out the elements still open, each of which is the last child of the one before it; the document element
    // keeps its complete children.
    void dropIncomplete()
    {
        for (std::size_t i = m_open.size(); i > 1; --i) {
            Element& parent = m_tree.m_elements[std::size_t(m_open[i - 2])];
            int const child = m_open[i - 1];
            if (parent.firstChild == child) {
                parent.firstChild = none;
                continue;
            }
            int previous = parent.firstChild;
            while (m_tree.m_elements[std::size_t(previous)].nextSibling != child)
                previous = m_tree.m_elements[std::size_t(previous)].nextSibling;
            m_tree.m_elements[std::size_t(previous)].nextSibling = none;
        }
        m_open.clear();
        m_last.clear();
    }

    Text inDocument(std::size_t offset, std::size_t size) const
    {
        return { std::uint32_t(offset), std::uint32_t(size), false };
    }
    Text decoded(char const* data, std::size_t size)
    {
        Text const text { std::uint32_t(m_tree.m_decoded.size()), std::uint32_t(size), true };
        m_tree.m_decoded.append(data, int(size));
        return text;
    }
    Text decoded(QStringRef const& text)
    {
        QByteArray const utf8 = text.toUtf8();
        return decoded(utf8.constData(), std::size_t(utf8.size()));
    }

private:
    XmlTree& m_tree;
    std::vector<int> m_open; // the elements being read, the document element first
    std::vector<int> m_last; // the last child of each of them so far
};

// Reads a document of the form the archive writer gives, and nothing else: an optional XML declaration of version
// 1.0 (in UTF-8), then elements whose names are ASCII ([A-Za-z_][A-Za-z0-9_.-]*, not beginning with "xml"), whose
// attributes are separated by blanks and written name="value", and between which there are only blanks. Values may
// hold the five predefined entities and character references of characters XML allows, and any UTF-8 character but
// controls; raw tabs and line ends in values are left to Qt, which turns them into spaces. Anything else - comments,
// processing instructions, document types, character data, single quotes, blanks around "=", duplicate attributes,
// nesting too deep, anything after the document element but blanks, a document cut off - gives up at once, and the
// document is read by Qt's reader instead. What the scanner does read, it reads exactly as Qt's reader does.
class XmlTree::Scanner
{
public:
    Scanner(QByteArray const& bytes, Builder& builder, std::vector<Attribute> const& attributes)
        : m_text(bytes.constData())
        , m_size(std::size_t(bytes.size()))
        , m_builder(builder)
        , m_attributes(attributes)
    { }

    bool run()
    {
        declaration();
        blanks();
        while (at('<')) {
            ++m_at;
            if (at('/')) {
                if (!endTag())
                    return false;
            } else if (!startTag()) {
                return false;
            }
            if (m_builder.depth() == 0) {
                blanks();
                return m_at == m_size;
            }
            blanks();
        }
        return false;
    }

private:
    bool at(char c) const { return m_at < m_size && m_text[m_at] == c; }
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

    std::size_t blanks()
    {
        std::size_t const from = m_at;
        while (m_at < m_size && isBlank(m_text[m_at]))
            ++m_at;
        return m_at - from;
    }

    bool startsWith(char const* token) const
    {
        std::size_t const length = std::strlen(token);
        return m_size - m_at >= length && std::memcmp(m_text + m_at, token, length) == 0;
    }

    void declaration()
    {
        for (char const* form : { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>" }) {
            if (startsWith(form)) {
                m_at += std::strlen(form);
                return;
            }
        }
    }

    // The length of the name at the current place, which it passes; 0 when there is none or it begins with "xml".
    std::size_t name()
    {
        std::size_t const from = m_at;
        if (m_at >= m_size || !isNameStart(m_text[m_at]))
            return 0;
        while (m_at < m_size && isNameChar(m_text[m_at]))
            ++m_at;
        std::size_t const length = m_at - from;
        if (length >= 3 && (m_text[from] | 0x20) == 'x' && (m_text[from + 1] | 0x20) == 'm'
            && (m_text[from + 2] | 0x20) == 'l')
            return 0;
        return length;
    }

    bool endTag()
    {
        if (m_builder.depth() == 0)
            return false;
        ++m_at;
        std::size_t const from = m_at;
        std::size_t const length = name();
        Text const open = m_builder.openName();
        if (length == 0 || length != open.size || std::memcmp(m_text + from, m_text + open.offset, length) != 0)
            return false;
        blanks();
        if (!at('>'))
            return false;
        ++m_at;
        m_builder.end();
        return true;
    }

    bool startTag()
    {
        std::size_t const from = m_at;
        std::size_t const length = name();
        if (length == 0 || m_builder.depth() >= maxDepth)
            return false;
        m_builder.start(m_builder.inDocument(from, length));
        std::size_t const first = m_attributes.size();
        for (;;) {
            std::size_t const spaced = blanks();
            if (at('>')) {
                ++m_at;
                return true;
            }
            if (at('/')) {
                ++m_at;
                if (!at('>'))
                    return false;
                ++m_at;
                m_builder.end();
                return true;
            }
            std::size_t const nameFrom = m_at;
            std::size_t const nameLength = name();
            if (spaced == 0 || nameLength == 0 || !startsWith("=\""))
                return false;
            for (std::size_t i = first; i < m_attributes.size(); ++i) {
                Text const& other = m_attributes[i].name;
                if (other.size == nameLength && std::memcmp(m_text + other.offset, m_text + nameFrom, nameLength) == 0)
                    return false; // Qt reports the attribute as redefined
            }
            m_at += 2;
            Text value;
            if (!this->value(value))
                return false;
            m_builder.attribute(m_builder.inDocument(nameFrom, nameLength), value);
        }
    }

    // A quoted value up to its closing quote, which it passes.
    bool value(Text& text)
    {
        std::size_t const from = m_at;
        bool references = false;
        while (m_at < m_size) {
            auto const c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                if (!references)
                    text = m_builder.inDocument(from, m_at - from);
                else if (!decode(from, m_at, text))
                    return false;
                ++m_at;
                return true;
            }
            if (c < 0x20 || c == 0x7f || c == '<')
                return false;
            if (c == '&')
                references = true;
            if (c < 0x80) {
                ++m_at;
            } else if (!character(m_at)) {
                return false;
            }
        }
        return false;
    }

    // Passes one UTF-8 character at `at` of a code point XML allows, other than the C1 controls; false for anything
    // else, malformed sequences included.
    bool character(std::size_t& at) const
    {
        auto const byte = [this](std::size_t i) { return i < m_size ? static_cast<unsigned char>(m_text[i]) : 0u; };
        unsigned const lead = byte(at);
        unsigned const second = byte(at + 1);
        auto const follows = [](unsigned b) { return (b & 0xc0u) == 0x80u; };
        std::size_t length = 0;
        char32_t code = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f))
                return false; // overlong, or a surrogate
            length = 3;
            code = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            if ((lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
                return false; // overlong, or beyond U+10FFFF
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            unsigned const next = byte(at + i);
            if (!follows(next))
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        if (code <= 0x9f || code == 0xfffe || code == 0xffff)
            return false;
        at += length;
        return true;
    }

    // The value between `from` and `to` with its references replaced, into the decoded texts.
    bool decode(std::size_t from, std::size_t to, Text& text)
    {
        m_value.clear();
        std::size_t i = from;
        while (i < to) {
            char const c = m_text[i];
            if (c != '&') {
                m_value.push_back(c);
                ++i;
                continue;
            }
            auto const* const semicolon = static_cast<char const*>(std::memchr(m_text + i, ';', to - i));
            if (!semicolon)
                return false;
            std::size_t const end = std::size_t(semicolon - m_text);
            std::string_view const name(m_text + i + 1, end - i - 1);
            i = end + 1;
            if (name == "lt")
                m_value.push_back('<');
            else if (name == "gt")
                m_value.push_back('>');
            else if (name == "amp")
                m_value.push_back('&');
            else if (name == "quot")
                m_value.push_back('"');
            else if (name == "apos")
                m_value.push_back('\'');
            else if (!reference(name))
                return false;
        }
        text = m_builder.decoded(m_value.data(), m_value.size());
        return true;
    }

    // A character reference ("#" and decimal digits, or "#x" and hexadecimal ones) of a character XML allows.
    bool reference(std::string_view name)
    {
        if (name.size() < 2 || name[0] != '#')
            return false;
        bool const hex = name[1] == 'x';
        std::string_view const digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return false;
        char32_t code = 0;
        for (char const d : digits) {
            int value = -1;
            if (d >= '0' && d <= '9')
                value = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                value = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                value = d - 'A' + 10;
            if (value < 0)
                return false;
            code = code * (hex ? 16 : 10) + char32_t(value);
        }
        bool const allowed = code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
            || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
        if (!allowed)
            return false;
        QString const character = QString::fromUcs4(&code, 1);
        QByteArray const utf8 = character.toUtf8();
        m_value.append(utf8.constData(), std::size_t(utf8.size()));
        return true;
    }

    char const* m_text;
    std::size_t m_size;
    std::size_t m_at = 0;
    Builder& m_builder;
    std::vector<Attribute> const& m_attributes;
    std::string m_value;
};

XmlTree::XmlTree()
{
    m_elements.emplace_back();
}

XmlTree XmlTree::Read(QByteArray const& bytes)
{
    XmlTree tree;
    if (ReadPlain(bytes, tree))
        return tree;
    return ReadWithQt(bytes);
}

XmlTree XmlTree::ReadBounded(QByteArray const& bytes)
{
    QString const beyond = XmlBounds::Check(bytes);
    if (beyond.isEmpty())
        return Read(bytes);
    XmlTree tree;
    tree.m_error = beyond;
    return tree;
}

bool XmlTree::ReadPlain(QByteArray const& bytes, XmlTree& tree)
{
    tree = XmlTree();
    tree.m_document = bytes;
    // Room for every element and attribute at once: an element begins with "<", which end tags have too, and each
    // attribute value of this form stands between two quotes of its own.
    char const* const text = bytes.constData();
    tree.m_elements.reserve(std::size_t(std::count(text, text + bytes.size(), '<')) + 1);
    tree.m_attributes.reserve(std::size_t(std::count(text, text + bytes.size(), '"')) / 2 + 1);
    Builder builder(tree);
    if (Scanner(bytes, builder, tree.m_attributes).run())
        return true;
    tree = XmlTree();
    return false;
}

XmlTree XmlTree::ReadWithQt(QByteArray const& bytes)
{
    XmlTree tree;
    Builder builder(tree);
    QXmlStreamReader reader(bytes);
    bool documentType = false;
    bool tooDeep = false;
    bool complete = false;
    while (!complete && !tooDeep && !reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (builder.depth() >= maxDepth) {
                tooDeep = true;
                break;
            }
            builder.start(builder.decoded(reader.name()));
            for (QXmlStreamAttribute const& attribute : reader.attributes())
                builder.attribute(builder.decoded(attribute.qualifiedName()), builder.decoded(attribute.value()));
            break;
        case QXmlStreamReader::EndElement:
            // No end without its start: Qt's reader reports that as an error.
            complete = builder.depth() == 0 || builder.end();
            break;
        case QXmlStreamReader::DTD:
            documentType = true;
            break;
        default:
            break; // declaration, text, comments, processing instructions
        }
    }
    if (!complete)
        builder.dropIncomplete();
    if (reader.hasError())
        tree.m_error = reader.errorString();
    else if (documentType)
        tree.m_error = QStringLiteral("document type declarations are not accepted");
    else if (tooDeep)
        tree.m_error = QStringLiteral("elements nested deeper than %1").arg(maxDepth);
    return tree;
}

std::string_view XmlTree::view(Text const& text) const
{
    char const* const base = text.decoded ? m_decoded.constData() : m_document.constData();
    return std::string_view(base + text.offset, text.size);
}

bool XmlTree::equals(Text const& text, QStringRef const& string) const
{
    std::string_view const bytes = view(text);
    std::size_t const size = bytes.size();
    std::size_t const units = std::size_t(string.size());
    if (size < units)
        return false; // UTF-8 takes at least one byte for each UTF-16 unit
    QChar const* const chars = string.constData();
    for (std::size_t i = 0; i < size; ++i) {
        auto const c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return this->string(text) == string;
        if (i >= units || chars[i].unicode() != c)
            return false;
    }
    return size == units;
}

bool XmlTree::equals(Text const& text, QString const& string) const
{
    return equals(text, QStringRef(&string));
}

QString XmlTree::string(Text const& text) const
{
    std::string_view const bytes = view(text);
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

QString XmlTree::attributeName(Text const& text) const
{
    // The attribute names of the archive come from one shared copy each.
    std::string_view const bytes = view(text);
    XmlStringHolder const& names = XmlStringHolder::Get();
    for (QString const* known : { &names.type, &names.value, &names.objectId, &names.size, &names.index,
             &names.binaryData, &names.isNull, &names.ref }) {
        if (std::size_t(known->size()) == bytes.size() && QLatin1String(bytes.data(), int(bytes.size())) == *known)
            return *known;
    }
    return string(text);
}

QString XmlTree::Name(int element) const
{
    return string(m_elements[std::size_t(element)].name);
}

QXmlStreamAttributes XmlTree::Attributes(int element) const
{
    Element const& e = m_elements[std::size_t(element)];
    QXmlStreamAttributes attributes;
    attributes.reserve(int(e.attributes));
    for (std::uint32_t i = 0; i < e.attributes; ++i) {
        Attribute const& attribute = m_attributes[e.firstAttribute + i];
        attributes.append(attributeName(attribute.name), string(attribute.value));
    }
    return attributes;
}

XmlTree::Found XmlTree::FindChild(int element, QString const& name, QXmlStreamAttributes const& required) const
{
    Found found;
    for (int child = FirstChild(element); child != none; found.previous = child, child = NextSibling(child)) {
        Element const& e = m_elements[std::size_t(child)];
        if (!equals(e.name, name))
            continue;
        bool all = true;
        for (QXmlStreamAttribute const& wanted : required) {
            bool present = false;
            for (std::uint32_t i = 0; i < e.attributes && !present; ++i) {
                Attribute const& attribute = m_attributes[e.firstAttribute + i];
                present = equals(attribute.name, wanted.qualifiedName()) && equals(attribute.value, wanted.value());
            }
            all = all && present;
        }
        if (all) {
            found.child = child;
            return found;
        }
    }
    return Found();
}

void XmlTree::TakeChild(int element, Found const& found)
{
    int const next = NextSibling(found.child);
    if (found.previous == none)
        m_elements[std::size_t(element)].firstChild = next;
    else
        m_elements[std::size_t(found.previous)].nextSibling = next;
    m_elements[std::size_t(found.child)].nextSibling = none;
}

std::vector<int> XmlTree::ElementsWith(QString const& name, QString const& value) const
{
    std::vector<int> found;
    for (std::size_t element = 0; element < m_elements.size(); ++element) {
        Element const& e = m_elements[element];
        for (std::uint32_t i = 0; i < e.attributes; ++i) {
            Attribute const& attribute = m_attributes[e.firstAttribute + i];
            if (equals(attribute.name, name) && equals(attribute.value, value)) {
                found.push_back(int(element)); // as FindChild would find it
                break;
            }
        }
    }
    return found;
}

int XmlTree::CountChildren(int element, QString const& name) const
{
    int count = 0;
    for (int child = FirstChild(element); child != none; child = NextSibling(child))
        count += equals(m_elements[std::size_t(child)].name, name) ? 1 : 0;
    return count;
}

} // namespace Serialize
