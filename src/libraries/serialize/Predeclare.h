#pragma once

#include "serialize/ISerializable.h"
#include "serialize/ObjectFactory.h"

#include <string>
#include <vector>

namespace Serialize {

// One object of an archive as the predeclaration list announces it, so that a reader can create every object before
// it reads any body.
class Predeclare : public ISerializable
{
public:
    static char const* NameInArchive() { return "Predeclare"; }
    std::string GetNameInArchive() const override;
    void Serialize(ISerializer& archive) const override;
    void Deserialize(IDeserializer& archive) override;
    void Logging(ILogger& archive) const override;
    template <class Archive> void InteractionWithArchive(Archive& archive);

    class Creator : public BaseCreator
    {
    public:
        ISerializable* CreateObject() const override;
    };
    static Registrator const s_registrator;

    std::string typeName; // archive name of the declared object's class
    ObjectId oid; // the declared object
    ObjectId poid; // the object holding it by value; 0 for an object of its own
    std::vector<ObjectId> refs; // the objects it holds by value, in the order its body walks them
};

} // namespace Serialize
