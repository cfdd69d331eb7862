// Receiving messages: the registry of subscriptions by object, the receivers each agent lists, and
// Message::Subscriber<M...>, through which a participant handles its message types.
//
// A participant derives from Message::Subscriber<M1, M2, ...>, implements `notify(const Mi&)` for each, and subscribes
// to the objects it serves, or to null for every object of the type (the any-object channel). Building it subscribes
// to nothing. GUI thread only.
#pragma once

#include "Message/Agent.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

namespace Message {
namespace Details {

// The registry below holds untyped pointers so that its hash table is compiled once, in Details.cpp: typed tables
// would be compiled again for every object and message type in every file that takes part in messaging, and made up
// a quarter of the code of a controller.

// The agents subscribed to one object, in ascending address order (the order of delivery). An object has a few: they
// are held in the set itself, so that a delivery reads them where it found the set.
class AgentSet
{
public:
    AgentSet() = default;
    ~AgentSet();
    AgentSet(const AgentSet&) = delete;
    AgentSet& operator=(const AgentSet&) = delete;

    bool empty() const { return held == 0; }
    std::size_t size() const { return held; }
    Agent* const* begin() const { return data(); }
    Agent* const* end() const { return data() + held; }
    std::size_t count(const Agent* agent) const;
    // Whether `agent` was not in the set.
    bool insert(Agent* agent);
    // The number of agents erased: 0 or 1.
    std::size_t erase(const Agent* agent);

private:
    static constexpr std::size_t InPlace = 4;
    Agent* const* data() const { return spilled ? spilled : inPlace; }
    Agent** data() { return spilled ? spilled : inPlace; }

    std::size_t held = 0;
    std::size_t capacity = InPlace;
    Agent** spilled = nullptr; // past InPlace agents: a block of `capacity` on the heap
    Agent* inPlace[InPlace] = {};
};

// The agents subscribed to each object of one type (the objects as untyped addresses). An object has an entry while an
// agent is subscribed to it: objects come and go by the thousand, and entries kept for gone ones grew the table for as
// long as the program ran. A delivery finds an object's agents with one look into a flat array of addresses, and one
// at the set it names: an edit of a long timeline announces thousands of objects one after another, and each search
// through a table of linked nodes cost several reads far apart in memory. A set that a delivery walks stays valid
// whatever its handlers do: a set never moves while it has an entry (the array names it), and while a delivery walks
// the table, the entries left empty stay, and go when the last delivery ends.
class SubscriptionTable
{
public:
    SubscriptionTable();
    ~SubscriptionTable();
    SubscriptionTable(const SubscriptionTable&) = delete;
    SubscriptionTable& operator=(const SubscriptionTable&) = delete;

    // The agents subscribed to `object`, its entry made on demand.
    AgentSet& byObject(const void* object);
    // The agents subscribed to `object`; null when it has no entry.
    const AgentSet* find(const void* object) const
    {
        if (cells.empty())
            return nullptr;
        for (std::size_t at = home(object);; at = (at + 1) & (cells.size() - 1)) {
            const Cell& cell = cells[at];
            if (!cell.agents || cell.object == object)
                return cell.agents;
        }
    }
    // `agent` leaves the agents of `object`.
    void leave(const void* object, Agent* agent);
    // The objects with an entry.
    std::size_t size() const { return entries; }
    // The cells the entries are spread over: as the objects go, the table shrinks with them.
    std::size_t cellCount() const { return cells.size(); }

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
    // An object and its set; a cell without a set is free. The cells are probed one after the other from an object's
    // home, and no free cell lies between an object's home and its cell.
    struct Cell
    {
        const void* object = nullptr;
        AgentSet* agents = nullptr;
    };

    std::size_t home(const void* object) const
    {
        auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
        key ^= key >> 31;
        key *= 0x9e3779b97f4a7c15ULL;
        key ^= key >> 29;
        return static_cast<std::size_t>(key) & (cells.size() - 1);
    }
    // The cell of the entry of `object`; the number of cells when it has none.
    std::size_t cellOf(const void* object) const;
    // Takes the entry in cell `at` out and moves up the ones after it that would no longer be found; then halves the
    // cells once fewer than an eighth of them are taken.
    void eraseCell(std::size_t at);
    // `count` cells (a power of two, more than the entries), the entries placed again; the sets stay where they are.
    void resize(std::size_t count);

    static constexpr std::size_t MinimumCells = 16;

    std::vector<Cell> cells; // a power of two, at most half of them taken, and beyond 16 at least an eighth
    std::size_t entries = 0;
    int walks = 0; // the deliveries walking the table
    std::vector<const void*> emptied; // the objects whose entries were left empty while a delivery walked
};

// The object side of one agent for one object type; all receivers of that type in one participant share it.
template <class T> class Subscriber : protected virtual Agent
{
public:
    using Agents = AgentSet;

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
