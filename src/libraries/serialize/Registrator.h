#pragma once

namespace Serialize {

class BaseCreator;

// A static registration object: each archived class has one as its `s_registrator`.
class Registrator
{
public:
    // Registers the creator under the name; the registry takes the creator over.
    Registrator(char const* name, BaseCreator const* creator);
    explicit Registrator(bool);
};

} // namespace Serialize
