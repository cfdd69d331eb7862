#pragma once

namespace Serialize {

class ISerializable;

// Builds a default object of one archived class for the type registry.
class BaseCreator
{
public:
    // A new default-constructed object, owned by the caller.
    virtual ISerializable* CreateObject() const = 0;
    virtual ~BaseCreator();
};

} // namespace Serialize
