#pragma once

#include "Composition/Child.h"
#include "Types/Archived.h"

namespace Composition {

// A marked time of a composition, such as the playback position. Its composition is not archived.
class Marker : public Serialize::ISerializable, public Child
{
    SPLICERLY_ARCHIVED(Marker, "Marker")

public:
    long long position = 0; // milliseconds
    bool user = false; // set by the user (a seek) rather than by the running playback

    // A playback position moves all the time: its changes go to the quieter log level.
    static bool isSignificantChange(const Marker*, const Marker*) { return false; }
};

template <class Archive> void Marker::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "position", position);
    Types::Archived::field(archive, "user", user);
}

} // namespace Composition

SPLICERLY_REGISTER_ARCHIVED(Composition::Marker)
