// Receiving messages: the registry of subscriptions by object, the registry of receivers by agent, and
// Message::Subscriber<M...>, through which a participant handles its message types.
//
// A participant derives from Message::Subscriber<M1, M2, ...>, implements `notify(const Mi&)` for each, and subscribes
// to the objects it serves, or to null for every object of the type (the any-object channel). Building it subscribes
// to nothing. GUI thread only.
#pragma once

#include "Message/Agent.h"

#include <set>
#include <type_traits>
#include <unordered_map>

namespace Message {
namespace Details {

// The object side of one agent for one object type; all receivers of that type in one participant share it.
template <class T> class Subscriber : protected virtual Agent
{
public:
    using Agents = std::set<Agent*>;

    // The agents subscribed to `object` (null: the any-object channel). Entries are created on demand and never erased,
    // so a set that a delivery walks stays valid whatever the handlers do (a hash table moves no entry when it grows).
    static Agents& byObject(const T* object) { return registry()[object]; }

    void subscribe(const T* object)
    {
        checkGuiThread();
        objects.insert(object);
        byObject(object).insert(agent());
    }

    void unsubscribe(const T* object)
    {
        checkGuiThread();
        if (objects.erase(object))
            byObject(object).erase(agent());
    }

    bool isSubscribed(const T* object) const { return objects.count(object) != 0; }

protected:
    Subscriber() = default;
    // The agent leaves every set it joined, so a later agent at the same address inherits nothing.
    ~Subscriber()
    {
        for (const T* object : objects)
            byObject(object).erase(agent());
    }

private:
    // Looked up twice per message sent: hashed, not searched.
    static std::unordered_map<const T*, Agents>& registry()
    {
        static std::unordered_map<const T*, Agents> subscriptions;
        return subscriptions;
    }

    std::set<const T*> objects;
};

// The handler of one message type, registered under its agent for as long as it lives.
template <class M> class Receiver : public virtual Subscriber<typename M::ObjectType>
{
public:
    static Receiver* byBase(Agent* agent)
    {
        const auto& receivers = registry();
        const auto found = receivers.find(agent);
        return found == receivers.end() ? nullptr : found->second;
    }

    virtual void notify(const M& message) = 0;

protected:
    Receiver() { registry()[this->agent()] = this; }
    ~Receiver()
    {
        auto& receivers = registry();
        const auto found = receivers.find(this->agent());
        if (found != receivers.end() && found->second == this)
            receivers.erase(found);
    }

private:
    static std::unordered_map<Agent*, Receiver*>& registry()
    {
        static std::unordered_map<Agent*, Receiver*> receivers;
        return receivers;
    }
};

template <class... Ts> struct TypeList
{
};

template <class List, class T> struct AppendUnique;
template <class... Ts, class T> struct AppendUnique<TypeList<Ts...>, T>
{
    using type = std::conditional_t<(std::is_same_v<T, Ts> || ...), TypeList<Ts...>, TypeList<Ts..., T>>;
};

template <class List, class... Ts> struct Unique
{
    using type = List;
};
template <class List, class T, class... Ts>
struct Unique<List, T, Ts...> : Unique<typename AppendUnique<List, T>::type, Ts...>
{
};

// Brings subscribe and unsubscribe of every object type of a participant into one scope.
template <class List> class SubscriptionOf;
template <class... Ts> class SubscriptionOf<TypeList<Ts...>> : public virtual Subscriber<Ts>...
{
public:
    using Subscriber<Ts>::subscribe...;
    using Subscriber<Ts>::unsubscribe...;
    using Subscriber<Ts>::isSubscribed...;
};

} // namespace Details

template <class... Ms>
class Subscriber : public virtual Details::SubscriptionOf<
                       typename Details::Unique<Details::TypeList<>, typename Ms::ObjectType...>::type>,
                   public Details::Receiver<Ms>...
{
};

} // namespace Message
