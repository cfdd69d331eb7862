#include "serialize/ArchiveTape.h"

#include "serialize/ObjectId.h"
#include "serialize/Predeclarator.h"
#include "serialize/Serializer.h"

#include "Types/String.h"

#include <deque>
#include <stdexcept>

namespace Serialize {

enum class ArchiveTape::Kind : std::uint8_t {
    Bool,
    Int,
    UInt,
    Int64,
    UInt64,
    Double,
    Text,
    String,
    NullString,
    Image, // number: 0 for null, else the picture's index plus one
    Name, // number: the name's index
    BodyStart, // length: the type name's index; number: the object id
    BodyEnd,
    Ref,
    ArrayStart,
    ArrayEnd,
    ItemStart,
    ItemEnd,
    List // number: the index of the kept predeclaration list
};

ArchiveTape::ArchiveTape() = default;
ArchiveTape::~ArchiveTape() = default;

void ArchiveTape::Clear()
{
    // The names stay: the next recording of the same graph meets them again.
    m_count = 0;
    m_texts.clear();
    m_strings.resize(0); // keeps its room, where clear() would let it go
    m_lists.clear();
    m_pictures.clear();
    m_pictureIndex.clear();
}

ArchiveTape::Token& ArchiveTape::next()
{
    if (m_count == m_blocks.size() * blockSize)
        m_blocks.emplace_back(new Token[blockSize]);
    Token& token = m_blocks[m_count / blockSize][m_count % blockSize];
    ++m_count;
    return token;
}

void ArchiveTape::add(Kind kind, unsigned long long number, std::uint32_t length)
{
    Token& token = next();
    token.kind = kind;
    token.length = length;
    token.number = number;
}

std::uint32_t ArchiveTape::intern(char const* name)
{
    // The same address mostly holds the same name; a name built on the fly may reuse an address for another.
    auto const known = m_nameByAddress.find(name);
    if (known != m_nameByAddress.end() && m_names[known->second] == name)
        return known->second;
    auto const [found, added] = m_nameIndex.emplace(name, std::uint32_t(m_names.size()));
    if (added)
        m_names.emplace_back(name);
    m_nameByAddress[name] = found->second;
    return found->second;
}

void ArchiveTape::write(void const*)
{
    throw std::logic_error("raw addresses are only logged");
}
void ArchiveTape::write(bool const& value)
{
    add(Kind::Bool, value ? 1 : 0);
}
void ArchiveTape::write(int const& value)
{
    add(Kind::Int, static_cast<unsigned long long>(value));
}
void ArchiveTape::write(unsigned int const& value)
{
    add(Kind::UInt, value);
}
void ArchiveTape::write(long long const& value)
{
    add(Kind::Int64, static_cast<unsigned long long>(value));
}
void ArchiveTape::write(unsigned long long const& value)
{
    add(Kind::UInt64, value);
}
void ArchiveTape::write(double const& value)
{
    Token& token = next();
    token.kind = Kind::Double;
    token.length = 0;
    token.real = value;
}
void ArchiveTape::write(std::string const& value)
{
    add(Kind::Text, m_texts.size(), std::uint32_t(value.size()));
    m_texts += value;
}
void ArchiveTape::write(Types::String const* value)
{
    if (!value) {
        add(Kind::NullString, 0);
        return;
    }
    add(Kind::String, static_cast<unsigned long long>(m_strings.size()), std::uint32_t(value->size()));
    m_strings += *value;
}
void ArchiveTape::write(Types::Image const* value)
{
    if (!value) {
        add(Kind::Image, 0);
        return;
    }
    auto const [found, added] = m_pictureIndex.emplace(value, m_pictures.size());
    if (added)
        m_pictures.push_back(*value);
    add(Kind::Image, found->second + 1);
}
void ArchiveTape::write(Name const& token)
{
    add(Kind::Name, intern(token.name));
}
void ArchiveTape::write(BodyStart const& token)
{
    add(Kind::BodyStart, token.objectId ? token.objectId->value() : 0, intern(token.typeName));
}
void ArchiveTape::write(BodyEnd const&)
{
    add(Kind::BodyEnd, 0);
}
void ArchiveTape::write(ObjectRef const& token)
{
    add(Kind::Ref, token.objectId.value());
}
void ArchiveTape::write(ArrayStart const& token)
{
    add(Kind::ArrayStart, static_cast<unsigned long long>(token.count));
}
void ArchiveTape::write(ArrayEnd const&)
{
    add(Kind::ArrayEnd, 0);
}
void ArchiveTape::write(ItemStart const& token)
{
    add(Kind::ItemStart, static_cast<unsigned long long>(token.index));
}
void ArchiveTape::write(ItemEnd const&)
{
    add(Kind::ItemEnd, 0);
}

bool ArchiveTape::keep(std::unique_ptr<Predeclarator>& list)
{
    add(Kind::List, m_lists.size());
    m_lists.push_back(std::move(list));
    return true;
}

bool ArchiveTape::Replay(IFormatter& formatter, std::atomic<bool> const* stop) const
{
    // Each end token points at the start it closes, as the archive's own do.
    std::deque<BodyStart> bodies;
    std::deque<ObjectId> ids;
    std::deque<ArrayStart> arrays;
    std::deque<ItemStart> items;
    for (std::size_t index = 0; index < m_count; ++index) {
        if (stop && index % blockSize == 0 && stop->load(std::memory_order_relaxed))
            return false;
        Token const& token = m_blocks[index / blockSize][index % blockSize];
        switch (token.kind) {
        case Kind::Bool:
            formatter.write(token.number != 0);
            break;
        case Kind::Int:
            formatter.write(static_cast<int>(token.number));
            break;
        case Kind::UInt:
            formatter.write(static_cast<unsigned int>(token.number));
            break;
        case Kind::Int64:
            formatter.write(static_cast<long long>(token.number));
            break;
        case Kind::UInt64:
            formatter.write(token.number);
            break;
        case Kind::Double:
            formatter.write(token.real);
            break;
        case Kind::Text:
            formatter.write(m_texts.substr(token.number, token.length));
            break;
        case Kind::String: {
            Types::String const value(QString(m_strings.constData() + token.number, int(token.length)));
            formatter.write(&value);
            break;
        }
        case Kind::NullString:
            formatter.write(static_cast<Types::String const*>(nullptr));
            break;
        case Kind::Image:
            formatter.write(token.number == 0 ? nullptr : &m_pictures[token.number - 1]);
            break;
        case Kind::Name:
            formatter.write(Name { m_names[token.number].c_str(), nullptr });
            break;
        case Kind::BodyStart:
            // A start stays where it is until its end, as the archive's own do.
            ids.emplace_back(token.number);
            bodies.push_back(BodyStart { m_names[token.length].c_str(), nullptr });
            bodies.back().objectId = &ids.back();
            formatter.write(bodies.back());
            break;
        case Kind::BodyEnd:
            if (bodies.empty())
                throw std::logic_error("a body ends that never started");
            formatter.write(BodyEnd { &bodies.back() });
            bodies.pop_back();
            ids.pop_back();
            break;
        case Kind::Ref:
            formatter.write(ObjectRef { ObjectId(token.number) });
            break;
        case Kind::ArrayStart:
            arrays.push_back(ArrayStart { static_cast<int>(token.number) });
            formatter.write(arrays.back());
            break;
        case Kind::ArrayEnd:
            if (arrays.empty())
                throw std::logic_error("an array ends that never started");
            formatter.write(ArrayEnd { &arrays.back() });
            arrays.pop_back();
            break;
        case Kind::ItemStart:
            items.push_back(ItemStart { static_cast<int>(token.number) });
            formatter.write(items.back());
            break;
        case Kind::ItemEnd:
            if (items.empty())
                throw std::logic_error("an item ends that never started");
            formatter.write(ItemEnd { &items.back() });
            items.pop_back();
            break;
        case Kind::List:
            Serializer<ISerializer>(formatter).WriteList(*m_lists[token.number]);
            break;
        }
    }
    return true;
}

} // namespace Serialize
