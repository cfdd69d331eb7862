#include "serialize/ParserQDS.h"

#include "serialize/IContentExtractor.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XMLHelper.h"

#include "Types/Image.h"

#include <glog/logging.h>

#include <algorithm>
#include <type_traits>

ParserQDS::ParserQDS(
    QByteArray const& bytes, Serialize::IContentExtractor& extractor, Serialize::ObjectStorage& storage)
    : m_storage(&storage)
    , m_extractor(&extractor)
{
    m_stack.push_back({ Serialize::XmlTree::root, true });
    // A document beyond the bounds is not parsed at all: it reads as empty, and as damaged.
    m_tree = Serialize::XmlTree::ReadBounded(bytes);
    m_error = m_tree.ErrorString();
    // The pictures' cost is weighed as a whole before the first one is decoded.
    if (!HasError() && !m_extractor->AdmitPictures(pictureNames()))
        m_error = QStringLiteral("its pictures are larger than it may hold");
}

QStringList ParserQDS::pictureNames() const
{
    QStringList names;
    for (int const element : m_tree.ElementsWith(XmlStringHolder::Get().type, XMLHelper::Type2TypeName<ImageRef>())) {
        ImageRef ref;
        if (XMLHelper::ParseValue(ref, m_tree.Attributes(element)))
            names.append(ref.name);
    }
    return names;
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
    Entered const parent = m_stack.back();
    Serialize::XmlTree::Found const found = parent.split
        ? m_tree.FindChild(parent.element, name, XMLHelper::MakeRequired(value))
        : Serialize::XmlTree::Found();
    if (found.child == Serialize::XmlTree::none) {
        // An element of that name with other attributes is dropped unread.
        if (parent.split) {
            Serialize::XmlTree::Found const other = m_tree.FindChild(parent.element, name);
            if (other.child != Serialize::XmlTree::none)
                m_tree.TakeChild(parent.element, other);
        }
        ++m_skipDepth;
        return false;
    }
    m_tree.TakeChild(parent.element, found);
    bool const parsed = XMLHelper::ParseValue(value, m_tree.Attributes(found.child));
    if (!parsed && std::is_integral_v<T>)
        ++m_unreadNumbers;
    // An open element whose own attributes do not parse stays unsplit, so nothing inside it is found.
    m_stack.push_back({ found.child, XMLHelper::IsOpenTagKind<T> && parsed });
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
        Entered const& array = m_stack.back();
        int const items = array.split ? m_tree.CountChildren(array.element, XmlStringHolder::Get().item) : 0;
        token.count = std::clamp(token.count, 0, items);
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
