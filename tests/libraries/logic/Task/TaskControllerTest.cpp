// The task runner with real worker threads: executors wait on latches, so every case decides when a run ends.
#include "TaskFixtures.h"

#include "logic/Task/Controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using TaskTest::LatchExecutor;
using TaskTest::LogCapture;
using TaskTest::Requester;
using TaskTest::waitUntil;

const int Opening = Task::Object::Opening;
const int Decoding = Task::Object::Decoding;

// The controller, a requester and the busy/idle emitted in the order they came.
struct Runner
{
    explicit Runner(int ideal = 4)
        : controller(ideal)
    {
        QObject::connect(&controller, &Task::Controller::isBusy, [this] { emitted.push_back("busy"); });
        QObject::connect(&controller, &Task::Controller::isIdle, [this] { emitted.push_back("idle"); });
    }
    bool idle()
    {
        return waitUntil([this] { return !emitted.empty() && emitted.back() == "idle"; });
    }

    std::vector<std::string> emitted;
    Task::Controller controller;
    Requester requester; // destroyed first: it observes the controller's tasks
};

void enter(LatchExecutor& executor)
{
    ASSERT_TRUE(executor.entered.tryAcquire(1, 20000)) << "the executor never started";
}

TEST(TaskController, IdealCountOfMinusOneGivesTwo)
{
    Task::Controller controller(-1);
    EXPECT_EQ(controller.idealThreadCount(), 2);
    EXPECT_EQ(controller.sharedPoolLimit(), 16);
}

// How a run ends, and what the task and the emitted show then.
enum class Ending { Finished, Cancelled, Removed };
struct EndingCase
{
    const char* name;
    Ending ending;
};

class TaskRunEnding : public testing::TestWithParam<EndingCase>
{
};

TEST_P(TaskRunEnding, BusyAndIdleAlternateAndTheTaskShowsTheEnd)
{
    std::atomic<int> deleted { 0 };
    Runner runner;
    auto* executor = new LatchExecutor(true, &deleted);
    const Task::Object* task = runner.requester.add(executor, Opening);
    enter(*executor);
    EXPECT_EQ(runner.emitted, std::vector<std::string>({ "busy" }));
    EXPECT_TRUE(task->isStarted);

    switch (GetParam().ending) {
    case Ending::Finished:
        break;
    case Ending::Cancelled:
        runner.requester.cancel(task);
        EXPECT_FALSE(task->isStarted || task->isCancelled || task->isFinished) << "a cancel clears all three at once";
        break;
    case Ending::Removed:
        runner.requester.remove(task);
        EXPECT_EQ(runner.requester.removedCount, 1);
        EXPECT_FALSE(runner.requester.knows(task));
        EXPECT_EQ(deleted.load(), 0) << "the running engine still uses the executor";
        break;
    }
    EXPECT_EQ(runner.emitted.size(), 1u) << "busy lasts while the engine runs, cancelled or not";
    executor->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(runner.emitted, std::vector<std::string>({ "busy", "idle" }));

    if (GetParam().ending == Ending::Finished) {
        EXPECT_EQ(runner.requester.finished[task], 1);
        EXPECT_TRUE(task->isFinished);
        EXPECT_FALSE(task->isStarted || task->isCancelled);
        // The same executor runs again on a new start, and the emitted start over.
        runner.requester.start(task);
        enter(*executor);
        executor->release();
        ASSERT_TRUE(waitUntil([&] { return runner.emitted.size() == 4; }));
        EXPECT_EQ(runner.emitted, std::vector<std::string>({ "busy", "idle", "busy", "idle" }));
        EXPECT_EQ(executor->runs.load(), 2);
        EXPECT_EQ(runner.requester.finished[task], 2);
    } else {
        EXPECT_EQ(runner.requester.finished.count(task), 0u) << "the detached engine's end changes no task";
    }
    if (GetParam().ending == Ending::Removed)
        EXPECT_EQ(deleted.load(), 1) << "the executor goes with the engine that ran it";
    else
        EXPECT_FALSE(task->isStarted);
}

