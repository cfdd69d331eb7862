#include "serialize/ParserQDS.h"

#include "serialize/IContentExtractor.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XMLHelper.h"
#include "serialize/XmlBounds.h"

#include "Types/Image.h"

#include <QHash>
#include <QXmlStreamReader>

#include <glog/logging.h>

#include <algorithm>

namespace {

// One shared copy of each short text of a document: element and attribute names, types, flags and small numbers
// repeat hundreds of thousands of times in a large archive, and copies of one QString share its data instead of
// allocating their own. The first texts met fill the table (names and types come first); later new ones are copied.
class SharedTexts
{
public:
    QString get(QStringRef const& text)
    {
        if (text.size() > maxLength)
            return text.toString();
        uint const hash = qHash(text);
        for (auto found = m_texts.constFind(hash); found != m_texts.constEnd() && found.key() == hash; ++found) {
            if (*found == text)
                return *found;
        }
        QString copy = text.toString();
        if (m_texts.size() < maxTexts)
            m_texts.insert(hash, copy);
        return copy;
    }

private:
    static constexpr int maxLength = 24;
    static constexpr int maxTexts = 4096;
    QMultiHash<uint, QString> m_texts;
};

} // namespace

bool ParserQDS::Chunk::CopyXml(QXmlStreamReader& reader, Faults* faults)
{
    SharedTexts texts;
    // The elements being read, this chunk first; each one is the last child of the one before it.
    std::vector<Chunk*> open;
    auto dropIncomplete = [&open] {
        for (std::size_t i = open.size(); i > 1; --i)
            open[i - 2]->m_children.pop_back();
    };
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= std::size_t(maxDepth)) {
                if (faults)
                    faults->tooDeep = true;
                dropIncomplete();
                return false;
            }
            Chunk* const element = open.empty() ? this : &open.back()->m_children.emplace_back();
            element->m_name = texts.get(reader.name());
            // Own copies: the reader's attributes share its whole text buffer.
            QXmlStreamAttributes const attributes = reader.attributes();
            element->m_attributes.reserve(attributes.size());
            for (QXmlStreamAttribute const& attribute : attributes)
                element->m_attributes.append(texts.get(attribute.qualifiedName()), texts.get(attribute.value()));
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.empty())
                return false; // the end of the enclosing element: nothing more to read
            open.pop_back();
            if (open.empty())
                return true;
            break;
        case QXmlStreamReader::DTD:
            if (faults)
                faults->documentType = true;
            break;
        default:
            break; // declaration, text, comments, processing instructions
        }
    }
    dropIncomplete();
    return false;
}

ParserQDS::Chunk const* ParserQDS::Chunk::FindChild(QString const& name) const
{
    if (!m_split)
        return nullptr;
    auto const found = std::find_if(
        m_children.begin(), m_children.end(), [&name](Chunk const& child) { return child.m_name == name; });
    return found == m_children.end() ? nullptr : &*found;
}

ParserQDS::Chunk const* ParserQDS::Chunk::FindChild(QString const& name, QXmlStreamAttributes const& required) const
{
    if (!m_split)
        return nullptr;
    auto const found = std::find_if(m_children.begin(), m_children.end(), [&](Chunk const& child) {
        return child.m_name == name
            && std::all_of(required.begin(), required.end(),
                [&child](QXmlStreamAttribute const& attribute) { return child.m_attributes.contains(attribute); });
    });
    return found == m_children.end() ? nullptr : &*found;
}

ParserQDS::Chunk ParserQDS::Chunk::TakeChild(Chunk const* child)
{
    auto const found = std::find_if(
        m_children.begin(), m_children.end(), [child](Chunk const& candidate) { return &candidate == child; });
    Chunk taken = std::move(*found);
    m_children.erase(found);
    return taken;
}

void ParserQDS::Chunk::RemoveChild(Chunk const* child)
{
    m_children.remove_if([child](Chunk const& candidate) { return &candidate == child; });
}

int ParserQDS::Chunk::CountChildren(QString const& name) const
{
    if (!m_split)
        return 0;
    return static_cast<int>(std::count_if(
        m_children.begin(), m_children.end(), [&name](Chunk const& child) { return child.m_name == name; }));
}

