// Message::View<T>: the one way any part of the program holds, reads and edits the model objects of type T.
//
// Each object has exactly one owner: the view that took it, keeps the modifiable pointer and applies everybody
// else's requests. Other views observe it. A view changes or removes what it owns directly and announces the result;
// for an object it only observes it sends a request to the owner and learns the result like every other observer.
// Each view reacts through one fixed set of hooks, whatever the source of the event:
//     add     added(object); changed(object, default, object)
//     change  changed(object, old); changed(object, old, object)
//     remove  changed(object, object, default); removed(object)
// On the owner side an add and a change run the hooks, then announce; a remove announces first, so every observer has
// dropped the object before the owner's own removal hooks run. The view never deletes an object: an owner that took
// heap objects deletes them in its override of removeRequested, after calling the view's.
// Everything is synchronous on the GUI thread.
#pragma once

#include "Message/Publisher.h"
#include "Message/Subscriber.h"

#include <map>
#include <utility>

namespace Message {

// Gives an owned object the content of a change, and leaves in `change` the content it replaced, for the
// notification's `old`. A type whose change requests may carry less than a whole object overloads it in its own
// namespace (the relation records: Connection::RawObject).
template <class T> void replaceContent(T& owned, T& change)
{
    using std::swap;
    swap(owned, change);
}

template <class T> class View : protected virtual Details::Agent
{
public:
    class SetterChain;

    View()
        : observer(*this)
        , owner(*this)
    { }
    // Forgets every object silently: no hook runs (the derived parts are gone, and this class's own hooks do nothing)
    // and nothing is sent. A virtual call from here could reach a destroyed derived part or an in-destruction table
    // entry of an optimised build, so there is none.
    virtual ~View()
    {
        for (const auto& entry : known)
            observer.unsubscribe(entry.first);
        known.clear();
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void observe(const T* object);
    void forget(const T* object);
    // own: take the object; otherwise observe it and ask the type's owner to take it.
    void doAdd(T* object, bool own);
    void doChange(const T* object, T* value);
    void doRemove(const T* object);
    // A setter chain over a copy of `object`; null means the known object with the lowest address.
    SetterChain change(const T* object = nullptr);

    bool isObserved(const T* object) const { return known.count(object) != 0; }
    bool isOwned(const T* object) const
    {
        const auto found = known.find(object);
        return found != known.end() && found->second;
    }
    // The modifiable pointer of an owned object, null for an observed one, the argument itself for an unknown one.
    T* ownerPointer(const T* object) const
    {
        const auto found = known.find(object);
        return found == known.end() ? const_cast<T*>(object) : found->second;
    }
    // Every known object by address; the value is the owned pointer, or null for an observed object.
    const std::map<const T*, T*>& knownObjects() const { return known; }

    // The observing side of a notification, and the owning side of a change request.
    void notify(const Types::Added<T>& message);
    void notify(const Types::Removed<T>& message);
    void notify(const Types::Change<T>& message);

    // Subscribing an adder to the any-object channel makes the view take every new object of its type (owner) or
    // observe every object as it is added (observer).
    void ownAllNewObjects(bool on) { subscribeAdder(owner.adder, on); }
    void observeAllNewObjects(bool on) { subscribeAdder(observer.adder, on); }

protected:
    // Drops a known object without running a hook and without sending anything: for a view on its way out.
    void dropSilently(const T* object)
    {
        known.erase(object);
        observer.unsubscribe(object);
    }

    virtual void added(const T* object) { added(); }
    virtual void removed(const T* object) { removed(); }
    virtual void changed(const T* object, const T* old) { changed(object); }
    virtual void changed(const T* object, const T* old, const T* now) { }
    virtual void added() { }
    virtual void removed() { }
    virtual void changed() { }
    virtual void changed(const T* object) { changed(); }
    virtual void addRequested(T* object);
    virtual void changeRequested(T* owned, T* value);
    virtual void removeRequested(T* object);

private:
    class Observer : public Subscriber<Types::Added<T>, Types::Changed<T>, Types::Removed<T>>,
                     public Publisher<Types::Add<T>, Types::Change<T>, Types::Remove<T>>
    {
    public:
        class Adder : public Subscriber<Types::Added<T>>
        {
        public:
            explicit Adder(View& v)
                : Details::Agent(v.agentName(), false)
                , view(v)
            { }
            void notify(const Types::Added<T>& message) override
            {
                if (!view.observer.isSubscribed(message.object))
                    view.notify(message);
            }

        private:
            View& view;
        };

        explicit Observer(View& v)
            : Details::Agent(v.agentName(), false)
            , adder(v)
            , view(v)
        { }
        void notify(const Types::Added<T>& message) override { view.notify(message); }
        void notify(const Types::Changed<T>& message) override
        {
            view.changed(message.object, message.old);
            view.changed(message.object, message.old, message.object);
        }
        void notify(const Types::Removed<T>& message) override { view.notify(message); }
        // A request that reached nobody is dropped; it is worth a warning. An object the view does not know may have
        // been deleted by its owner already: when nobody would take the request, it is dropped before it is sent,
        // since sending logs a dump of the object.
        template <class M> void request(const M& message, const char* word, bool unknownObject = false)
        {
            if ((unknownObject && !Details::Deliverer<T>::template hasReceiver<M>(message.object))
                || this->publish(message) == 0)
                Details::reportUnowned(*this->agent(), word);
        }

        Adder adder;

    private:
        View& view;
    };

    class Owner : public Subscriber<Types::Add<T>, Types::Change<T>, Types::Remove<T>>,
                  public Publisher<Types::Added<T>, Types::Changed<T>, Types::Removed<T>>
    {
    public:
        class Adder : public Subscriber<Types::Add<T>>
        {
        public:
            explicit Adder(View& v)
                : Details::Agent(v.agentName(), false)
                , view(v)
            { }
            // The owner itself has handled an add of an object it owns, on the object's own channel.
            void notify(const Types::Add<T>& message) override
            {
                if (!view.owner.isSubscribed(message.object))
                    view.addRequested(message.pointer);
            }

        private:
            View& view;
        };

        explicit Owner(View& v)
            : Details::Agent(v.agentName(), false)
            , adder(v)
            , view(v)
        { }
        void notify(const Types::Add<T>& message) override { view.addRequested(message.pointer); }
        void notify(const Types::Change<T>& message) override { view.notify(message); }
        void notify(const Types::Remove<T>& message) override
        {
            if (T* owned = view.ownedOrWarn(message.object, "remove"))
                view.removeRequested(owned);
        }

        Adder adder;

    private:
        View& view;
    };

    template <class Adder> static void subscribeAdder(Adder& adder, bool on)
    {
        if (on)
            adder.subscribe(nullptr);
        else
            adder.unsubscribe(nullptr);
    }

    T* ownedOrWarn(const T* object, const char* word)
    {
        T* owned = isObserved(object) ? ownerPointer(object) : nullptr;
        if (!owned)
            Details::reportUnowned(*this->agent(), word);
        return owned;
    }

    // doChange; a `disposable` value is the caller's to drop afterwards, so an owner reached by a request takes it
    // over.
    void applyChange(const T* object, T* value, bool disposable);

    // Enters an object as observed; an owned object keeps its pointer, so requests about it still reach the owner's
    // hooks with the object itself.
    void enterObserved(const T* object) { known.emplace(object, nullptr); }

    void runAddHooks(const T* object)
    {
        const T none {};
        added(object);
        changed(object, &none, object);
    }

    void runRemoveHooks(const T* object)
    {
        const T none {};
        changed(object, object, &none);
        removed(object);
    }

    Observer observer;
    Owner owner;
    std::map<const T*, T*> known;
};

template <class T> void View<T>::observe(const T* object)
{
    enterObserved(object);
    observer.subscribe(object);
    runAddHooks(object);
}

template <class T> void View<T>::forget(const T* object)
{
    known.erase(object);
    observer.unsubscribe(object);
    runRemoveHooks(object);
}

template <class T> void View<T>::doAdd(T* object, bool own)
{
    if (own) {
        known[object] = object;
        runAddHooks(object);
        owner.subscribe(object);
        owner.publish(Types::Added<T>(object));
        return;
    }
    observer.subscribe(object);
    observer.request(Types::Add<T>(object), "add");
}

template <class T> void View<T>::doChange(const T* object, T* value)
{
    applyChange(object, value, false);
}

template <class T> void View<T>::applyChange(const T* object, T* value, bool disposable)
{
    const auto found = known.find(object);
    if (found == known.end() || !found->second) {
        observer.request(Types::Change<T>(object, value, disposable), "change", found == known.end());
        return;
    }
    using std::swap;
    T* owned = found->second;
    T old {};
    swap(old, *value); // the value is left empty, as the owner's requests leave it
    replaceContent(*owned, old);
    changed(owned, &old);
    changed(owned, &old, owned);
    owner.publish(Types::Changed<T>(owned, &old));
}

template <class T> void View<T>::doRemove(const T* object)
{
    const auto found = known.find(object);
    if (found == known.end() || !found->second) {
        observer.request(Types::Remove<T>(const_cast<T*>(object)), "remove", found == known.end());
        return;
    }
    T* owned = found->second;
    owner.publish(Types::Removed<T>(object));
    owner.unsubscribe(object);
    runRemoveHooks(owned);
    known.erase(object);
}

template <class T> void View<T>::notify(const Types::Added<T>& message)
{
    observer.subscribe(message.object);
    enterObserved(message.object);
    runAddHooks(message.object);
}

template <class T> void View<T>::notify(const Types::Removed<T>& message)
{
    runRemoveHooks(message.object);
    known.erase(message.object);
    observer.unsubscribe(message.object);
}

template <class T> void View<T>::notify(const Types::Change<T>& message)
{
    T* owned = ownedOrWarn(message.object, "change");
    if (!owned || !message.value)
        return;
    if (message.disposable) {
        T value(std::move(*message.value));
        changeRequested(owned, &value);
    } else {
        T value(*message.value);
        changeRequested(owned, &value);
    }
}

template <class T> void View<T>::addRequested(T* object)
{
    known[object] = object;
    runAddHooks(object);
    owner.subscribe(object);
    owner.publish(Types::Added<T>(object));
}

template <class T> void View<T>::changeRequested(T* owned, T* value)
{
    replaceContent(*owned, *value);
    changed(owned, value);
    changed(owned, value, owned);
    owner.publish(Types::Changed<T>(owned, value));
}

template <class T> void View<T>::removeRequested(T* object)
{
    owner.publish(Types::Removed<T>(object));
    runRemoveHooks(object);
    known.erase(object);
    owner.unsubscribe(object);
}

} // namespace Message

#include "Message/SetterChain.h"
