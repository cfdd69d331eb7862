#pragma once

#include "serialize/ISerializable.h"

#include <memory>

namespace Serialize {

// A deep copy through an in-memory XML archive: the copy has the source's values and shape (shared objects stay
// shared, cycles stay cycles) and new objects throughout, each with a new id. Every object the source reaches is
// copied. The copies' strings and pictures belong to the Cloner and die with it.
class Cloner
{
public:
    Cloner();
    ~Cloner();
    Cloner(Cloner const&) = delete;
    Cloner& operator=(Cloner const&) = delete;

    // The copy of the source, owned by the caller; null for null. Writing and reading exceptions pass through.
    ISerializable* cloneImpl(ISerializable const* source);

    // The copy as a T, or null when it is of another class (that copy is deleted then).
    template <class T> T* clone(T const* source) { return clone<T>(static_cast<ISerializable const*>(source)); }
    template <class T> T* clone(ISerializable const* source)
    {
        ISerializable* const copy = cloneImpl(source);
        T* const typed = dynamic_cast<T*>(copy);
        if (!typed)
            delete copy;
        return typed;
    }

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Serialize
