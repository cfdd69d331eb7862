#pragma once

#include "serialize/BaseCreator.h"
#include "serialize/Registrator.h"

#include <string>
#include <vector>

namespace Serialize {

class ISerializable;

// A handle onto the one process-wide registry from archive name to creator. The registry is filled by static
// registration before main and only read afterwards, so lookups take no lock. Handles are cheap to make.
class ObjectFactory
{
public:
    // Throws std::domain_error "Unregistred object type detected: <name>" for a name nobody registered.
    ISerializable* CreateObject(char const* name) const;
    // Takes the creator over. Throws std::domain_error "Some class already registered with name <name>" when the
    // name is taken; the first registration stays, and the refused creator is deleted.
    void RegisterType(char const* name, BaseCreator const* creator);
    // Removes the name without deleting its creator; an unknown name throws as CreateObject does.
    void UnregisterType(char const* name);

    std::vector<std::string> RegisteredNames() const;

    class Impl;
};

} // namespace Serialize
