#pragma once

namespace Serialize {

class IFormatter;
class ISerializable;

// The graph writer: every object reached by pointer gets one body per archive and is referred to by id elsewhere.
class ISerializer
{
public:
    virtual ~ISerializer();

    // An object held by value: its body is written in place.
    virtual ISerializer& operator&(ISerializable const& object) = 0;
    // An object held by pointer: written once, referenced everywhere else; null gives a null reference.
    virtual ISerializer& operator&(ISerializable const* object) = 0;
    virtual IFormatter& formatter() const = 0;

    // A new writer over the formatter; the caller deletes the writer, then the formatter.
    static ISerializer* MakeSerializer(IFormatter& formatter);
};

} // namespace Serialize
