#include "Korrin/Util/Scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Korrin::Util::Scheduler;

// Runs the event loop until pred holds or timeoutMs passes; returns pred's last value.
bool pumpUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

struct Owner
{
    int calls = 0;
    std::vector<qint64> callTimes;
    std::vector<QThread*> callThreads;
    QElapsedTimer clock;
    std::function<void()> inside; // run from inside the call
    std::unique_ptr<Scheduler<Owner>> scheduler;

    explicit Owner(int intervalMs)
        : scheduler(new Scheduler<Owner>(this, &Owner::scheduled, intervalMs))
    {
        clock.start();
    }

    void scheduled()
    {
        ++calls;
        callTimes.push_back(clock.elapsed());
        callThreads.push_back(QThread::currentThread());
        if (inside)
            inside();
    }
};

TEST(Scheduler, RequestsBeforeTheIntervalGiveExactlyOneCall)
{
    for (int interval : { 0, 10 }) {
        Owner owner(interval);
        for (int i = 0; i < 3; ++i)
            owner.scheduler->post();
        ASSERT_TRUE(pumpUntil([&] { return owner.calls > 0; }, 30000)) << "interval " << interval;
        pumpFor(interval + 50);
        EXPECT_EQ(owner.calls, 1) << "interval " << interval;
    }
}

TEST(Scheduler, BatchTimingCountsFromTheFirstRequest)
{
    Owner owner(200);
    // Keep requesting every 20 ms: a timer restarted by each request would never fire.
    while (owner.calls == 0 && owner.clock.elapsed() < 30000) {
        owner.scheduler->post();
        pumpFor(20);
    }
    ASSERT_EQ(owner.calls, 1);
    // The coarse timer may fire 5% early (plus millisecond rounding).
    EXPECT_GE(owner.callTimes[0], 185);

    const qint64 secondRequest = owner.clock.elapsed();
    owner.scheduler->post(); // after the call: a new batch
    ASSERT_TRUE(pumpUntil([&] { return owner.calls == 2; }, 30000));
    EXPECT_GE(owner.callTimes[1] - secondRequest, 185);
    pumpFor(300);
    EXPECT_EQ(owner.calls, 2);
}

TEST(Scheduler, RequestFromInsideTheCallGivesExactlyOneMoreCall)
{
    Owner owner(0);
    owner.inside = [&] {
        if (owner.calls == 1) {
            owner.scheduler->post();
            owner.scheduler->post();
        }
    };
    owner.scheduler->post();
    ASSERT_TRUE(pumpUntil([&] { return owner.calls == 2; }, 30000));
    pumpFor(50);
    EXPECT_EQ(owner.calls, 2);
}

TEST(Scheduler, DestructionDropsPendingCallsAndUndeliveredRequests)
{
    {
        Owner owner(0);
        owner.scheduler->post(); // not yet delivered
        owner.scheduler.reset();
        pumpFor(30);
        EXPECT_EQ(owner.calls, 0);
    }
    {
        Owner owner(30);
        owner.scheduler->post();
        QCoreApplication::sendPostedEvents(owner.scheduler.get(), 0); // timer now running
        owner.scheduler.reset();
        pumpFor(80);
        EXPECT_EQ(owner.calls, 0);
    }
}

// Counts the request events delivered to the object it watches.
struct DeliveryCounter : QObject
{
    int delivered = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == Korrin::Util::Details::SchedulerBase::RequestEventType)
            ++delivered;
        return false;
    }
};

// Requests made while one waits to be delivered queue no event of their own: each queued event stays in the thread's
// list, which every move of another object between threads walks, until the loop delivers it.
TEST(Scheduler, RequestsWaitingForDeliveryQueueOneEvent)
{
    Owner owner(0);
    DeliveryCounter counter;
    owner.scheduler->installEventFilter(&counter);
    for (int i = 0; i < 1000; ++i)
        owner.scheduler->post();
    ASSERT_TRUE(pumpUntil([&] { return owner.calls > 0; }, 30000));
    EXPECT_EQ(counter.delivered, 1);
    EXPECT_EQ(owner.calls, 1);
    // Delivered, the next request queues anew and gives one more call.
    owner.scheduler->post();
    owner.scheduler->post();
    ASSERT_TRUE(pumpUntil([&] { return owner.calls == 2; }, 30000));
    pumpFor(30);
    EXPECT_EQ(counter.delivered, 2);
    EXPECT_EQ(owner.calls, 2);
}

TEST(Scheduler, RequestsFromWorkerThreadsRunOnTheCreatingThread)
{
    Owner owner(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                owner.scheduler->post();
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(pumpUntil([&] { return owner.calls > 0; }, 30000));
    pumpFor(30);
    EXPECT_EQ(owner.calls, 1); // all 200 requests were delivered before the zero timer fired
    for (QThread* thread : owner.callThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

struct ValueOwner
{
    int calls = 0;
    bool rebuild()
    {
        ++calls;
        return true;
    }
};

TEST(Scheduler, AcceptsMembersWithAResult)
{
    ValueOwner owner;
    Scheduler<ValueOwner> scheduler(&owner, &ValueOwner::rebuild, 0);
    scheduler.post();
    EXPECT_TRUE(pumpUntil([&] { return owner.calls == 1; }, 30000));
}

} // namespace
