#pragma once

namespace Serialize {

class IParser;
class ISerializable;

// The graph reader: rebuilds the objects written by the graph writer through the type registry.
class IDeserializer
{
public:
    virtual ~IDeserializer();

    // Reads the body of an object held by value into the existing object.
    virtual IDeserializer& operator&(ISerializable& object) = 0;
    // At the top a whole archive root; inside a body one reference, set to the object it names or to null.
    virtual IDeserializer& operator&(ISerializable*& object) = 0;
    virtual IDeserializer& operator&(ISerializable const*& object) = 0;
    virtual IParser& parser() const = 0;

    // A new reader over the parser; the caller deletes the reader, then the parser.
    static IDeserializer* MakeDeserializer(IParser& parser);
};

} // namespace Serialize
