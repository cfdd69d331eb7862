#pragma once

// The base of every archived record, and everything a record needs to present itself to the archive engine: the
// three archive kinds, the token formatter and parser, and the walks of sequences and maps.

#include "serialize/IDeserializer.h"
#include "serialize/IFormatter.h"
#include "serialize/ILogger.h"
#include "serialize/IParser.h"
#include "serialize/ISerializer.h"
#include "serialize/ObjectId.h"
#include "serialize/Tokens.h"

#include <string>

namespace Serialize {

class ISerializable
{
public:
    struct MemoryObjectId
    {
        // The next process-unique id; ids start at 1 and are never reused during a run.
        static ObjectId GetNextId();
    };

    // Every construction, copies included, takes a fresh id.
    ISerializable();
    ISerializable(ISerializable const& other);
    // Assignment keeps the target's own id.
    ISerializable& operator=(ISerializable const&) { return *this; }
    virtual ~ISerializable();

    virtual std::string GetNameInArchive() const = 0;
    virtual void Serialize(ISerializer& archive) const = 0;
    virtual void Deserialize(IDeserializer& archive) = 0;
    virtual void Logging(ILogger& archive) const = 0;

    ObjectId const& GetObjectId() const { return m_objectId; }

private:
    ObjectId m_objectId;
};

} // namespace Serialize

#include "serialize/Containers.h"
