#include "util/MemoryReturn.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/PicturePool.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MemoryReturn::MemoryReturn(std::function<void()> work)
    : work(std::move(work))
{ }

MemoryReturn::~MemoryReturn()
{
    std::thread last;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        last = std::move(worker);
    }
    if (last.joinable())
        last.join();
}

void MemoryReturn::request()
{
    std::thread ended;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        if (running) {
            again = true;
            return;
        }
        running = true;
        ended = std::move(worker);
        worker = std::thread(&MemoryReturn::run, this);
    }
    // The worker before has left its last return: it is only ending.
    if (ended.joinable())
        ended.join();
}

void MemoryReturn::giveBack()
{
    // The descriptions of the closed project's files are let go before the pictures: a description spreads its
    // probe's many small blocks over the arenas, which the trim below then finds free.
    Korrin::ClientAPI::ReleaseUnusedDescriptions();
    Korrin::Proc::PicturePool::ReleaseKept();
#if defined(__GLIBC__)
    // Every arena, whichever thread freed into it.
    malloc_trim(0);
#endif
}

void MemoryReturn::run()
{
    Korrin::Core::NameThisThread("memory-return");
    std::unique_lock<std::mutex> lock(mutex);
    do {
        again = false;
        lock.unlock();
        work();
        lock.lock();
    } while (again && !stopping);
    running = false;
}