ParserQDS::ParserQDS(
    QByteArray const& bytes, Serialize::IContentExtractor& extractor, Serialize::ObjectStorage& storage)
    : m_storage(&storage)
    , m_extractor(&extractor)
{
    m_stack.emplace_back();
    m_stack.back().SplitXml();
    // A document beyond the bounds is not parsed at all: it reads as empty, and as damaged.
    m_error = Serialize::XmlBounds::Check(bytes);
    if (HasError())
        return;
    QXmlStreamReader reader(bytes);
    Chunk::Faults faults;
    m_stack.back().CopyXml(reader, &faults);
    if (reader.hasError())
        m_error = reader.errorString();
    else if (faults.documentType)
        m_error = QStringLiteral("document type declarations are not accepted");
    else if (faults.tooDeep)
        m_error = QStringLiteral("elements nested deeper than %1").arg(Chunk::maxDepth);
}

ParserQDS::~ParserQDS() = default;

template <class T> bool ParserQDS::chunkRead(T& value)
{
    if (m_skipDepth != 0) {
        ++m_skipDepth;
        return false;
    }
    QString const name = m_pendingName;
    m_pendingName.clear();
    Chunk& parent = m_stack.back();
    Chunk const* const child = parent.FindChild(name, XMLHelper::MakeRequired(value));
    if (!child) {
        // An element of that name with other attributes is dropped unread.
        if (Chunk const* other = parent.FindChild(name))
            parent.RemoveChild(other);
        ++m_skipDepth;
        return false;
    }
    Chunk taken = parent.TakeChild(child);
    bool const parsed = XMLHelper::ParseValue(value, taken.Attributes());
    // An open element whose own attributes do not parse stays unsplit, so nothing inside it is found.
    if (XMLHelper::IsOpenTagKind<T> && parsed)
        taken.SplitXml();
    m_stack.push_back(std::move(taken));
    return parsed;
}

void ParserQDS::chunkEnd()
{
    if (m_skipDepth != 0) {
        --m_skipDepth;
        return;
    }
    if (m_stack.size() > 1) {
        m_stack.pop_back();
        return;
    }
    DLOG(ERROR) << "XML archive: an end without its start";
}

template <class T> void ParserQDS::readValue(T& value)
{
    chunkRead(value);
    chunkEnd();
}

void ParserQDS::read(bool& value)
{
    readValue(value);
}
void ParserQDS::read(int& value)
{
    readValue(value);
}
void ParserQDS::read(unsigned int& value)
{
    readValue(value);
}
void ParserQDS::read(long long& value)
{
    readValue(value);
}
void ParserQDS::read(unsigned long long& value)
{
    readValue(value);
}
void ParserQDS::read(double& value)
{
    readValue(value);
}
void ParserQDS::read(std::string& value)
{
    readValue(value);
}

void ParserQDS::read(Types::String const*& value)
{
    // Only a string made here goes to the storage: a field whose element is missing keeps a value that may already
    // be stored (an object whose body a damaged archive gives twice), and storing it again would delete it twice.
    Types::String const* const before = value;
    readValue(value);
    if (value != before)
        m_storage->Obtain(value);
}

void ParserQDS::read(Types::Image const*& value)
{
    ImageRef ref;
    readValue(ref);
    Types::Image* const image = m_extractor->GetImage(ref.name);
    value = image;
    m_storage->Obtain(image);
}

void ParserQDS::read(Serialize::Name const& token)
{
    m_pendingName = QString::fromUtf8(token.name);
}

void ParserQDS::read(Serialize::BodyStart const& token)
{
    if (m_pendingName.isEmpty())
        m_pendingName = XmlStringHolder::Get().rootObject;
    Serialize::BodyStart start = token;
    chunkRead(start);
}

void ParserQDS::read(Serialize::BodyEnd const&)
{
    chunkEnd();
}

void ParserQDS::read(Serialize::ObjectRef& token)
{
    if (m_pendingName.isEmpty())
        m_pendingName = XmlStringHolder::Get().rootRef;
    readValue(token);
}

void ParserQDS::read(Serialize::ArrayStart& token)
{
    if (chunkRead(token)) {
        // A count never exceeds the items really present, so a damaged or hostile "size" allocates nothing.
        token.count = std::clamp(token.count, 0, m_stack.back().CountChildren(XmlStringHolder::Get().item));
    }
}

void ParserQDS::read(Serialize::ArrayEnd const&)
{
    chunkEnd();
}

void ParserQDS::read(Serialize::ItemStart const& token)
{
    m_pendingName = XmlStringHolder::Get().item;
    Serialize::ItemStart item = token;
    chunkRead(item);
}

void ParserQDS::read(Serialize::ItemEnd const&)
{
    chunkEnd();
}
