// The bookkeeping every stream of this layer shares: one lock over the stream's state, its position, a seek asked for
// (never before 0) and carried out later by the stream's own SeekTo, and the terminated flag. These streams take no
// settings. The lock is a recursive mutex unless the stream names another recursive lock (a composed stream's gate).
#pragma once

#include "Korrin/Proc/IStream.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>

namespace Korrin {
namespace Proc {

template <class Interface, class Mutex = std::recursive_mutex> class SeekableStream : public RefCountedObject<Interface>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }

    avTime GetPosition() override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        return m_position;
    }

    void RequestSeek(avTime time, boost::intrusive_ptr<IStream>) override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        m_seekTarget = time < 0 ? 0 : time;
    }

    void DoSeek() override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        m_seekResult = SeekTo(m_seekTarget);
        m_position = m_seekTarget;
    }

    bool GetSeekResult() override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        return m_seekResult;
    }

    void Terminate() override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        m_terminated = true;
    }

    bool IsTerminated() const override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        return m_terminated;
    }

protected:
    // Moves the stream to `target` (0 or later), called with the lock held; false when the stream cannot go there.
    virtual bool SeekTo(avTime target) = 0;

    mutable Mutex m_mutex;
    avTime m_position = 0; // where the next read starts
    bool m_terminated = false;

private:
    avTime m_seekTarget = 0;
    bool m_seekResult = true;
};

} // namespace Proc
} // namespace Korrin
