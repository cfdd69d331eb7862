// Base of every counted media object, and the counter the program's own counted classes embed.
#pragma once

#include <atomic>

namespace Korrin {

// Interfaces derive virtually from this class so one object has exactly one count whatever interfaces it serves.
class IRefCountable
{
public:
    virtual long AddRef() const = 0; // returns the new count
    virtual long GetRefCount() const = 0;
    virtual long Release() const = 0; // returns the remaining count; the object is gone when it returns 0

protected:
    virtual ~IRefCountable() = default;
};

// Found by argument-dependent lookup for every interface, so boost::intrusive_ptr works on all of them.
void intrusive_ptr_add_ref(const IRefCountable* object);
void intrusive_ptr_release(const IRefCountable* object);

// An atomic counter. It never deletes anything: the owning class deletes itself when Release() returns 0.
class RefCountImpl
{
public:
    long AddRef() const;
    long Release() const;
    long GetRefCount() const;

private:
    mutable std::atomic<long> m_count { 0 };
};

} // namespace Korrin
