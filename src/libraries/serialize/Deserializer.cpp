#include "serialize/Deserializer.h"

#include "serialize/ObjectFactory.h"
#include "serialize/SerializerFake.h"

namespace Serialize {

namespace {

class DepthGuard
{
public:
    explicit DepthGuard(int& depth)
        : m_depth(depth)
        , m_saved(depth)
    {
        ++m_depth;
    }
    ~DepthGuard() { m_depth = m_saved; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;

private:
    int& m_depth;
    int m_saved;
};

} // namespace

// Binds one new object, and the members it holds by value, to the ids the stream gave them. Members are paired by
// position; a member the stream does not list stays unbound.
class Deserializer::LocalResolver
{
public:
    LocalResolver(
        Predeclarator const& fileList, Predeclarator const& memoryList, Resolver const& walked, Resolver& bound)
        : m_fileList(fileList)
        , m_memoryList(memoryList)
        , m_walked(walked)
        , m_bound(bound)
    { }

    void Resolve(ObjectId const& fileId, ObjectId const& memoryId)
    {
        auto const file = m_fileList.find(fileId);
        auto const memory = m_memoryList.find(memoryId);
        if (file == m_fileList.end() || memory == m_memoryList.end())
            return;
        if (ISerializable const* object = m_walked.find(memory->oid))
            m_bound.insert(file->oid, object);
        std::size_t const pairs = std::min(file->refs.size(), memory->refs.size());
        for (std::size_t i = 0; i < pairs; ++i)
            Resolve(file->refs[i], memory->refs[i]);
    }

private:
    Predeclarator const& m_fileList;
    Predeclarator const& m_memoryList;
    Resolver const& m_walked;
    Resolver& m_bound;
};

Deserializer::Deserializer(IParser& parser)
    : m_parser(parser)
{ }

IDeserializer& Deserializer::operator&(ISerializable& object)
{
    DepthGuard depth(m_depth);
    object.Deserialize(*this);
    return *this;
}

IDeserializer& Deserializer::operator&(ISerializable*& object)
{
    if (m_depth == 0)
        readRoot(object);
    else
        object = readReference();
    return *this;
}

IDeserializer& Deserializer::operator&(ISerializable const*& object)
{
    ISerializable* read = const_cast<ISerializable*>(object);
    (*this) & read;
    object = read;
    return *this;
}

ISerializable* Deserializer::readReference()
{
    ObjectRef ref;
    m_parser.read(ref);
    if (ref.objectId == ObjectId())
        return nullptr;
    // The reader binds only objects it created itself, which are not const.
    return const_cast<ISerializable*>(m_bound.find(ref.objectId));
}

void Deserializer::readRoot(ISerializable*& root)
{
    m_created.clear();
    try {
        Predeclarator fileList;
        {
            DepthGuard depth(m_depth);
            (*this) & static_cast<ISerializable&>(fileList);
        }

        ObjectFactory const factory;
        std::size_t const declared = fileList.predeclarations().size();
        Resolver walked;
        walked.reserve(declared);
        m_bound.reserve(m_bound.size() + declared);
        m_created.reserve(declared);
        Predeclarator memoryList; // one list, emptied for each object: a list per object costs two allocations
        for (Predeclare const& record : fileList.predeclarations()) {
            if (record.poid != ObjectId())
                continue; // a member held by value: it comes into being with its holder
            ISerializable* const object = factory.CreateObject(record.typeName.c_str());
            m_created.push_back(object);
            memoryList.Clear();
            SerializerFake<ISerializer> dryRun(walked, memoryList);
            (dryRun) & object;
            LocalResolver(fileList, memoryList, walked, m_bound).Resolve(record.oid, object->GetObjectId());
        }

        for (Predeclare const& record : fileList.predeclarations()) {
            if (record.poid != ObjectId())
                continue;
            if (ISerializable const* object = m_bound.find(record.oid))
                *this&* const_cast<ISerializable*>(object);
        }
        m_declared.Merge(std::move(fileList));
        root = readReference(); // last: a read that throws leaves the caller's pointer as it was
    } catch (...) {
        for (ISerializable* object : m_created)
            delete object;
        m_created.clear();
        m_bound.clear();
        throw;
    }
}

IDeserializer* IDeserializer::MakeDeserializer(IParser& parser)
{
    return new Deserializer(parser);
}

} // namespace Serialize