INSTANTIATE_TEST_SUITE_P(Endings, TaskRunEnding,
    testing::Values(EndingCase { "Finished", Ending::Finished }, EndingCase { "Cancelled", Ending::Cancelled },
        EndingCase { "Removed", Ending::Removed }),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST(TaskController, TaskAddedWithoutStartStaysIdleUntilStarted)
{
    Runner runner;
    auto* executor = new LatchExecutor(false);
    const Task::Object* task = runner.requester.add(executor, Opening, false);
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(executor->runs.load(), 0);
    EXPECT_TRUE(runner.emitted.empty());
    runner.requester.start(task);
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(executor->runs.load(), 1);
    EXPECT_TRUE(task->isFinished);
}

TEST(TaskController, SeventeenthSharedTaskQueuesOnALeastLoadedThread)
{
    Runner runner;
    std::vector<LatchExecutor*> executors;
    std::set<QThread*> threads;
    for (int i = 0; i < 16; ++i) {
        executors.push_back(new LatchExecutor());
        runner.requester.add(executors.back(), i % 2 ? Opening : Task::Object::Playing);
        enter(*executors.back());
        threads.insert(executors.back()->thread.load());
    }
    EXPECT_EQ(threads.size(), 16u) << "below the limit each task gets a thread of its own";
    EXPECT_EQ(runner.controller.busyThreadCount(), 16);

    auto* seventeenth = new LatchExecutor(false);
    auto* eighteenth = new LatchExecutor(false);
    runner.requester.add(seventeenth, Opening);
    runner.requester.add(eighteenth, Opening);
    EXPECT_EQ(runner.controller.busyThreadCount(), 16) << "a full pool takes no new thread";
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(seventeenth->runs.load() + eighteenth->runs.load(), 0) << "queued behind the running ones";

    for (LatchExecutor* executor : executors)
        executor->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(threads.count(seventeenth->thread.load()), 1u);
    EXPECT_EQ(threads.count(eighteenth->thread.load()), 1u);
    EXPECT_NE(seventeenth->thread.load(), eighteenth->thread.load())
        << "the second queued task goes to a thread that holds fewer engines";
    EXPECT_EQ(runner.controller.parkedThreadCount(), 4) << "parked up to the ideal count";
    EXPECT_EQ(runner.controller.spareThreadCount(), 12) << "the rest wait as spares";
    EXPECT_EQ(runner.controller.busyThreadCount(), 0);
    runner.controller.setSpareLifetime(0);
    EXPECT_EQ(runner.controller.spareThreadCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return runner.controller.threadCount() == 4; }))
        << "the spares are stopped, joined and deleted";
}

// Threads beyond the parked ones wait as spares: the next burst takes them after the parked ones instead of starting
// new threads, and they end once they have waited their lifetime without work.
TEST(TaskController, SpareThreadsServeTheNextBurstThenEnd)
{
    std::set<QObject*> alive; // the controller's thread objects, until each is destroyed
    Runner runner(2);
    std::set<QThread*> first;
    // A burst of six tasks that all run at once, on six threads.
    std::vector<LatchExecutor*> executors;
    for (int i = 0; i < 6; ++i) {
        executors.push_back(new LatchExecutor());
        runner.requester.add(executors.back(), i % 2 ? Opening : Task::Object::Playing);
    }
    for (LatchExecutor* executor : executors) {
        enter(*executor);
        QThread* thread = executor->thread.load();
        first.insert(thread);
        alive.insert(thread);
        QObject::connect(thread, &QObject::destroyed, [&alive, thread] { alive.erase(thread); });
    }
    ASSERT_EQ(first.size(), 6u);
    for (LatchExecutor* executor : executors)
        executor->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(runner.controller.parkedThreadCount(), 2);
    EXPECT_EQ(runner.controller.spareThreadCount(), 4);
    EXPECT_EQ(runner.controller.threadCount(), 6);

    // The next burst runs on the same six threads, and starts none.
    executors.clear();
    for (int i = 0; i < 6; ++i) {
        executors.push_back(new LatchExecutor());
        runner.requester.add(executors.back(), Opening);
    }
    EXPECT_EQ(runner.controller.parkedThreadCount(), 0);
    EXPECT_EQ(runner.controller.spareThreadCount(), 0);
    EXPECT_EQ(runner.controller.threadCount(), 6);
    for (LatchExecutor* executor : executors) {
        enter(*executor);
        EXPECT_EQ(first.count(executor->thread.load()), 1u);
        executor->release();
    }
    ASSERT_TRUE(runner.idle());

    // Without work for their lifetime, the spares end, are joined and deleted; the parked ones stay.
    runner.controller.setSpareLifetime(100);
    EXPECT_EQ(runner.controller.spareThreadCount(), 4);
    ASSERT_TRUE(waitUntil([&] { return alive.size() == 2; }));
    EXPECT_EQ(runner.controller.threadCount(), 2);
    EXPECT_EQ(runner.controller.spareThreadCount(), 0);
    EXPECT_EQ(runner.controller.parkedThreadCount(), 2);
}

