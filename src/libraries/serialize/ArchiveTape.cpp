#include "serialize/ArchiveTape.h"

#include "serialize/ObjectId.h"
#include "serialize/Predeclarator.h"
#include "serialize/Serializer.h"

#include "Types/String.h"

#include <deque>
#include <functional>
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
    List, // number: the index of the kept predeclaration list
    // Of Record. Root: what the rest of the recording holds, the root's id (0 for none) and the token count after it.
    // Object: the body of an object met by pointer; Value: of one held by value, in its holder's body. Each with the
    // object's id and the count of the body's tokens after it. Pointer: a reference that the writer's dry run follows.
    Root,
    Object,
    Value,
    Pointer
};

// Walks each object of a root once, recording its body as the writer gives it: a pointer is a reference inside a
// body, and an object held by value has its body in place.
class ArchiveTape::Walker final : public ISerializer
{
public:
    explicit Walker(ArchiveTape& tape)
        : m_tape(tape)
        , m_met(tape.m_met)
    { }

    void walk(ISerializable const* root)
    {
        std::size_t const start = m_tape.m_count;
        m_tape.add(Kind::Root, root ? root->GetObjectId().value() : 0);
        m_met.reset();
        if (root)
            meet(*root);
        for (std::size_t index = 0; index < m_tape.m_queue.size(); ++index)
            record(Kind::Object, *m_tape.m_queue[index]);
        m_tape.m_queue.clear(); // keeps its room for the next recording
        m_tape.at(start).length = span(start);
    }

    ISerializer& operator&(ISerializable const& object) override
    {
        m_met.emplace(object.GetObjectId(), Met {});
        record(Kind::Value, object);
        return *this;
    }
    ISerializer& operator&(ISerializable const* object) override
    {
        if (!object) {
            m_tape.add(Kind::Ref, 0);
            return *this;
        }
        m_tape.add(Kind::Pointer, object->GetObjectId().value());
        meet(*object);
        return *this;
    }
    IFormatter& formatter() const override { return m_tape; }

private:
    void meet(ISerializable const& object)
    {
        if (m_met.emplace(object.GetObjectId(), Met {}).second)
            m_tape.m_queue.push_back(&object);
    }
    void record(Kind kind, ISerializable const& object)
    {
        if (kind == Kind::Object)
            m_tape.flushName(); // a body met by pointer starts with no name before it
        std::size_t const start = m_tape.m_count;
        m_tape.add(kind, object.GetObjectId().value()); // a body held by value carries its field's name
        object.Serialize(*this);
        m_tape.flushName(); // a name left at the end stays in the body
        m_tape.at(start).length = span(start);
    }
    std::uint32_t span(std::size_t start) const
    {
        std::size_t const count = m_tape.m_count - start - 1;
        if (count > UINT32_MAX)
            throw std::length_error("an archive of more than 2^32 tokens");
        return std::uint32_t(count);
    }

    ArchiveTape& m_tape;
    IdTable<Met>& m_met;
};

// Hands tokens to a formatter, each end token pointing at the start it closes, as the archive's own do.
class ArchiveTape::Player
{
public:
    Player(ArchiveTape const& tape, IFormatter& formatter)
        : m_tape(tape)
        , m_formatter(formatter)
    { }

    void play(Token const& token);

    IFormatter& formatter() const { return m_formatter; }

private:
    ArchiveTape const& m_tape;
    IFormatter& m_formatter;
    // A start stays where it is until its end, as the archive's own do.
    std::deque<BodyStart> m_bodies;
    std::deque<ObjectId> m_ids;
    std::deque<ArrayStart> m_arrays;
    std::deque<ItemStart> m_items;
};

ArchiveTape::ArchiveTape() = default;
ArchiveTape::~ArchiveTape() = default;

void ArchiveTape::Clear()
{
    // The names stay: the next recording of the same graph meets them again.
    m_count = 0;
    m_cursor = m_blockEnd = nullptr;
    m_pendingName = 0;
    m_texts.clear();
    m_strings.resize(0); // keeps its room, where clear() would let it go
    m_lists.clear();
    m_pictures.clear();
    m_pictureIndex.clear();
}

