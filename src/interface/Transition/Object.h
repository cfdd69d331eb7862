#pragma once

#include "Model/StaticData.h"
#include "Types/Archived.h"

namespace Transition {

// The base of every transition kind. A clip holds its transition into the next clip by pointer; each kind writes a
// base part with this body, followed by its own parameters, under its own archive name.
class Object : public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Object, "Transition::Object")

public:
    unsigned int id = 0; // the transition kind's type code
    std::string tag; // translation key of the transition's name
    std::string description; // translation key of its description

    // The mime type under which a record travels as archive bytes in drag and drop.
    inline static const Types::String& mimeType = StaticData::transitionMimeType;
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "id", id);
    Types::Archived::field(archive, "tag", tag);
    Types::Archived::field(archive, "description", description);
}

} // namespace Transition

SPLICERLY_REGISTER_ARCHIVED(Transition::Object)