// Holds the thread it lives on, from the event posted to it, until the gate opens (or 5 s have passed); tells
// `held` when it has begun to hold.
class Holder : public QObject
{
public:
    Holder(QSemaphore& held, QSemaphore& gate, std::atomic<int>& passed)
        : held(held)
        , gate(gate)
        , passed(passed)
    { }

protected:
    void customEvent(QEvent*) override
    {
        held.release();
        if (gate.tryAcquire(1, 5000))
            gate.release();
        ++passed;
    }

private:
    QSemaphore& held;
    QSemaphore& gate;
    std::atomic<int>& passed;
};

// With a spare lifetime of 0, a thread that finds the parked set full is told to end at once and ends by itself: the
// GUI thread goes on (here the last engine's end and the idle come while every worker is still held by an event
// that it took after its engine), and joins and deletes each thread once it has finished. A controller destroyed while
// its threads end waits for every one of them.
TEST(TaskController, ThreadsBeyondTheParkedSetEndWithoutTheGuiThreadWaiting)
{
    QSemaphore held; // one for each worker held
    QSemaphore gate; // holds every worker until the test opens it
    std::atomic<int> passed { 0 };
    std::atomic<int> ended { 0 };
    std::vector<std::unique_ptr<Holder>> holders; // one on each worker, gone after the controller
    {
        Runner runner(2);
        runner.controller.setSpareLifetime(0);
        std::vector<LatchExecutor*> executors;
        for (int i = 0; i < 6; ++i) {
            executors.push_back(new LatchExecutor());
            runner.requester.add(executors.back(), Opening);
            enter(*executors.back());
        }
        for (LatchExecutor* executor : executors) {
            QThread* thread = executor->thread.load();
            QObject::connect(
                thread, &QThread::finished, thread, [&] { ++ended; }, Qt::DirectConnection);
            holders.push_back(std::make_unique<Holder>(held, gate, passed));
            holders.back()->moveToThread(thread);
            QCoreApplication::postEvent(holders.back().get(), new QEvent(QEvent::User));
        }
        for (LatchExecutor* executor : executors)
            executor->release();
        // Every worker is held before the GUI thread learns that the engines ended.
        ASSERT_TRUE(held.tryAcquire(6, 20000));
        ASSERT_TRUE(runner.idle());
        EXPECT_EQ(passed.load(), 0) << "the GUI thread waited for a worker";
        EXPECT_EQ(runner.controller.parkedThreadCount(), 2);
        EXPECT_EQ(runner.controller.spareThreadCount(), 0);
        EXPECT_EQ(runner.controller.busyThreadCount(), 0);
        EXPECT_EQ(runner.controller.threadCount(), 6) << "four are ending";

        gate.release();
        ASSERT_TRUE(waitUntil([&] { return runner.controller.threadCount() == 2; })) << "each ended thread is joined";
        EXPECT_EQ(ended.load(), 4);
        EXPECT_TRUE(waitUntil([&] { return passed.load() == 6; })) << "the parked ones go on too";

        // Again, and the controller goes at once, while four threads may still be ending: it goes only after them.
        // The two parked threads are taken again and end once, at either time.
        for (int i = 0; i < 6; ++i)
            runner.requester.add(new LatchExecutor(false), Opening);
        ASSERT_TRUE(runner.idle());
    }
    EXPECT_EQ(ended.load(), 4 + 2) << "every thread ended before the controller went";
}

