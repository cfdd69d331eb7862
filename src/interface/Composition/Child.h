#pragma once

#include "Message/Publisher.h"

namespace Composition {

class Object;

// The base of ranges and markers: every message about a child also reaches the followers of its composition.
class Child : public Message::Forwarder<Child, Object>
{
public:
    const Object* parent = nullptr;
};

} // namespace Composition
