#include "Connection/RawObject.h"

#include <utility>

namespace Connection {

const Serialize::Registrator RawObject::s_registrator { RawObject::NameInArchive(), new RawObject::Creator };

RawObject RawObject::partOf(const RawObject& base)
{
    RawObject part;
    part.targetType = base.targetType;
    part.base = &base;
    return part;
}

RawObject::Targets& RawObject::listed(const void* source)
{
    const auto found = src2tgt.find(source);
    if (found != src2tgt.end() || !base)
        return found != src2tgt.end() ? found->second : src2tgt[source];
    unlisted.erase(source);
    const auto before = base->src2tgt.find(source);
    return src2tgt.emplace(source, before == base->src2tgt.end() ? Targets() : before->second).first->second;
}

RawObject& RawObject::removeSource(const void* source)
{
    src2tgt.erase(source);
    if (base)
        unlisted.insert(source);
    return *this;
}

RawObject& RawObject::removeConnection(const void* source, const void* target)
{
    listed(source).erase(target);
    return *this;
}

void RawObject::take(RawObject& change)
{
    if (!change.base) {
        using std::swap;
        swap(*this, change);
        return;
    }
    RawObject before = partOf(*this);
    for (auto& [source, targets] : change.src2tgt) {
        const auto found = src2tgt.find(source);
        if (found == src2tgt.end()) {
            before.unlisted.insert(source);
            src2tgt.emplace(source, std::move(targets));
        } else if (found->second != targets) {
            before.src2tgt.emplace(source, std::exchange(found->second, std::move(targets)));
        }
    }
    for (const void* source : change.unlisted) {
        const auto found = src2tgt.find(source);
        if (found == src2tgt.end())
            continue;
        before.src2tgt.emplace(source, std::move(found->second));
        src2tgt.erase(found);
    }
    change = std::move(before);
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
