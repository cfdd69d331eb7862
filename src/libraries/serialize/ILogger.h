#pragma once

#include <iosfwd>

namespace Serialize {

class IFormatter;
class ISerializable;

// The text dump of objects for log lines. One process-wide logger prints an object's body the first time it meets it
// and refers to it by a short hash of its id afterwards.
class ILogger
{
public:
    virtual ~ILogger();

    virtual ILogger& operator&(ISerializable const& object) = 0;
    virtual ILogger& operator&(ISerializable const* object) = 0;
    virtual IFormatter& formatter() const = 0;

    // Prints the object's body again even when the logger knows it, then its reference.
    static void fullDump(std::ostream& stream, ISerializable const* object);
    // Prints the bodies of objects the logger has not met yet, then the object's reference.
    static void hashDump(std::ostream& stream, ISerializable const* object);
    // Prints " ?" and the hash of the address.
    static void hashDump(std::ostream& stream, void const* address);
};

} // namespace Serialize
