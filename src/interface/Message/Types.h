// The message kinds of the framework and their log text and level.
//
// Every message is about one object of a model type (null: about no object). The six view messages carry requests to
// an object's owner (Add, Change, Remove) and its announcements to the observers (Added, Changed, Removed); custom
// messages derive from Message<T> and add their own fields.
#pragma once

#include "Message/Details.h"

#include <ostream>
#include <type_traits>

namespace Message {
namespace Types {

template <class T> struct Message
{
    using ObjectType = T;
    const T* object = nullptr;
};

// Request to the owner to take `pointer`, a new object the requester made on the heap.
template <class T> struct Add : Message<T>
{
    Add(T* p = nullptr)
        : Message<T> { p }
        , pointer(p)
    { }
    T* pointer;
};

// Request to the owner to give `object` the content of `value`; `value` stays the requester's, unless it is
// `disposable`: the requester drops it after the request, so the owner may take its content instead of copying it.
template <class T> struct Change : Message<T>
{
    Change(const T* o = nullptr, T* v = nullptr, bool d = false)
        : Message<T> { o }
        , value(v)
        , disposable(d)
    { }
    T* value;
    bool disposable;
};

// Request to the owner to drop `pointer`.
template <class T> struct Remove : Message<T>
{
    Remove(T* p = nullptr)
        : Message<T> { p }
        , pointer(p)
    { }
    T* pointer;
};

template <class T> struct Added : Message<T>
{
    Added(const T* o = nullptr)
        : Message<T> { o }
    { }
};

// `old` holds the previous content and lives only while the notification is delivered.
template <class T> struct Changed : Message<T>
{
    Changed(const T* o = nullptr, const T* previous = nullptr)
        : Message<T> { o }
        , old(previous)
    { }
    const T* old;
};

template <class T> struct Removed : Message<T>
{
    Removed(const T* o = nullptr)
        : Message<T> { o }
    { }
};

namespace Details {

// The level of a type's view messages; specialise for the types that log elsewhere (export and load state: 10).
template <class T> struct BaseLevel
{
    static constexpr int value = 25;
};

// A change is significant unless the type's static `isSignificantChange(const T* old, const T* now)` says otherwise.
template <class T, class = void> struct IsSignificantChangeHelper
{
    static bool helper(const T*, const T*) { return true; }
};

template <class T>
struct IsSignificantChangeHelper<T,
    std::void_t<decltype(T::isSignificantChange(std::declval<const T*>(), std::declval<const T*>()))>>
{
    static bool helper(const T* old, const T* now) { return T::isSignificantChange(old, now); }
};

template <class T> int changeLevel(const T* old, const T* now)
{
    const bool significant = !old || !now || IsSignificantChangeHelper<T>::helper(old, now);
    return BaseLevel<T>::value + (significant ? 0 : 10);
}

template <class T> const Serialize::ISerializable* dumpable(const T* object)
{
    return object;
}

} // namespace Details

// Log level of each kind: custom messages 25; view messages the type's base level; an insignificant change 10 more.
template <class T> int levelOf(const Message<T>&)
{
    return 25;
}
template <class T> int levelOf(const Add<T>&)
{
    return Details::BaseLevel<T>::value;
}
template <class T> int levelOf(const Remove<T>&)
{
    return Details::BaseLevel<T>::value;
}
template <class T> int levelOf(const Added<T>&)
{
    return Details::BaseLevel<T>::value;
}
template <class T> int levelOf(const Removed<T>&)
{
    return Details::BaseLevel<T>::value;
}
template <class T> int levelOf(const Change<T>& m)
{
    return Details::changeLevel<T>(m.object, m.value);
}
template <class T> int levelOf(const Changed<T>& m)
{
    return Details::changeLevel<T>(m.old, m.object);
}

// Log text of each kind, after the agent's name and ": ". Each dump opens with its own blank.
template <class T> std::ostream& operator<<(std::ostream& s, const Message<T>& m)
{
    s << "message";
    ::Message::Details::hashDump(s, Details::dumpable(m.object));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Add<T>& m)
{
    s << "add";
    ::Message::Details::fullDump(s, Details::dumpable(m.object));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Change<T>& m)
{
    s << "change";
    ::Message::Details::hashDump(s, Details::dumpable(m.object));
    ::Message::Details::fullDump(s, Details::dumpable<T>(m.value));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Remove<T>& m)
{
    s << "remove";
    ::Message::Details::fullDump(s, Details::dumpable(m.object));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Added<T>& m)
{
    s << "added";
    ::Message::Details::fullDump(s, Details::dumpable(m.object));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Changed<T>& m)
{
    s << "changed";
    ::Message::Details::fullDump(s, Details::dumpable(m.object));
    return s;
}

template <class T> std::ostream& operator<<(std::ostream& s, const Removed<T>& m)
{
    s << "removed";
    ::Message::Details::fullDump(s, Details::dumpable(m.object));
    return s;
}

} // namespace Types
} // namespace Message