void ArchiveTape::nextBlock()
{
    std::size_t const block = m_count / blockSize;
    if (block == m_blocks.size())
        m_blocks.emplace_back(new Token[blockSize]);
    m_cursor = m_blocks[block].get();
    m_blockEnd = m_cursor + blockSize;
}

void ArchiveTape::flushName()
{
    if (m_pendingName == 0)
        return;
    std::uint32_t const index = m_pendingName - 1;
    m_pendingName = 0;
    add(Kind::Name, index);
}

namespace {

// Whether the letters are those of the name; the names met are short, and a call of strcmp costs more than its loop.
bool sameLetters(std::string const& known, char const* name)
{
    for (char const* letter = known.c_str();; ++letter, ++name) {
        if (*letter != *name)
            return false;
        if (*letter == 0)
            return true;
    }
}

} // namespace

std::uint32_t ArchiveTape::intern(char const* name)
{
    auto const address = reinterpret_cast<std::uintptr_t>(name);
    NameAt& at = m_namesAt[(address ^ (address >> 8)) % namesAtSize];
    if (at.address == name && sameLetters(m_names[at.index], name))
        return at.index;
    auto const [found, added] = m_nameIndex.emplace(name, std::uint32_t(m_names.size()));
    if (added)
        m_names.emplace_back(name);
    at = NameAt { name, found->second };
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
    add(Kind::Double, 0).real = value;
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
    flushName(); // a name with no value between
    std::uint32_t const index = intern(token.name);
    if (index < namesOnTokens)
        m_pendingName = index + 1;
    else
        add(Kind::Name, index);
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

void ArchiveTape::Record(ISerializable const* root)
{
    Walker(*this).walk(root);
}

void ArchiveTape::Player::play(Token const& token)
{
    if (token.name != 0)
        m_formatter.write(Name { m_tape.m_names[token.name - 1].c_str(), nullptr });
    switch (token.kind) {
    case Kind::Bool:
        m_formatter.write(token.number != 0);
        break;
    case Kind::Int:
        m_formatter.write(static_cast<int>(token.number));
        break;
    case Kind::UInt:
        m_formatter.write(static_cast<unsigned int>(token.number));
        break;
    case Kind::Int64:
        m_formatter.write(static_cast<long long>(token.number));
        break;
    case Kind::UInt64:
        m_formatter.write(token.number);
        break;
    case Kind::Double:
        m_formatter.write(token.real);
        break;
    case Kind::Text:
        m_formatter.write(m_tape.m_texts.substr(token.number, token.length));
        break;
    case Kind::String: {
        Types::String const value(QString(m_tape.m_strings.constData() + token.number, int(token.length)));
        m_formatter.write(&value);
        break;
    }
    case Kind::NullString:
        m_formatter.write(static_cast<Types::String const*>(nullptr));
        break;
    case Kind::Image:
        m_formatter.write(token.number == 0 ? nullptr : &m_tape.m_pictures[token.number - 1]);
        break;
    case Kind::Name:
        m_formatter.write(Name { m_tape.m_names[token.number].c_str(), nullptr });
        break;
    case Kind::BodyStart:
        m_ids.emplace_back(token.number);
        m_bodies.push_back(BodyStart { m_tape.m_names[token.length].c_str(), nullptr });
        m_bodies.back().objectId = &m_ids.back();
        m_formatter.write(m_bodies.back());
        break;
    case Kind::BodyEnd:
        if (m_bodies.empty())
            throw std::logic_error("a body ends that never started");
        m_formatter.write(BodyEnd { &m_bodies.back() });
        m_bodies.pop_back();
        m_ids.pop_back();
        break;
    case Kind::Ref:
    case Kind::Pointer:
        m_formatter.write(ObjectRef { ObjectId(token.number) });
        break;
    case Kind::ArrayStart:
        m_arrays.push_back(ArrayStart { static_cast<int>(token.number) });
        m_formatter.write(m_arrays.back());
        break;
    case Kind::ArrayEnd:
        if (m_arrays.empty())
            throw std::logic_error("an array ends that never started");
        m_formatter.write(ArrayEnd { &m_arrays.back() });
        m_arrays.pop_back();
        break;
    case Kind::ItemStart:
        m_items.push_back(ItemStart { static_cast<int>(token.number) });
        m_formatter.write(m_items.back());
        break;
    case Kind::ItemEnd:
        if (m_items.empty())
            throw std::logic_error("an item ends that never started");
        m_formatter.write(ItemEnd { &m_items.back() });
        m_items.pop_back();
        break;
    case Kind::List:
        Serializer<ISerializer>(m_formatter).WriteList(*m_tape.m_lists[token.number]);
        break;
    case Kind::Object:
    case Kind::Value:
        break; // marks where a body starts
    case Kind::Root:
        throw std::logic_error("a recorded root inside another");
    }
}

bool ArchiveTape::replayRoot(Player& player, std::size_t const start, std::atomic<bool> const* stop) const
{
    std::size_t const end = start + 1 + at(start).length;
    // Where the body of each object starts: the first of the bodies recorded, which are all alike.
    IdTable<std::size_t> bodies;
    for (std::size_t index = start + 1; index < end; ++index) {
        Token const& token = at(index);
        if (token.kind == Kind::Object || token.kind == Kind::Value)
            bodies.emplace(ObjectId(token.number), index);
    }
    auto bodyOf = [&](unsigned long long id) {
        std::size_t const* found = bodies.find(ObjectId(id));
        if (!found)
            throw std::logic_error("a recorded object has no body");
        return *found;
    };

    // The dry run: each object is declared where it is first met, under the name its body starts with, and
    // the objects it holds by value are listed in its record, each declared as held by it.
    auto list = std::make_unique<Predeclarator>();
    IdTable<Predeclare*> declared;
    auto declare = [&](unsigned long long id, std::size_t body) -> Predeclare& {
        Token const& first = at(body + 1);
        if (at(body).length == 0 || first.kind != Kind::BodyStart || first.name != 0)
            throw std::logic_error("a recorded object has no body");
        Predeclare record;
        record.typeName = m_names[first.length];
        record.oid = ObjectId(id);
        Predeclare& added = list->Append(std::move(record));
        declared.emplace(added.oid, &added);
        return added;
    };
    std::function<void(std::size_t, Predeclare&)> walk = [&](std::size_t const body, Predeclare& holder) {
        std::size_t const last = body + at(body).length;
        for (std::size_t index = body + 1; index <= last; ++index) {
            Token const& token = at(index);
            if (token.kind == Kind::Pointer) {
                if (!declared.find(ObjectId(token.number))) {
                    std::size_t const pointed = bodyOf(token.number);
                    walk(pointed, declare(token.number, pointed));
                }
            } else if (token.kind == Kind::Value) {
                ObjectId const id(token.number);
                if (!declared.find(id))
                    walk(index, declare(token.number, index));
                (*declared.find(id))->poid = holder.oid;
                holder.refs.push_back(id);
                index += token.length;
            }
        }
    };
    unsigned long long const root = at(start).number;
    if (root != 0) {
        std::size_t const body = bodyOf(root);
        walk(body, declare(root, body));
    }

    Serializer<ISerializer>(player.formatter()).WriteList(*list);
    std::size_t played = 0;
    for (Predeclare const& record : list->predeclarations()) {
        if (record.poid != ObjectId())
            continue;
        std::size_t const body = bodyOf(record.oid.value());
        std::size_t const last = body + at(body).length;
        for (std::size_t index = body + 1; index <= last; ++index, ++played) {
            if (stop && played % blockSize == 0 && stop->load(std::memory_order_relaxed))
                return false;
            player.play(at(index));
        }
    }
    player.formatter().write(ObjectRef { ObjectId(root) });
    return true;
}

bool ArchiveTape::Replay(IFormatter& formatter, std::atomic<bool> const* stop) const
{
    Player player(*this, formatter);
    for (std::size_t index = 0; index < m_count; ++index) {
        if (stop && index % blockSize == 0 && stop->load(std::memory_order_relaxed))
            return false;
        Token const& token = at(index);
        if (token.kind != Kind::Root) {
            player.play(token);
            continue;
        }
        if (token.name != 0)
            formatter.write(Name { m_names[token.name - 1].c_str(), nullptr });
        if (!replayRoot(player, index, stop))
            return false;
        index += token.length;
    }
    if (m_pendingName != 0) // the last token given was a name
        formatter.write(Name { m_names[m_pendingName - 1].c_str(), nullptr });
    return true;
}

} // namespace Serialize
