// Sending: the delivery loop and the steps of a publication (log, the object's agents, the any-object channel, and
// for child types the parent's agents).
//
// Delivery is synchronous and re-entrant: a handler may send, subscribe, unsubscribe or destroy participants while a
// message is delivered. The walk goes over a copy of the agent set taken at the start, and calls an agent only while
// it is still in the live set and still has a receiver for the message type.
#pragma once

#include "Message/Subscriber.h"
#include "Message/Types.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <type_traits>
#include <vector>

namespace Message {
namespace Details {

// Marker base of object types whose messages are delivered once more to their parent's agents.
class CanDeliver
{
};

template <class T> struct Deliverer
{
    // Returns the number of receivers called.
    template <class M> static std::size_t deliver(const M& message, const T* object)
    {
        const auto* live = Subscriber<T>::agentsOf(object);
        if (!live || live->empty())
            return 0;
        const auto walk = Subscriber<T>::deliveryWalk();
        // The agents as the delivery begins; an object has a few, taken on the stack.
        constexpr std::size_t Few = 8;
        Agent* few[Few];
        std::vector<Agent*> many;
        Agent* const* agents = few;
        const std::size_t total = live->size();
        if (total <= Few) {
            std::copy(live->begin(), live->end(), few);
        } else {
            many.assign(live->begin(), live->end());
            agents = many.data();
        }
        std::size_t reached = 0;
        for (std::size_t i = 0; i < total; ++i) {
            Agent* agent = agents[i];
            if (!live->count(agent))
                continue;
            Receiver<M>* receiver = Receiver<M>::byBase(agent);
            if (!receiver)
                continue;
            ++reached;
            try {
                receiver->notify(message);
            } catch (const std::exception& e) {
                reportException(*agent, typeid(M), e.what());
            } catch (...) {
                reportException(*agent, typeid(M), "unknown exception");
            }
        }
        return reached;
    }

    // Whether a message about `object` would reach a receiver on the object's channel or the any-object channel.
    // Looks at the registries only, never at the object.
    template <class M> static bool hasReceiver(const T* object)
    {
        for (const T* channel : { object, static_cast<const T*>(nullptr) }) {
            if (const auto* agents = Subscriber<T>::agentsOf(channel)) {
                for (Agent* agent : *agents)
                    if (Receiver<M>::byBase(agent))
                        return true;
            }
        }
        return false;
    }
};

// Publication of `message` under `sender`: returns the number of receivers called.
template <class M> std::size_t send(const Agent& sender, const M& message)
{
    using T = typename M::ObjectType;
    checkGuiThread();
    sender.log(message, levelOf(message));
    std::size_t reached = Deliverer<T>::deliver(message, message.object);
    reached += Deliverer<T>::deliver(message, nullptr);
    if constexpr (std::is_base_of_v<CanDeliver, T>) {
        if (message.object)
            reached += message.object->deliverToParents(message);
    }
    return reached;
}

} // namespace Details
} // namespace Message
