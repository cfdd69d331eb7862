#include "logic/Task/Controller.h"

#include "logic/Task/Engine.h"

#include <QCoreApplication>

#include <glog/logging.h>

#include <chrono>
#include <utility>

namespace Task {

namespace {

constexpr QEvent::Type StartEventType = QEvent::Type(QEvent::User); // the start wake-up of an engine
constexpr QEvent::Type EndTurnEventType = QEvent::Type(QEvent::User + 2); // a turn of taking ended engines

// How long one turn takes ended engines (it takes one at least): the window answers between two turns.
constexpr std::chrono::milliseconds EndTurn(20);

// Starting and ending a thread costs far more than an empty task (a new stack, its thread-local storage and event
// dispatcher, the memory map changed on every processor), so threads beyond the parked ones wait this long for the
// next burst of tasks.
constexpr int SpareLifetimeMs = 30000;

bool isProgress(double value)
{
    return value >= 0.0 && value <= 1.0;
}

} // namespace

Controller::Controller(int idealThreadCount)
    : Message::Details::Agent("Task::Controller", true)
    , idealCount(idealThreadCount == -1 ? 2 : idealThreadCount)
{
    Message::View<Task::Object>::ownAllNewObjects(true);
    spareTimer.setSingleShot(true);
    spareTimer.setInterval(SpareLifetimeMs);
    connect(&spareTimer, &QTimer::timeout, this, &Controller::endSpareThreads);
}

void Controller::setSpareLifetime(int ms)
{
    spareTimer.setInterval(ms);
    if (ms == 0)
        endSpareThreads();
}

Controller::~Controller()
{
    // The application waits for isIdle() first, so normally nothing runs here. Whatever still runs is told to stop,
    // and every thread is waited for before it goes with this object.
    for (const auto& entry : engineThread)
        entry.first->cancel();
    spareTimer.stop();
    std::set<QThread*> threads = parkedThreads;
    threads.insert(spareThreads.begin(), spareThreads.end());
    threads.insert(endingThreads.begin(), endingThreads.end());
    for (const auto& entry : engineThread)
        threads.insert(entry.second);
    for (QThread* thread : threads)
        thread->quit();
    for (QThread* thread : threads)
        thread->wait();
    // The threads go with this object, as its children.
    for (const auto& entry : engineThread) {
        if (entry.first->deleteExecutorAtEnd)
            delete entry.first->executor();
        delete entry.first;
    }
    const std::map<const Task::Object*, Task::Object*> owned = knownObjects();
    for (const auto& entry : owned) {
        if (!entry.second)
            continue;
        forget(entry.first);
        delete entry.second->executor;
        delete entry.second;
    }
}

void Controller::addRequested(Task::Object* task)
{
    Message::View<Task::Object>::addRequested(task);
    if (task->isStarted)
        startTask(task);
}

void Controller::changeRequested(Task::Object* task, Task::Object* value)
{
    if (value->isCancelled && isAttached(task)) {
        value->isStarted = value->isCancelled = value->isFinished = false;
        cancelTask(task);
    }
    if (value->isStarted && !isAttached(task)) {
        if (detachedRuns.count(task) != 0) {
            // A second run would share the executor with the cancelled one that has not ended yet.
            LOG(WARNING) << agentName() << ": a start of a task whose cancelled run has not ended is ignored";
            value->isStarted = false;
        } else {
            value->isCancelled = value->isFinished = false;
            startTask(task); // the engine takes the executor the task holds before this change
        }
    }
    Message::View<Task::Object>::changeRequested(task, value);
}

void Controller::removeRequested(Task::Object* task)
{
    const auto attached = taskEngine.find(task);
    const auto detached = detachedRuns.find(task);
    Engine* running = attached != taskEngine.end() ? attached->second
        : detached != detachedRuns.end()           ? detached->second
                                                   : nullptr;
    Message::View<Task::Object>::removeRequested(task);
    if (running) {
        if (attached != taskEngine.end()) {
            engineTask[running] = nullptr;
            taskEngine.erase(attached);
        }
        if (detached != detachedRuns.end())
            detachedRuns.erase(detached);
        running->cancel();
        running->deleteExecutorAtEnd = true; // its run still uses the executor
    } else {
        delete task->executor;
    }
    delete task;
}

void Controller::startTask(const Task::Object* task)
{
    QThread* thread = obtainThreadFor(task);
    auto* engine = new Engine(*this, task->executor);
    engineTask[engine] = task;
    taskEngine[task] = engine;
    engineThread[engine] = thread;
    threadEngines[thread].insert(engine);
    engine->moveToThread(thread);
    QCoreApplication::postEvent(engine, new QEvent(StartEventType));
    updateBusyStatus();
}

void Controller::cancelTask(const Task::Object* task)
{
    Engine* engine = taskEngine.at(task);
    engine->cancel();
    engineTask.erase(engine);
    taskEngine.erase(task);
    detachedRuns[task] = engine;
}

QThread* Controller::obtainThreadFor(const Task::Object* task)
{
    const bool decoding = task->type == Task::Object::Decoding;
    std::set<QThread*>& pool = decoding ? decodingThreads : sharedThreads;
    const int limit = decoding ? idealCount : sharedLimit;
    if (int(pool.size()) < limit) {
        QThread* thread = allocateThread(task->type);
        pool.insert(thread);
        return thread;
    }
    QThread* least = nullptr;
    std::size_t fewest = 0;
    for (QThread* thread : pool) {
        const auto engines = threadEngines.find(thread);
        const std::size_t count = engines != threadEngines.end() ? engines->second.size() : 0;
        if (!least || count < fewest) {
            least = thread;
            fewest = count;
        }
    }
    return least;
}

QThread* Controller::allocateThread(int type)
{
    if (!parkedThreads.empty()) {
        QThread* thread = *parkedThreads.begin();
        parkedThreads.erase(parkedThreads.begin());
        return thread; // it keeps the priority it was started with
    }
    if (!spareThreads.empty()) {
        QThread* thread = *spareThreads.begin();
        spareThreads.erase(spareThreads.begin());
        if (spareThreads.empty())
            spareTimer.stop();
        return thread; // so does a spare one
    }
    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("task-pool")); // the name it runs under: tasks of any kind take turns on it
    // Emitted on the thread as it leaves its event loop: the call comes queued to this object.
    connect(thread, &QThread::finished, this, [this, thread] { disposeOf(thread); });
    thread->start(type == Task::Object::Decoding ? QThread::LowPriority : QThread::LowestPriority);
    return thread;
}

