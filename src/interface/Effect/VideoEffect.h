#pragma once

#include "Effect/Object.h"

namespace Effect {

// The base of the effects that work on pictures. It is never archived on its own: the records built on it write its
// part as a "VideoEffect" body that holds the "Effect::Object" body.
class VideoEffect : public Object
{
public:
    static const char* NameInArchive() { return "VideoEffect"; }

    int type() const override { return VIDEO_EFFECT; }

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        Types::Archived::base<Object>(archive, *this);
    }
};

} // namespace Effect
