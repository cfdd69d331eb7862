// Task::Controller: runs the program's background jobs on two pools of worker threads.
//
// Owns: every task from its add request on (and a task's executor from then on), the engines that run tasks, and, as
// QObject children, the worker threads. Requesters (the media controller, the playback controller) add a task with an
// executor and `isStarted` set; they cancel it with a change request and drop it with a remove request.
// Answers: add, change and remove requests about tasks. Announces every change of a task: progress while it runs and
// `isFinished` (with `isStarted` and `isCancelled` cleared) when its executor has returned.
// Signals: isBusy() when the first engine starts and isIdle() when the last one has ended; the two alternate.
// Threads: decoding tasks (type 0) run in a pool of the ideal thread count, every other type in a shared pool of 16.
// Below its limit a pool gives each new task a thread of its own (a parked one when there is one); a full pool queues
// the task on its least-loaded thread. Threads that run out of work are parked for reuse, up to the ideal count; the
// others wait as spares for the next burst of tasks (taken after the parked ones, instead of starting new threads)
// until they have had no work for the spare lifetime. A thread that is to end is told to quit and goes on by itself;
// once it has finished, the controller joins it (QThread::wait, at once then) and deletes it. No thread is ever
// deleted unjoined, and the GUI thread never waits for one that is still leaving its event loop, except when the
// controller itself goes.
// The ends of engines are taken in turns of a few milliseconds, each its own pass of the event loop, so that the window
// answers between them: thousands of tasks that end together (a large project's streams being decoded) each hand
// their results on, and handing them all on in one pass froze the window for seconds.
// Everything here runs on the GUI thread except the engines' runs (see Engine.h).
#pragma once

#include "Task/View.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <deque>
#include <map>
#include <set>

namespace Task {

class Controller : public QObject, public Task::View
{
    Q_OBJECT

public:
    class Engine;

    // `idealThreadCount` -1 (what Qt answers when it cannot tell) counts as 2.
    explicit Controller(int idealThreadCount = QThread::idealThreadCount());
    // Engines still running are cancelled, and every thread (one still ending too) is waited for; tasks still owned
    // are deleted with their executors.
    ~Controller() override;

    // The limit of the decoding pool and of the parked threads.
    int idealThreadCount() const { return idealCount; }
    int sharedPoolLimit() const { return sharedLimit; }
    // Started worker threads: those holding work, and those parked for reuse.
    int busyThreadCount() const { return int(decodingThreads.size() + sharedThreads.size()); }
    int parkedThreadCount() const { return int(parkedThreads.size()); }
    int spareThreadCount() const { return int(spareThreads.size()); }
    // Every thread not yet disposed of: those holding work, parked, spare, or ending.
    int threadCount() const
    {
        return busyThreadCount() + parkedThreadCount() + spareThreadCount() + int(endingThreads.size());
    }
    // How long spare threads wait for work, in ms, counted from the last thread that became one; 0 ends every thread
    // beyond the parked ones as soon as it runs out of work.
    void setSpareLifetime(int ms);

signals:
    void isBusy();
    void isIdle();

protected:
    void addRequested(Task::Object* task) override;
    void changeRequested(Task::Object* task, Task::Object* value) override;
    void removeRequested(Task::Object* task) override;
    void customEvent(QEvent* event) override;

private:
    friend class Engine;

    bool isAttached(const Task::Object* task) const { return taskEngine.count(task) != 0; }
    void startTask(const Task::Object* task);
    void cancelTask(const Task::Object* task);
    QThread* obtainThreadFor(const Task::Object* task);
    QThread* allocateThread(int type);
    void endSpareThreads();
    void endThread(QThread* thread);
    void disposeOf(QThread* thread);
    void engineReported(Engine* engine);
    void engineFinished(Engine* engine);
    // Ends the engines whose end has come, in order, for one turn; another turn is posted for the rest.
    void endFinishedEngines();
    void updateBusyStatus();

    std::map<Engine*, const Task::Object*> engineTask; // null once the task was removed while its engine ran
    std::map<const Task::Object*, Engine*> taskEngine; // attached tasks only
    std::map<Engine*, QThread*> engineThread; // every engine not yet ended
    // The engines of each thread that has any: an engine that ends leaves its thread's set at the cost of a lookup,
    // where a scan of all the thread's engines made thousands of queued tasks quadratic.
    std::map<QThread*, std::set<Engine*>> threadEngines;
    // Tasks cancelled while running, with the detached engine that still runs their executor.
    std::map<const Task::Object*, Engine*> detachedRuns;
    std::deque<Engine*> finishedEngines; // ended runs not yet taken, in the order their ends came
    bool endTurnPosted = false;
    int idealCount;
    int sharedLimit = 16;
    bool busy = false;
    std::set<QThread*> decodingThreads;
    std::set<QThread*> sharedThreads;
    std::set<QThread*> parkedThreads;
    std::set<QThread*> spareThreads; // without work beyond the parked ones, until the spare timer ends them
    std::set<QThread*> endingThreads; // told to quit, not yet joined
    QTimer spareTimer;
};

} // namespace Task
