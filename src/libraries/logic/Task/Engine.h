// Task::Controller::Engine: one run of one task's executor on a worker thread.
//
// Created by the controller on the GUI thread and moved to the worker thread with its start wake-up queued. On the
// worker it runs the executor (unless cancelled first), passing itself as the reporter; progress goes back to the GUI
// thread through its scheduler, which folds any number of reports into one call. The end is a distinct wake-up posted
// to the controller as the worker's last touch of the engine, after it has let go of the mutex; the controller ends
// and deletes the engine only on that wake-up, so it never waits for the worker (which may be descheduled right after
// waking the GUI thread) and the worker never touches a deleted engine.
// The mutex guards the cancelled flag and the progress; no other lock is taken while it is held.
#pragma once

#include "logic/Task/Controller.h"

#include "Korrin/Util/Scheduler.h"

#include <QMutex>

namespace Task {

class Controller::Engine : public QObject, public Task::Object::Reporter
{
public:
    Engine(Controller& controller, Task::Object::Executor* executor);

    // Worker thread: throws Task::Object::Cancelled once the run was cancelled. Values outside 0 to 1 (NaN
    // included) are ignored.
    void report(double progress) override;

    // GUI thread.
    void cancel();
    double progress();
    Task::Object::Executor* executor() const { return runExecutor; }
    // Set when the task was removed during the run: the executor goes with the engine.
    bool deleteExecutorAtEnd = false;

    // The event that carries an engine's end to the controller.
    static constexpr QEvent::Type FinishedEventType = QEvent::Type(QEvent::User + 1);
    class FinishedEvent : public QEvent
    {
    public:
        explicit FinishedEvent(Engine* engine)
            : QEvent(FinishedEventType)
            , engine(engine)
        { }
        Engine* const engine;
    };

protected:
    // Worker thread: the start wake-up.
    void customEvent(QEvent* event) override;

private:
    void scheduled();
    void run();

    Controller& controller;
    Task::Object::Executor* runExecutor;
    Korrin::Util::Scheduler<Engine> scheduler;
    QMutex mutex;
    bool cancelled = false;
    double progressValue = 0.0;
};

} // namespace Task
