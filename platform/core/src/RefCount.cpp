#include "Korrin/IRefCountable.h"

namespace Korrin {

void intrusive_ptr_add_ref(const IRefCountable* object)
{
    object->AddRef();
}

void intrusive_ptr_release(const IRefCountable* object)
{
    object->Release();
}

long RefCountImpl::AddRef() const
{
    return m_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

// acq_rel: the thread that drops the last reference must see every write made through other references.
long RefCountImpl::Release() const
{
    return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

long RefCountImpl::GetRefCount() const
{
    return m_count.load(std::memory_order_acquire);
}

} // namespace Korrin
