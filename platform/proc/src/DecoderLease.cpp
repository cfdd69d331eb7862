#include "DecoderLease.h"

#include "Korrin/Core/ThreadName.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <condition_variable>
#include <cstdlib>
#include <list>
#include <thread>
#include <vector>

namespace Korrin {
namespace Proc {

struct DecoderLease::Slot
{
    explicit Slot(IIdleRelease& owner)
        : owner(&owner)
    { }

    std::mutex mutex; // over `owner`, held while a release of it runs
    IIdleRelease* owner;
    // The registry's, under its lock.
    bool open = false;
    Clock::time_point lastRead;
    std::list<std::shared_ptr<Slot>>::iterator place;
};

namespace {

using Slot = DecoderLease::Slot;
using SlotPtr = std::shared_ptr<Slot>;
using Clock = DecoderLease::Clock;

// Every decoder but the kept ones went idle: what their codecs freed goes back to the system. The C library keeps freed
// blocks in the arena of the thread that used them (each codec's worker threads had theirs), resident until trimmed.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Releases each decoder that is not busy; its release tells the registry.
void Release(const std::vector<SlotPtr>& victims)
{
    for (const SlotPtr& slot : victims) {
        const std::lock_guard<std::mutex> lock(slot->mutex);
        if (slot->owner)
            slot->owner->TryReleaseIdle();
    }
}

// The least recently read of `open` (least recently read first) beyond the `keep` most recently read, those unread for
// `idle` at `now`.
std::vector<SlotPtr> Unread(
    const std::list<SlotPtr>& open, std::size_t keep, Clock::duration idle, Clock::time_point now)
{
    std::vector<SlotPtr> victims;
    for (const SlotPtr& slot : open) {
        if (open.size() - victims.size() <= keep || now - slot->lastRead < idle)
            break;
        victims.push_back(slot);
    }
    return victims;
}

class Registry
{
public:
    static Registry& Instance()
    {
        // Never destroyed: its thread waits on it until the process ends.
        static Registry* registry = new Registry();
        return *registry;
    }

    void Used(const SlotPtr& slot)
    {
        std::vector<SlotPtr> victims;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const Clock::time_point now = Clock::now();
            if (slot->open) {
                m_open.splice(m_open.end(), m_open, slot->place);
            } else {
                slot->place = m_open.insert(m_open.end(), slot);
                slot->open = true;
            }
            slot->lastRead = now;
            victims = Unread(m_open, DecoderLease::MostOpen(), DecoderLease::ReadAgo(), now);
            if (!m_reaping) {
                m_reaping = true;
                std::thread([this] { Reap(); }).detach();
            }
            // The idle thread waits for more than the kept decoders to be open.
            if (m_open.size() == DecoderLease::KeptOpen() + 1)
                m_wake.notify_one();
        }
        Release(victims);
    }

    void Released(const SlotPtr& slot)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!slot->open)
            return;
        m_open.erase(slot->place);
        slot->open = false;
    }

    std::size_t OpenCount()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_open.size();
    }

private:
    Registry() = default;

    [[noreturn]] void Reap()
    {
        Core::NameThisThread("decoder-idle");
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_open.size() <= DecoderLease::KeptOpen())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, m_open.front()->lastRead + DecoderLease::IdleAfter());
            const Clock::time_point now = Clock::now();
            const std::vector<SlotPtr> victims
                = Unread(m_open, DecoderLease::KeptOpen(), DecoderLease::IdleAfter(), now);
            if (victims.empty())
                continue;
            lock.unlock();
            Release(victims);
            // A busy decoder is tried again only once it has been idle for as long again.
            lock.lock();
            for (const SlotPtr& slot : victims) {
                if (slot->open && slot->lastRead <= now) {
                    m_open.splice(m_open.end(), m_open, slot->place);
                    slot->lastRead = now;
                }
            }
            if (m_open.size() <= DecoderLease::KeptOpen())
                ReturnFreedMemory();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<SlotPtr> m_open; // the decoders holding their codec or reader, least recently read first
    bool m_reaping = false;
};

} // namespace

DecoderLease::DecoderLease(IIdleRelease& owner)
    : m_slot(std::make_shared<Slot>(owner))
{ }

DecoderLease::~DecoderLease()
{
    Forget();
}

void DecoderLease::Used()
{
    Registry::Instance().Used(m_slot);
}

void DecoderLease::Released()
{
    Registry::Instance().Released(m_slot);
}

void DecoderLease::Forget()
{
    {
        const std::lock_guard<std::mutex> lock(m_slot->mutex);
        m_slot->owner = nullptr;
    }
    Released();
}

std::size_t DecoderLease::OpenCount()
{
    return Registry::Instance().OpenCount();
}

} // namespace Proc
} // namespace Korrin
