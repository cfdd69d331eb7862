/*
 * Guards a holder id and a depth count with a briefly held mutex, so waiting threads sleep on the
 * condition variable.
 */
#include "StreamGate.h"

#include <stdexcept>

namespace Korrin {
namespace Proc {

void StreamGate::lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_free.wait(lock, [&] { return m_depth == 0 || m_holder == self; });
    m_holder = self;
    ++m_depth;
}

void StreamGate::unlock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_depth == 0 || m_holder != std::this_thread::get_id())
        throw std::logic_error("Stream lock: unlocked by a thread that does not hold it");
    if (--m_depth == 0) {
        m_holder = std::thread::id();
        // Releasing the mutex first lets a woken thread take it without blocking again.
        lock.unlock();
        m_free.notify_all();
    }
}

} // namespace Proc
} // namespace Korrin
