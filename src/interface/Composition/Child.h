#pragma once

namespace Composition {

class Object;

// The base of ranges and markers: the composition they belong to.
class Child
{
public:
    const Object* parent = nullptr;
};

} // namespace Composition
