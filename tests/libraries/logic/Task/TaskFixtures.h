// What the task runner's tests share: a requester that adds, starts, cancels and removes tasks the way the media and
// playback controllers do, executors that wait on a latch, and a wait that runs the event loop until a condition holds.
#pragma once

#include "Task/View.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <glog/logging.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TaskTest {

// Runs the event loop until `done` holds or `ms` have passed; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Collects glog lines of one severity and above while it lives.
class LogCapture : public google::LogSink
{
public:
    explicit LogCapture(google::LogSeverity least = google::GLOG_WARNING)
        : least(least)
    {
        google::AddLogSink(this);
    }
    ~LogCapture() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        if (severity < least)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        captured.emplace_back(message, length);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return captured;
    }

private:
    google::LogSeverity least;
    std::mutex mutex;
    std::vector<std::string> captured;
};

// An executor that records where and how often it ran, reports what it is told to, and waits for its latch.
class LatchExecutor : public Task::Object::Executor
{
public:
    explicit LatchExecutor(bool latched = true, std::atomic<int>* deleted = nullptr)
        : latched(latched)
        , deletedCount(deleted)
    { }
    ~LatchExecutor() override
    {
        if (deletedCount)
            ++*deletedCount;
    }
    void execute() override { execute(nullptr); }
    void execute(Task::Object::Reporter* reporter) override
    {
        thread = QThread::currentThread();
        ++runs;
        if (externalRuns)
            ++*externalRuns;
        entered.release();
        for (double value : reports) {
            if (reporter)
                reporter->report(value);
        }
        reported.release();
        if (latched)
            latch.acquire();
        if (throwWhat == 1)
            throw std::runtime_error("the media went away");
        if (throwWhat == 2)
            throw 7;
        while (reportUntilCancelled && reporter)
            reporter->report(0.5); // throws once cancelled
    }
    void release() { latch.release(); }

    std::vector<double> reports; // reported in order, before the latch
    bool reportUntilCancelled = false;
    int throwWhat = 0; // 1 std::runtime_error, 2 an int
    std::atomic<QThread*> thread { nullptr };
    std::atomic<int> runs { 0 };
    std::atomic<int>* externalRuns = nullptr; // also counted here, for executors that the runner deletes
    QSemaphore entered; // one per run start
    QSemaphore reported; // one per run, after the reports

private:
    bool latched;
    QSemaphore latch;
    std::atomic<int>* deletedCount;
};

// Adds tasks as a non-owner and follows what the owner announces about them.
class Requester : public Task::View
{
public:
    Requester()
        : Message::Details::Agent("TaskTest::Requester", false)
    { }
    const Task::Object* add(Task::Object::Executor* executor, int type, bool started = true)
    {
        auto* task = new Task::Object();
        task->type = type;
        task->executor = executor;
        task->isStarted = started;
        doAdd(task, false);
        return task;
    }
    void start(const Task::Object* task)
    {
        auto chain = taskChange(task);
        chain.value->isStarted = true;
    }
    void cancel(const Task::Object* task)
    {
        auto chain = taskChange(task);
        chain.value->isCancelled = true;
    }
    void remove(const Task::Object* task) { doRemove(task); }
    bool knows(const Task::Object* task) const { return isObserved(task); }

    std::map<const Task::Object*, int> finished;
    std::map<const Task::Object*, std::vector<double>> progress;
    int removedCount = 0;

protected:
    void isFinished(const Task::Object* task) override { ++finished[task]; }
    void progressChanged(const Task::Object* task) override { progress[task].push_back(task->progress); }
    void taskRemoved(const Task::Object*) override { ++removedCount; }
};

} // namespace TaskTest
