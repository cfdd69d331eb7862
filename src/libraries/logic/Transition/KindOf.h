#pragma once

#include "Transition/Object.h"

namespace Transition {

// The shape that every transition kind shares. A kind derives from KindOf<Kind, TypeId>, names its archive name in a
// static `archiveName`, declares its static `s_registrator` and lists its parameters in a member template
// `parameters(archive)`, in archive order. The kind's constructor gives `id` the kind's type id; everything else
// starts empty or 0.
//
// The body of a kind, under its own archive name: first "BaseOfObject", the body of Transition::Object with the same
// object id (id, tag, description), then the parameters. Reading takes every field from the archive, `id` included,
// so a hand-edited `id` is kept as it is: whoever dispatches on it checks the object's class (see SettingsFactory).
template <class Kind, unsigned int TypeId> class KindOf : public Object, public virtual Serialize::ISerializable
{
public:
    static constexpr unsigned int TYPE_ID = TypeId;

    static char const* NameInArchive() { return Kind::archiveName; }
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(::Serialize::ISerializer& archive) const override { ::Serialize::body(archive, self()); }
    void Deserialize(::Serialize::IDeserializer& archive) override { ::Serialize::body(archive, self()); }
    void Logging(::Serialize::ILogger& archive) const override { ::Serialize::body(archive, self()); }
    using Creator = ::Serialize::Creator<Kind>;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        Types::Archived::base<Object>(archive, *this);
        static_cast<Kind&>(*this).parameters(archive);
    }

    // The parameters of a kind that has none.
    template <class Archive> void parameters(Archive&) { }

protected:
    KindOf() { id = TypeId; }

private:
    Kind const& self() const { return static_cast<Kind const&>(*this); }
};

} // namespace Transition
