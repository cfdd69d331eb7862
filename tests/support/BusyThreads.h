// Threads that keep processors busy for as long as they live: a machine too loaded for composing to keep up with
// real time, for the tests and benchmarks of playing on one.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class BusyThreads
{
public:
    // `count` threads; 0: as many as the machine has processors.
    explicit BusyThreads(unsigned count = 0)
    {
        if (count == 0)
            count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

    std::size_t count() const { return m_threads.size(); }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};
