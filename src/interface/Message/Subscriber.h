// Receiving messages: the registry of subscriptions by object, the receivers each agent lists, and
// Message::Subscriber<M...>, through which a participant handles its message types.
//
// A participant derives from Message::Subscriber<M1, M2, ...>, implements `notify(const Mi&)` for each, and subscribes
// to the objects it serves, or to null for every object of the type (the any-object channel). Building it subscribes
// to nothing. GUI thread only.
#pragma once

#include "Message/Agent.h"

#include <cstddef>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Message {
namespace Details {

// The registry below holds untyped pointers so that its hash table is compiled once, in Details.cpp: typed tables
// would be compiled again for every object and message type in every file that takes part in messaging, and made up
// a quarter of the code of a controller.

// The agents subscribed to each object of one type (the objects as untyped addresses). An object has an entry while an
// agent is subscribed to it: objects come and go by the thousand, and entries kept for gone ones grew the table for as
// long as the program ran, their nodes scattered over the heap. A set that a delivery walks stays valid whatever its
// handlers do: while a delivery walks the table, the entries left empty stay, and go when the last delivery ends.
class SubscriptionTable
{
public:
    SubscriptionTable();
    ~SubscriptionTable();
    SubscriptionTable(const SubscriptionTable&) = delete;
    SubscriptionTable& operator=(const SubscriptionTable&) = delete;

    // The agents subscribed to `object`, its entry made on demand (a hash table moves no entry when it grows).
    std::set<Agent*>& byObject(const void* object);
    // The agents subscribed to `object`; null when it has no entry.
    const std::set<Agent*>* find(const void* object) const;
    // `agent` leaves the agents of `object`.
    void leave(const void* object, Agent* agent);
    // The objects with an entry.
    std::size_t size() const { return agents.size(); }

    // Keeps every entry of the table while it lives: a delivery walks one.
    class Walk
    {
    public:
        explicit Walk(SubscriptionTable& table);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        SubscriptionTable& table;
    };

private:
    std::unordered_map<const void*, std::set<Agent*>> agents;
    int walks = 0; // the deliveries walking the table
    std::vector<const void*> emptied; // the objects whose entries were left empty while a delivery walked
};

// The object side of one agent for one object type; all receivers of that type in one participant share it.
template <class T> class Subscriber : protected virtual Agent
{
public:
    using Agents = std::set<Agent*>;

    // The agents subscribed to `object` (null: the any-object channel); null when none is.
    static const Agents* agentsOf(const T* object) { return registry().find(object); }
    // Keeps the sets of the objects of type T valid while it lives, for a delivery that walks one.
    static SubscriptionTable::Walk deliveryWalk() { return SubscriptionTable::Walk(registry()); }
    // The objects of type T to which an agent is subscribed.
    static std::size_t subscribedObjects() { return registry().size(); }

    void subscribe(const T* object)
    {
        checkGuiThread();
        objects.insert(object);
        registry().byObject(object).insert(agent());
    }

    void unsubscribe(const T* object)
    {
        checkGuiThread();
        if (objects.erase(object))
            registry().leave(object, agent());
    }

    bool isSubscribed(const T* object) const { return objects.count(object) != 0; }

protected:
    Subscriber() = default;
    // The agent leaves every set it joined, so a later agent at the same address inherits nothing.
    ~Subscriber()
    {
        for (const T* object : objects)
            registry().leave(object, agent());
    }

private:
    // Looked up twice per message sent: hashed, not searched.
    static SubscriptionTable& registry()
    {
        static SubscriptionTable subscriptions;
        return subscriptions;
    }

    std::set<const T*> objects;
};

// The handler of one message type, registered under its agent for as long as it lives.
template <class M> class Receiver : public virtual Subscriber<typename M::ObjectType>, private ReceiverLink
{
public:
    static Receiver* byBase(Agent* agent) { return static_cast<Receiver*>(agent->receiverOf(type())); }

    virtual void notify(const M& message) = 0;

protected:
    Receiver()
        : ReceiverLink(type())
    {
        this->agent()->addReceiver(this);
    }
    ~Receiver() { this->agent()->dropReceiver(this); }

private:
    // The key of the message type: the address of a variable of its own.
    static const void* type()
    {
        static const char key = 0;
        return &key;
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