void Controller::endSpareThreads()
{
    spareTimer.stop();
    for (QThread* thread : spareThreads)
        endThread(thread);
    spareThreads.clear();
}

void Controller::endThread(QThread* thread)
{
    // It leaves its event loop by itself; disposeOf joins it once it has.
    thread->quit();
    endingThreads.insert(thread);
}

void Controller::disposeOf(QThread* thread)
{
    // The thread has emitted its last signal: the wait only lets it finish its last steps, and after it nothing of
    // the thread touches its object any more.
    endingThreads.erase(thread);
    thread->wait();
    delete thread;
}

void Controller::customEvent(QEvent* event)
{
    if (event->type() == Engine::FinishedEventType) {
        finishedEngines.push_back(static_cast<Engine::FinishedEvent*>(event)->engine);
        if (!std::exchange(endTurnPosted, true))
            QCoreApplication::postEvent(this, new QEvent(EndTurnEventType));
    } else if (event->type() == EndTurnEventType) {
        endTurnPosted = false;
        endFinishedEngines();
    }
}

void Controller::endFinishedEngines()
{
    const auto end = std::chrono::steady_clock::now() + EndTurn;
    while (!finishedEngines.empty()) {
        Engine* engine = finishedEngines.front();
        finishedEngines.pop_front();
        if (isProgress(engine->progress()))
            engineReported(engine);
        engineFinished(engine);
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    // Posted while this pass delivers its events, the next turn comes in the next pass, after the window's events.
    if (!finishedEngines.empty() && !std::exchange(endTurnPosted, true))
        QCoreApplication::postEvent(this, new QEvent(EndTurnEventType));
}

void Controller::engineReported(Engine* engine)
{
    const auto found = engineTask.find(engine);
    if (found == engineTask.end() || !found->second)
        return;
    const Task::Object* task = found->second;
    const double value = engine->progress();
    if (!isProgress(value) || value == task->progress)
        return;
    Task::Object copy(*task);
    copy.progress = value;
    doChange(task, &copy);
}

void Controller::engineFinished(Engine* engine)
{
    QThread* thread = engineThread.at(engine);
    engineThread.erase(engine);
    const auto engines = threadEngines.find(thread);
    if (engines != threadEngines.end()) {
        engines->second.erase(engine);
        if (engines->second.empty())
            threadEngines.erase(engines);
    }
    if (threadEngines.count(thread) == 0) {
        decodingThreads.erase(thread);
        sharedThreads.erase(thread);
        if (int(parkedThreads.size()) < idealCount) {
            parkedThreads.insert(thread);
        } else if (spareTimer.interval() > 0) {
            spareThreads.insert(thread);
            spareTimer.start();
        } else {
            endThread(thread);
        }
    }
    const auto found = engineTask.find(engine);
    if (found != engineTask.end() && found->second) {
        const Task::Object* task = found->second;
        Task::Object copy(*task);
        copy.isFinished = true;
        copy.isStarted = copy.isCancelled = false;
        taskEngine.erase(task);
        engineTask.erase(found);
        doChange(task, &copy);
    } else {
        if (found != engineTask.end())
            engineTask.erase(found);
        for (auto it = detachedRuns.begin(); it != detachedRuns.end(); ++it) {
            if (it->second == engine) {
                detachedRuns.erase(it);
                break;
            }
        }
    }
    if (engine->deleteExecutorAtEnd)
        delete engine->executor();
    delete engine;
    updateBusyStatus();
}

void Controller::updateBusyStatus()
{
    if (!busy && !engineThread.empty()) {
        busy = true;
        emit isBusy();
        if (busy && engineThread.empty()) {
            busy = false;
            emit isIdle();
        }
        return;
    }
    if (busy && engineThread.empty()) {
        busy = false;
        emit isIdle();
    }
}

} // namespace Task

#include "logic/Task/moc_Controller.cpp"
