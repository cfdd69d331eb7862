// Message::View<T>::SetterChain: edit a model object through a private copy and commit the result as one change, or
// build a new object and commit one add, when the chain goes out of scope.
//
//     { auto chain = view.change(clip); chain.value->volume = 50; chain.value->speed = 2; }   // one Changed
//
// Whether the commit is applied at once (the view owns the target) or sent to the owner is decided at the commit.
// Copying a chain hands the pending commit to the copy, so a chain returned by value or wrapped by a typed chain
// commits exactly once.
#pragma once

#include "Message/View.h"

#include <utility>

namespace Message {

template <class T> class View<T>::SetterChain
{
public:
    // An add chain: `object`, or a new default object when null, is handed to the view at the commit.
    SetterChain(View* view, T* object, bool own)
        : value(object ? object : new T())
        , view(view)
        , own(own)
        , target(nullptr)
    { }

    // A change chain over a copy of `object`'s content (a default content when null).
    SetterChain(View* view, const T* object)
        : value(&copy)
        , view(view)
        , own(false)
        , target(object)
        , copy(object ? T(*object) : T())
    { }

    // A change chain whose value starts as `start`, for a type whose change may carry less than a whole object.
    SetterChain(View* view, const T* object, T&& start)
        : value(&copy)
        , view(view)
        , own(false)
        , target(object)
        , copy(std::move(start))
    { }

    SetterChain(const SetterChain& other)
        : value(other.value == &other.copy ? &copy : other.value)
        , view(other.view)
        , active(other.active)
        , own(other.own)
        , target(other.target)
        , copy(other.copy)
    {
        other.active = false;
    }
    // The same hand-over from a chain nobody reads again (a returned chain): its copy moves instead of being copied.
    SetterChain(SetterChain&& other)
        : value(other.value == &other.copy ? &copy : other.value)
        , view(other.view)
        , active(other.active)
        , own(other.own)
        , target(other.target)
        , copy(std::move(other.copy))
    {
        other.active = false;
    }
    SetterChain& operator=(const SetterChain&) = delete;

    ~SetterChain()
    {
        if (!active)
            return;
        if (target)
            view->applyChange(target, value, value == &copy); // the copy dies with the chain: the owner may take it
        else if (value == &copy)
            view->doAdd(new T(copy), false); // nothing to change: what the caller edited is added, never `copy` itself
        else
            view->doAdd(value, own);
    }

    // The object being edited: the chain's own copy for a change, the new object for an add.
    T* value;

private:
    View* view;
    mutable bool active = true;
    bool own;
    const T* target;
    T copy;
};

template <class T> typename View<T>::SetterChain View<T>::change(const T* object)
{
    if (!object && !known.empty())
        object = known.begin()->first;
    return SetterChain(this, object);
}

} // namespace Message
