// Connection::View<A,B>: a typed view of one relation from objects of type A (sources) to objects of type B (targets).
//
// A class that takes part in a relation derives from the view of its pair. The view keeps its own relation record
// and a typed cache of it, and never changes the record on its own authority: its first change announces the record
// to the relation synchronizer with an add request, every later change is a change request. The synchronizer merges
// the connections already known for the listed sources and carries connections that one view adds or removes to every
// other view of the same target type that lists the same source. Results arrive as typed hooks, in the run order of
// Connection::RawView, after the cache shows the new state; then connectionChanged.
//
// Each edit returns a setter chain over the record; the edit takes effect when the chain ends. A view that only wants
// to take part in an object's relations lists it: `change().value->src2tgt[object];`.
// A view ends a relation by removing the connection while it still lists the source, and only then the source.
// GUI thread only.
#pragma once

#include "Connection/Object.h"
#include "Connection/RawView.h"

#include <set>
#include <typeinfo>

namespace Connection {

template <class A, class B> class View : public RawView
{
public:
    using Chain = Message::View<RawObject>::SetterChain;

    View() = default;
    // An announced record is withdrawn with a remove request; its connections stay known to the synchronizer. The
    // derived view is gone by now, so the view stops observing the record first and the withdrawal reaches none of
    // its hooks: a hook called on the way could run the destroyed derived part's override in an optimised build.
    ~View() override
    {
        if (!announced)
            return;
        dropSilently(&record);
        doRemove(&record);
    }

    Chain change()
    {
        if (announced)
            return Chain(this, static_cast<const RawObject*>(&record));
        announced = true;
        record.targetType = &typeid(B);
        return Chain(this, &record, false);
    }
    // A chain whose value is a part of the record (see RawObject): it names only the sources it edits, so the change
    // costs what it edits. The first change announces the whole record.
    Chain changePart()
    {
        if (!announced)
            return change();
        return Chain(this, static_cast<const RawObject*>(&record), RawObject::partOf(record));
    }
    Chain addConnection(const A* a, const B* b)
    {
        Chain chain = change();
        chain.value->src2tgt[a].insert(b);
        return chain;
    }
    // Empties the targets of `a`, which stays listed.
    Chain removeConnection(const A* a)
    {
        Chain chain = change();
        chain.value->src2tgt[a].clear();
        return chain;
    }
    Chain removeConnection(const A* a, const B* b)
    {
        Chain chain = change();
        chain.value->removeConnection(a, b);
        return chain;
    }
    Chain removeSource(const A* a)
    {
        Chain chain = change();
        chain.value->removeSource(a);
        return chain;
    }

    // The targets of `a` in the view's relation; empty when `a` has none or is not listed.
    std::set<const B*> connection(const A* a) const
    {
        const auto found = object.src2tgt.find(a);
        return found == object.src2tgt.end() ? std::set<const B*>()
                                             : std::set<const B*>(found->second.begin(), found->second.end());
    }
    const Object<A, B>& relation() const { return object; }

protected:
    // The record's notifications: update the cache, then report through changed(now, old).
    void added(const RawObject* r) override { update(r, nullptr, nullptr); }
    void removed(const RawObject* r) override { update(nullptr, r, r); }
    void changed(const RawObject* r, const RawObject* old) override { update(r, old, old); }

    // By default replays the difference through the typed hooks, then calls connectionChanged. The cache shows the
    // new state; the replay tells what changed (a copy of the cache before would cost a walk of the whole relation).
    virtual void changed(const Object<A, B>* now)
    {
        replay();
        connectionChanged(nullptr, nullptr);
    }
    virtual void sourceAdded(const A*) { }
    virtual void targetAdded(const B*) { }
    virtual void connectionAdded(const A*, const B*) { }
    virtual void connectionRemoved(const A*, const B*) { }
    virtual void sourceRemoved(const A*) { }
    virtual void targetRemoved(const B*) { }
    virtual void connectionChanged(const A*, const B*) { connectionChanged(); }
    virtual void connectionChanged() { }

    // Runs the typed hooks over the difference between the record and the one the last notification compared it with.
    void replay()
    {
        ++replaying;
        RawView::process(&record, previous);
        --replaying;
    }

    void sourceAdded(const void* s) override
    {
        if (replaying)
            sourceAdded(static_cast<const A*>(s));
        else
            insertInOrder(object.sources, static_cast<const A*>(s));
    }
    void sourceRemoved(const void* s) override
    {
        if (replaying)
            sourceRemoved(static_cast<const A*>(s));
        else
            eraseInOrder(object.sources, static_cast<const A*>(s));
    }
    void targetAdded(const void* t) override
    {
        if (replaying)
            targetAdded(static_cast<const B*>(t));
        else
            insertInOrder(object.targets, static_cast<const B*>(t));
    }
    void targetRemoved(const void* t) override
    {
        if (replaying)
            targetRemoved(static_cast<const B*>(t));
        else
            eraseInOrder(object.targets, static_cast<const B*>(t));
    }
    void connectionAdded(const void* s, const void* t) override
    {
        const A* a = static_cast<const A*>(s);
        const B* b = static_cast<const B*>(t);
        if (replaying) {
            connectionAdded(a, b);
            return;
        }
        insertInOrder(entryInOrder(object.src2tgt, a), b);
        insertInOrder(entryInOrder(object.tgt2src, b), a);
    }
    void connectionRemoved(const void* s, const void* t) override
    {
        const A* a = static_cast<const A*>(s);
        const B* b = static_cast<const B*>(t);
        if (replaying) {
            connectionRemoved(a, b);
            return;
        }
        eraseFrom(object.src2tgt, a, b);
        eraseFrom(object.tgt2src, b, a);
    }

    RawObject record;
    const RawObject* previous = nullptr; // what the last notification compared the record with
    Object<A, B> object;
    bool announced = false;
    // A depth, not a flag: a notification that arrives while a typed hook runs must not end the outer replay.
    int replaying = 0;

private:
    template <class Map, class Key, class Value> static void eraseFrom(Map& map, Key key, Value value)
    {
        const auto found = !map.empty() && map.begin()->first == key ? map.begin() : map.find(key);
        if (found == map.end())
            return;
        eraseInOrder(found->second, value);
        if (found->second.empty())
            map.erase(found);
    }

    // The cache pass always updates the cache, also when the notification arrives in the middle of a replay.
    void update(const RawObject* now, const RawObject* old, const RawObject* compared)
    {
        const int outerReplay = replaying;
        replaying = 0;
        RawView::process(now, old);
        replaying = outerReplay;
        previous = compared;
        changed(&object);
    }
};

} // namespace Connection
