// Sending custom messages, and forwarding a child object's messages to the agents of its parent.
//
// A participant derives from Message::Publisher<M1, M2, ...> and calls `publish(message)`: the message is logged
// under the participant's agent at level 25 and delivered, before publish returns, to the agents subscribed to its
// object, then to the any-object channel of its type.
#pragma once

#include "Message/Deliverer.h"

namespace Message {
namespace Details {

template <class M> class Publisher : protected virtual Agent
{
public:
    // Returns the number of receivers called.
    std::size_t publish(const M& message) { return send(*this->agent(), message); }
};

// Delivers a child's messages to the agents subscribed to its parent `P`, named by the child's `parent` field.
// Only the parent's own agents are reached, not the parent type's any-object channel.
template <class Child, class P> struct Forwarder
{
    template <class M> static std::size_t deliver(const M& message, const Child& child)
    {
        const P* parent = child.parent;
        return parent ? Deliverer<P>::deliver(message, parent) : 0;
    }
};

} // namespace Details

template <class... Ms> class Publisher : public Details::Publisher<Ms>...
{
public:
    using Details::Publisher<Ms>::publish...;
};

// Base of a child object type (CRTP): every message about a `Child` also reaches the agents of its parents.
template <class Child, class... Parents> class Forwarder : public Details::CanDeliver
{
public:
    template <class M> std::size_t deliverToParents(const M& message) const
    {
        const Child& child = static_cast<const Child&>(*this);
        return (std::size_t { 0 } + ... + Details::Forwarder<Child, Parents>::deliver(message, child));
    }
};

} // namespace Message
