// The return of freed memory on a thread of its own: requests made while a return runs bring one more, never two at
// once; a return after the last has ended runs again; destroying the object waits for the return under way and drops
// the one asked for. Each return here is a stand-in that the test holds at a gate.
#include "util/MemoryReturn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The returns run: how many began and ended, the most at once, the threads they ran on, and a gate each waits at.
class Returns
{
public:
    void operator()()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++begun;
        ++running;
        most = std::max(most, running);
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --running;
        ++ended;
        changed.notify_all();
    }

    void openGate()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

    // Waits at most 10 s until `done` holds under the lock.
    template <class Done> bool waitFor(Done done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(*this); });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int begun = 0;
    int ended = 0;
    int running = 0;
    int most = 0;
    std::vector<std::thread::id> threads;
};

TEST(MemoryReturn, RequestsDuringAReturnBringOneMoreNeverTwoAtOnce)
{
    Returns returns;
    MemoryReturn memory([&returns] { returns(); });
    memory.request();
    ASSERT_TRUE(returns.waitFor([](const Returns& r) { return r.begun == 1; }));
    for (int i = 0; i < 5; ++i)
        memory.request();
    returns.openGate();
    ASSERT_TRUE(returns.waitFor([](const Returns& r) { return r.ended == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::lock_guard<std::mutex> lock(returns.mutex);
    EXPECT_EQ(returns.begun, 2);
    EXPECT_EQ(returns.most, 1);
    for (const std::thread::id thread : returns.threads)
        EXPECT_NE(thread, std::this_thread::get_id()) << "the caller never runs a return";
}

TEST(MemoryReturn, AReturnAskedAfterTheLastHasEndedRuns)
{
    Returns returns;
    returns.openGate();
    MemoryReturn memory([&returns] { returns(); });
    for (int round = 1; round <= 3; ++round) {
        memory.request();
        ASSERT_TRUE(returns.waitFor([round](const Returns& r) { return r.ended == round; })) << round;
        // The worker leaves after its return; the next request starts another.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::lock_guard<std::mutex> lock(returns.mutex);
    EXPECT_EQ(returns.begun, 3);
}

// The owner goes while a return runs and another is asked for: the destructor waits for the one under way, which
// still reaches what it uses, and drops the other. An object never asked has no thread to wait for.
TEST(MemoryReturn, DestroyingWaitsForTheReturnUnderWayAndDropsTheOneAsked)
{
    auto returns = std::make_shared<Returns>();
    auto memory = std::make_unique<MemoryReturn>([returns] { (*returns)(); });
    memory->request();
    ASSERT_TRUE(returns->waitFor([](const Returns& r) { return r.begun == 1; }));
    memory->request();
    std::thread opener([returns] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        returns->openGate();
    });
    memory.reset();
    {
        const std::lock_guard<std::mutex> lock(returns->mutex);
        EXPECT_EQ(returns->ended, 1) << "the return under way ended before the destructor returned";
        EXPECT_EQ(returns->begun, 1);
    }
    opener.join();

    MemoryReturn neverAsked([] { ADD_FAILURE() << "a return nobody asked for ran"; });
}

} // namespace
