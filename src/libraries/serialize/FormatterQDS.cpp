/*
 * Turns the writer's tokens into nested XML elements under one archive element, which the
 * constructor opens and the destructor closes. Values, references and start tokens go through
 * element(), end tokens through closeElement(), so starts and ends have to arrive properly paired.
 * A Name token writes nothing by itself: it is kept until the next element takes it. Attribute
 * values are made fit for XML on the way out, and a picture is replaced by the name its receiver
 * returns.
 */
#include "serialize/FormatterQDS.h"

#include "serialize/IContentReceiver.h"
#include "serialize/XMLHelper.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot carry control characters, unpaired surrogates, U+FFFE or U+FFFF; written raw they would make the
// whole archive unreadable from that point on. They become U+FFFD.
QString carriable(QString const& text)
{
    // Text wholly inside this range goes back as it is, without a rebuild. The test is stricter
    // than XML: a tab or U+E000 fails it, yet the loop below keeps both.
    bool const clean
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QChar(0x20) && c < QChar(0xD800); });
    if (clean)
        return text;
    QString result;
    int const size = text.size();
    for (int i = 0; i < size; ++i) {
        QChar const c = text.at(i);
        // A valid pair is copied as two units and the index moves past the second: U+1F600, stored
        // as D83D DE00, survives, while D83D alone becomes one U+FFFD.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
        } else if (c.isSurrogate() || !allowedInXml(c.unicode())) {
            result += QChar(QChar::ReplacementCharacter);
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

FormatterQDS::FormatterQDS(QByteArray& bytes, Serialize::IContentReceiver& receiver, Serialize::XmlWriter::Drain drain)
    : m_writer(bytes, std::move(drain))
    , m_receiver(&receiver)
{
    m_writer.writeStartDocument();
    m_writer.writeStartElement(XmlStringHolder::Get().archive);
}

FormatterQDS::~FormatterQDS()
{
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
}

template <class T> void FormatterQDS::element(T const& value, QString const& fallbackName)
{
    QXmlStreamAttributes const attributes = XMLHelper::MakeAll(value);
    // The pending name wins over the fallback and is used up here, so it cannot reach a later
    // element. Plain values and arrays pass no fallback and rely on a Name token before them.
    QString const name = m_pendingName.isEmpty() ? fallbackName : m_pendingName;
    m_pendingName.clear();
    if (XMLHelper::IsOpenTag(value))
        m_writer.writeStartElement(name);
    else
        m_writer.writeEmptyElement(name);
    for (QXmlStreamAttribute const& attribute : attributes)
        m_writer.writeAttribute(attribute.name().toString(), carriable(attribute.value().toString()));
}

void FormatterQDS::closeElement()
{
    m_writer.writeEndElement();
}

void FormatterQDS::write(void const*)
{
    throw std::logic_error("this method can not be called");
}
void FormatterQDS::write(bool const& value)
{
    element(value);
}
void FormatterQDS::write(int const& value)
{
    element(value);
}
void FormatterQDS::write(unsigned int const& value)
{
    element(value);
}
void FormatterQDS::write(long long const& value)
{
    element(value);
}
void FormatterQDS::write(unsigned long long const& value)
{
    element(value);
}
void FormatterQDS::write(double const& value)
{
    element(value);
}
void FormatterQDS::write(std::string const& value)
{
    element(value);
}
void FormatterQDS::write(Types::String const* value)
{
    element(value);
}
void FormatterQDS::write(Types::Image const* value)
{
    element(ImageRef { m_receiver->PutImage(value) });
}
void FormatterQDS::write(Serialize::Name const& token)
{
    m_pendingName = QString::fromUtf8(token.name);
}
void FormatterQDS::write(Serialize::BodyStart const& token)
{
    element(token, XmlStringHolder::Get().rootObject);
}
void FormatterQDS::write(Serialize::BodyEnd const&)
{
    closeElement();
}
void FormatterQDS::write(Serialize::ObjectRef const& token)
{
    element(token, XmlStringHolder::Get().rootRef);
}
void FormatterQDS::write(Serialize::ArrayStart const& token)
{
    element(token);
}
void FormatterQDS::write(Serialize::ArrayEnd const&)
{
    closeElement();
}

void FormatterQDS::write(Serialize::ItemStart const& token)
{
    // Without this, element() would prefer a name still pending to the fallback.
    m_pendingName.clear(); // an item is always named "Item"
    element(token, XmlStringHolder::Get().item);
}

void FormatterQDS::write(Serialize::ItemEnd const&)
{
    closeElement();
}
