#pragma once

#include "Types/Archived.h"

namespace Effect {

// An effect that a clip or a media source applies. Clips hold effects by pointer and never own them.
class Object : public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Object, "Effect::Object")

public:
    static constexpr int VIDEO_EFFECT = 0;
    static constexpr int AUDIO_EFFECT = 1;

    unsigned int id = 0; // which effect this is; AutoEnhance::ID for the auto-enhance effect
    std::string tag; // translation key of the effect's name

    // The kind of media the effect applies to.
    virtual int type() const { return VIDEO_EFFECT; }
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "id", id);
    Types::Archived::field(archive, "tag", tag);
}

} // namespace Effect

SPLICERLY_REGISTER_ARCHIVED(Effect::Object)
