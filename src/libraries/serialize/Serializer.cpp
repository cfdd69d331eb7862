#include "serialize/Serializer.h"

#include "serialize/SerializerFake.h"

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace Serialize {

namespace {

// Puts a value back when the scope ends, also when an exception passes.
template <class T> class Restore
{
public:
    explicit Restore(T& target)
        : m_target(target)
        , m_saved(target)
    { }
    ~Restore() { m_target = m_saved; }
    Restore(Restore const&) = delete;
    Restore& operator=(Restore const&) = delete;

private:
    T& m_target;
    T m_saved;
};

} // namespace

template <class Archive>
SerializerFake<Archive>::SerializerFake(Resolver& resolver, Predeclarator& list)
    : m_resolver(&resolver)
    , m_list(&list)
{ }

template <class Archive> Archive& SerializerFake<Archive>::operator&(ISerializable const* object)
{
    if (!object || m_resolver->contains(object->GetObjectId()))
        return *this;
    m_resolver->insert(object->GetObjectId(), object);
    Predeclare record;
    record.typeName = object->GetNameInArchive();
    record.oid = object->GetObjectId();
    Restore<Predeclare*> restore(m_current);
    m_current = &m_list->Append(std::move(record));
    ProcessObjectBody(*this, *object);
    return *this;
}

template <class Archive> Archive& SerializerFake<Archive>::operator&(ISerializable const& object)
{
    if (!m_current)
        throw std::logic_error("Root object must be stored by pointer");
    Predeclare* const holder = m_current;
    operator&(&object);
    // A member declared under an earlier root has no record in this list; it is left as it is.
    auto const record = m_list->find(object.GetObjectId());
    if (record != m_list->end())
        record->poid = holder->oid;
    holder->refs.push_back(object.GetObjectId());
    return *this;
}

template <class Archive>
Serializer<Archive>::Serializer(IFormatter& formatter)
    : m_formatter(formatter)
{ }

template <class Archive> Archive& Serializer<Archive>::operator&(ISerializable const& object)
{
    Restore<bool> restore(m_inBody);
    m_inBody = false;
    return operator&(&object);
}

template <class Archive> Archive& Serializer<Archive>::operator&(ISerializable const* object)
{
    if (m_depth == 0)
        writeRoot(object);
    writeObject(object);
    return *this;
}

template <class Archive> void Serializer<Archive>::writeRoot(ISerializable const* root)
{
    constexpr bool logging = std::is_same_v<Archive, ILogger>;
    if (logging && m_predeclared.size() > loggerCapacity) {
        m_predeclared.clear();
        m_written.clear();
        m_declared.Clear();
    }

    auto list = std::make_unique<Predeclarator>();
    {
        SerializerFake<Archive> dryRun(m_predeclared, *list);
        (dryRun) & root;
    }

    Restore<int> restore(m_depth);
    ++m_depth;
    m_written.reserve(m_written.size() + list->predeclarations().size() + 1);
    // A formatter that keeps the list writes it later; it does not change while the formatter has it.
    Predeclarator const& records = *list;
    if constexpr (!logging) {
        if (!m_formatter.keep(list))
            writeList(records);
    }
    for (Predeclare const& record : records.predeclarations()) {
        if (record.poid == ObjectId())
            writeObject(m_predeclared.find(record.oid));
    }
    if (list) // a kept list is the formatter's
        m_declared.Merge(std::move(*list));
}

template <class Archive> void Serializer<Archive>::WriteList(Predeclarator const& list)
{
    Restore<int> restore(m_depth);
    ++m_depth;
    writeList(list);
}

template <class Archive> void Serializer<Archive>::writeList(Predeclarator const& list)
{
    m_written.reserve(m_written.size() + list.predeclarations().size() + 1);
    (*this) & static_cast<ISerializable const&>(list);
    // The transient objects just written, not the objects they declare: their addresses die with the list. They
    // leave before the objects they declare enter, so the table holds either, never both: grown past its room it
    // would be allocated and filled anew, and a large project's table takes megabytes that the system hands over
    // page by page each time.
    m_written.forget(list.GetObjectId());
    for (Predeclare const& record : list.predeclarations())
        m_written.forget(record.GetObjectId());
}

template <class Archive> void Serializer<Archive>::writeObject(ISerializable const* object)
{
    if (!object) {
        m_formatter.write(ObjectRef {});
        return;
    }
    ObjectId const& id = object->GetObjectId();
    if (m_written.contains(id) || m_inBody) {
        m_formatter.write(ObjectRef { id });
        return;
    }
    m_written.insert(id, object);
    Restore<int> depth(m_depth);
    Restore<bool> inBody(m_inBody);
    ++m_depth;
    m_inBody = true;
    ProcessObjectBody(*this, *object);
}

template <class Archive> void Serializer<Archive>::Forget(ISerializable const* object)
{
    if (!object)
        return;
    Resolver resolver;
    Predeclarator list;
    SerializerFake<Archive> dryRun(resolver, list);
    (dryRun) & object;
    auto forget = [this](ObjectId const& id) {
        m_predeclared.forget(id);
        m_written.forget(id);
    };
    forget(object->GetObjectId());
    auto const record = list.find(object->GetObjectId());
    if (record != list.end())
        for (ObjectId const& member : record->refs)
            forget(member);
}

template class SerializerFake<ISerializer>;
template class SerializerFake<ILogger>;
template class Serializer<ISerializer>;
template class Serializer<ILogger>;

ISerializer* ISerializer::MakeSerializer(IFormatter& formatter)
{
    return new Serializer<ISerializer>(formatter);
}

} // namespace Serialize
