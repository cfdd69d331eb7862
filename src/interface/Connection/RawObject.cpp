#include "Connection/RawObject.h"

namespace Connection {

const Serialize::Registrator RawObject::s_registrator { RawObject::NameInArchive(), new RawObject::Creator };

RawObject& RawObject::removeSource(const void* source)
{
    src2tgt.erase(source);
    return *this;
}

RawObject& RawObject::removeConnection(const void* source, const void* target)
{
    src2tgt[source].erase(target);
    return *this;
}

std::string RawObject::GetNameInArchive() const
{
    return NameInArchive();
}

void RawObject::Serialize(Serialize::ISerializer& archive) const
{
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.formatter().write(start);
    archive.formatter().write(Serialize::BodyEnd { &start });
}

void RawObject::Deserialize(Serialize::IDeserializer& archive)
{
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.parser().read(start);
    archive.parser().read(Serialize::BodyEnd { &start });
}

void RawObject::Logging(Serialize::ILogger& archive) const
{
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.formatter().write(start);
    archive.formatter().write(Serialize::Name { "src2tgt", &src2tgt });
    (archive) & src2tgt;
    archive.formatter().write(Serialize::BodyEnd { &start });
}

Serialize::ISerializable* RawObject::Creator::CreateObject() const
{
    return new RawObject;
}

} // namespace Connection
