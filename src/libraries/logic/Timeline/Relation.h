// A relation view held as a member by an engine: it carries the engine's agent name and does not announce itself.
#pragma once

#include "Connection/View.h"

#include <string>

namespace Timeline {

template <class A, class B> class Relation : public Connection::View<A, B>
{
public:
    explicit Relation(const std::string& name)
        : Message::Details::Agent(name, false)
    { }
};

} // namespace Timeline