TEST(TaskController, FullDecodingPoolQueuesEvenWhenThreadsAreParked)
{
    Runner runner(2);
    // Park two threads first.
    auto* a = new LatchExecutor(false);
    auto* b = new LatchExecutor(true);
    runner.requester.add(a, Opening);
    runner.requester.add(b, Opening);
    enter(*b);
    b->release();
    ASSERT_TRUE(runner.idle());
    ASSERT_EQ(runner.controller.parkedThreadCount(), 2);
    const std::set<QThread*> parked { a->thread.load(), b->thread.load() };

    auto* first = new LatchExecutor();
    auto* second = new LatchExecutor();
    runner.requester.add(first, Decoding);
    runner.requester.add(second, Decoding);
    enter(*first);
    enter(*second);
    EXPECT_EQ(parked.count(first->thread.load()) + parked.count(second->thread.load()), 2u)
        << "a pool below its limit takes the parked threads";
    EXPECT_EQ(runner.controller.parkedThreadCount(), 0);

    // A new shared task makes a new thread; when it ends the parked set has room again.
    auto* shared = new LatchExecutor(false);
    runner.requester.add(shared, Opening);
    ASSERT_TRUE(waitUntil([&] { return runner.controller.parkedThreadCount() == 1; }));

    auto* third = new LatchExecutor(false);
    runner.requester.add(third, Decoding);
    EXPECT_EQ(runner.controller.parkedThreadCount(), 1) << "a full pool does not take a parked thread";
    first->release();
    second->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_TRUE(third->thread.load() == first->thread.load() || third->thread.load() == second->thread.load());
}

TEST(TaskController, ProgressOutsideZeroToOneIsIgnoredAndReportsAreFolded)
{
    Runner runner;
    auto* executor = new LatchExecutor();
    executor->reports = { 0.2, 1.5, std::numeric_limits<double>::quiet_NaN(), -0.1, 0.7, 0.7 };
    const Task::Object* task = runner.requester.add(executor, Opening);
    // The worker reports everything before the GUI thread runs its loop again: one change, the last value.
    ASSERT_TRUE(executor->reported.tryAcquire(1, 20000));
    ASSERT_TRUE(waitUntil([&] { return !runner.requester.progress[task].empty(); }));
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(runner.requester.progress[task], std::vector<double>({ 0.7 }));
    executor->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(task->progress, 0.7) << "a finished task keeps the last progress";
    EXPECT_EQ(runner.requester.progress[task].size(), 1u);
}

TEST(TaskController, CancelStopsAnExecutorThatReports)
{
    Runner runner;
    auto* executor = new LatchExecutor(false);
    executor->reportUntilCancelled = true;
    const Task::Object* task = runner.requester.add(executor, Opening);
    enter(*executor);
    runner.requester.cancel(task);
    ASSERT_TRUE(runner.idle()) << "the next report unwinds the run";
    EXPECT_FALSE(task->isFinished);
}

TEST(TaskController, StartOfATaskWhoseCancelledRunStillGoesIsIgnored)
{
    Runner runner;
    LogCapture log;
    auto* executor = new LatchExecutor();
    const Task::Object* task = runner.requester.add(executor, Opening);
    enter(*executor);
    runner.requester.cancel(task);
    runner.requester.start(task);
    EXPECT_FALSE(task->isStarted);
    EXPECT_EQ(log.lines().size(), 1u);
    executor->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(executor->runs.load(), 1);
    // Once the old run has ended, a start runs again.
    runner.requester.start(task);
    ASSERT_TRUE(waitUntil([&] { return executor->runs.load() == 2; }));
    executor->release();
    ASSERT_TRUE(waitUntil([&] { return task->isFinished; }));
}

TEST(TaskController, TaskRemovedBeforeItsEngineBeganNeverRuns)
{
    std::atomic<int> deleted { 0 };
    Runner runner(1);
    auto* blocker = new LatchExecutor();
    auto* queued = new LatchExecutor(false, &deleted);
    std::atomic<int> runs { 0 };
    queued->externalRuns = &runs;
    runner.requester.add(blocker, Decoding);
    enter(*blocker);
    const Task::Object* task = runner.requester.add(queued, Decoding); // one decoding thread: it waits its turn
    runner.requester.remove(task);
    blocker->release();
    ASSERT_TRUE(runner.idle());
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_EQ(runner.controller.parkedThreadCount(), 1);
}

// Executors that throw end their run without a result, with one ERROR line naming the executor.
struct ThrowCase
{
    const char* name;
    int what;
    const char* logged;
};

class TaskExecutorThrows : public testing::TestWithParam<ThrowCase>
{
};

