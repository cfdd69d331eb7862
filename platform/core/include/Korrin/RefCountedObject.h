// Implements the counting of IRefCountable for a class serving the given interfaces.
#pragma once

#include "Korrin/IRefCountable.h"

namespace Korrin {

template <class... Interfaces> class RefCountedObject : public Interfaces...
{
public:
    long AddRef() const override { return m_refCount.AddRef(); }
    long GetRefCount() const override { return m_refCount.GetRefCount(); }
    long Release() const override
    {
        const long remaining = m_refCount.Release();
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;

private:
    RefCountImpl m_refCount;
};

} // namespace Korrin
