// Connection::RawObject: one relation record, an untyped list of source objects, each with the set of target objects
// it is connected to. Objects are identified by address only and never dereferenced.
//
// A record is a member of the typed relation view that writes it; the relation synchronizer owns it in the message
// framework's sense (it applies the record's requests and announces its notifications) but never deletes it. Its
// content is never archived: archives hold its header only, and log dumps show "src2tgt".
#pragma once

#include "serialize/BaseCreator.h"
#include "serialize/ISerializable.h"
#include "serialize/Registrator.h"

#include <map>
#include <set>
#include <typeinfo>

namespace Connection {

class RawObject : public Serialize::ISerializable
{
public:
    using Targets = std::set<const void*>;
    using Sources = std::map<const void*, Targets>;

    static const char* NameInArchive() { return "Connection"; }

    // Erases the source with all its targets; a source that is not listed is ignored.
    RawObject& removeSource(const void* source);
    // Erases one target of the source, which stays (or becomes) listed, also with no targets left.
    RawObject& removeConnection(const void* source, const void* target);

    std::string GetNameInArchive() const override;
    void Serialize(Serialize::ISerializer& archive) const override;
    void Deserialize(Serialize::IDeserializer& archive) override;
    void Logging(Serialize::ILogger& archive) const override;

    class Creator : public Serialize::BaseCreator
    {
    public:
        Serialize::ISerializable* CreateObject() const override;
    };
    static const Serialize::Registrator s_registrator;

    // The type of the targets, set by the typed view that writes the record; null until then.
    const std::type_info* targetType = nullptr;
    // Listing a source with no targets declares that the record takes part in that source's relations.
    Sources src2tgt;
};

} // namespace Connection
