#pragma once

#include "Composition/Child.h"
#include "Types/Archived.h"

namespace Composition {

// A stretch of a composition in which one source plays on one layer.
class Range : public Serialize::ISerializable, public Child
{
    SPLICERLY_ARCHIVED(Range, "Range")

public:
    long long from = 0; // milliseconds
    long long to = 0;
    int level = 0; // the layer; the timeline controller puts the track type of the clip here
    // The row within the layer, drawn over the rows below it: the timeline controller puts the clip's level on its
    // track here. Not archived: only a timeline's own ranges carry it, and the timeline is what a project keeps.
    int row = 0;
};

} // namespace Composition

#include "Composition/Object.h"

template <class Archive> void Composition::Range::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "parent", parent);
    Types::Archived::field(archive, "from", from);
    Types::Archived::field(archive, "to", to);
    Types::Archived::field(archive, "level", level);
}

SPLICERLY_REGISTER_ARCHIVED(Composition::Range)
