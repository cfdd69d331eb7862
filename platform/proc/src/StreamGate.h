// The lock of a composed stream that one thread can hold across calls: Lock() keeps every other thread out of the
// stream's operations until the matching Unlock(), while the holding thread passes (its own calls lock again). It is
// also the stream's own lock for each call (lock()/unlock(), so std::lock_guard takes it).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Korrin {
namespace Proc {

class StreamGate
{
public:
    // Waits until no other thread holds the gate; may be taken again by the thread that holds it.
    void lock();
    // Gives back one taking; std::logic_error when the calling thread does not hold the gate.
    void unlock();

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::thread::id m_holder;
    unsigned long m_depth = 0;
};

} // namespace Proc
} // namespace Korrin
