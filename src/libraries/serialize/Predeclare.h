#pragma once

#include "serialize/ObjectId.h"
#include "serialize/Record.h"

#include <string>
#include <vector>

namespace Serialize {

// One object of an archive as the predeclaration list announces it, so that a reader can create every object before
// it reads any body.
class Predeclare : public ISerializable
{
    SERIALIZE_ARCHIVED(Predeclare, "Predeclare")

public:
    template <class Archive> void InteractionWithArchive(Archive& archive);

    std::string typeName; // archive name of the declared object's class
    ObjectId oid; // the declared object
    ObjectId poid; // the object holding it by value; 0 for an object of its own
    std::vector<ObjectId> refs; // the objects it holds by value, in the order its body walks them
};

} // namespace Serialize