TEST_P(TaskExecutorThrows, RunEndsWithOneErrorLine)
{
    Runner runner;
    LogCapture log(google::GLOG_ERROR);
    auto* executor = new LatchExecutor(false);
    executor->throwWhat = GetParam().what;
    const Task::Object* task = runner.requester.add(executor, Opening);
    ASSERT_TRUE(runner.idle());
    EXPECT_TRUE(task->isFinished);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("LatchExecutor"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().logged), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Errors, TaskExecutorThrows,
    testing::Values(ThrowCase { "StdRuntimeError", 1, "the media went away" }, ThrowCase { "Int", 2, "unknown error" }),
    [](const testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

TEST(TaskController, DestroyedWhileRunningCancelsAndWaits)
{
    std::atomic<int> deleted { 0 };
    {
        Task::Controller controller(2);
        Requester requester;
        auto* executor = new LatchExecutor(false, &deleted);
        executor->reportUntilCancelled = true;
        requester.add(executor, Decoding);
        enter(*executor);
    }
    EXPECT_EQ(deleted.load(), 1) << "the task still owned goes with its executor";
}

// Many near-zero tasks on both pools: each finishes exactly once and nothing is left behind.
TEST(TaskController, TwoThousandShortTasksEachFinishOnce)
{
    const int count = 2000;
    std::atomic<int> deleted { 0 };
    Runner runner;
    std::vector<const Task::Object*> tasks;
    std::vector<LatchExecutor*> executors;
    for (int i = 0; i < count; ++i) {
        executors.push_back(new LatchExecutor(false, &deleted));
        tasks.push_back(runner.requester.add(executors.back(), i % 3 == 0 ? Decoding : Opening));
    }
    ASSERT_TRUE(waitUntil([&] { return int(runner.requester.finished.size()) == count; }, 120000));
    ASSERT_TRUE(runner.idle());
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(runner.requester.finished[tasks[i]], 1) << i;
        ASSERT_EQ(executors[i]->runs.load(), 1) << i;
    }
    EXPECT_EQ(runner.emitted.front(), "busy");
    for (std::size_t i = 1; i < runner.emitted.size(); ++i)
        EXPECT_NE(runner.emitted[i], runner.emitted[i - 1]) << "busy and idle alternate";
    for (const Task::Object* task : tasks)
        runner.requester.remove(task);
    EXPECT_EQ(deleted.load(), count);
}

// Many tasks that end together are taken in turns: each pass of the event loop takes their ends for a few
// milliseconds, so the window answers between them however much each end sets off. All of them end, once each.
TEST(TaskController, EndsOfManyTasksAreTakenInTurns)
{
    // Each end costs its requester 2 ms, as a decoded stream handed on to the records waiting for it does.
    struct SlowRequester : Requester
    {
    protected:
        void isFinished(const Task::Object* task) override
        {
            Requester::isFinished(task);
            QElapsedTimer spent;
            spent.start();
            while (spent.nsecsElapsed() < 2000000) { }
        }
    };
    const int count = 300;
    Task::Controller controller(4);
    SlowRequester requester;
    std::atomic<int> runs { 0 };
    std::vector<const Task::Object*> tasks;
    for (int i = 0; i < count; ++i) {
        auto* executor = new LatchExecutor(false);
        executor->externalRuns = &runs;
        tasks.push_back(requester.add(executor, i % 2 == 0 ? Decoding : Opening));
    }
    // Every run is over and its end posted before the loop runs again.
    QElapsedTimer clock;
    clock.start();
    while (runs.load() < count && clock.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_EQ(runs.load(), count);
    QThread::msleep(500);
    int passes = 0;
    std::size_t mostInAPass = 0;
    while (requester.finished.size() < std::size_t(count) && passes < 10000) {
        const std::size_t before = requester.finished.size();
        QCoreApplication::sendPostedEvents();
        mostInAPass = std::max(mostInAPass, requester.finished.size() - before);
        ++passes;
    }
    ASSERT_EQ(requester.finished.size(), std::size_t(count));
    // A turn of 20 ms takes about ten ends of 2 ms; all 300 in one pass froze the loop for 600 ms.
    EXPECT_LE(mostInAPass, std::size_t(count / 5));
    for (const Task::Object* task : tasks)
        EXPECT_EQ(requester.finished[task], 1);
    for (const Task::Object* task : tasks)
        requester.remove(task);
}

} // namespace
