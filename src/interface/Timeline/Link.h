#pragma once

#include "Types/Archived.h"

namespace Timeline {

class Clip;

// Ties a linked clip to the video clip it follows; kept under the linked clip's address.
class Link : public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Link, "Timeline::Link")

public:
    const Clip* master = nullptr;
    long long offset = 0; // start of the linked clip minus start of its master, milliseconds

    friend bool operator==(const Link& a, const Link& b) { return a.master == b.master && a.offset == b.offset; }
    friend bool operator!=(const Link& a, const Link& b) { return !(a == b); }
};

} // namespace Timeline

#include "Timeline/Clip.h"

template <class Archive> void Timeline::Link::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "master", master);
    Types::Archived::field(archive, "offset", offset);
}

SPLICERLY_REGISTER_ARCHIVED(Timeline::Link)
