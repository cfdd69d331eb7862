#include "logic/Task/Engine.h"

#include <QCoreApplication>

#include <boost/core/demangle.hpp>
#include <glog/logging.h>

#include <exception>
#include <typeinfo>

namespace Task {

Controller::Engine::Engine(Controller& controller, Task::Object::Executor* executor)
    : controller(controller)
    , runExecutor(executor)
    , scheduler(this, &Engine::scheduled, 0)
{ }

void Controller::Engine::report(double value)
{
    bool changed = false;
    bool stop = false;
    {
        QMutexLocker lock(&mutex);
        if (value >= 0.0 && value <= 1.0 && value != progressValue) {
            progressValue = value;
            changed = true;
        }
        stop = cancelled;
    }
    if (changed)
        scheduler.post();
    if (stop)
        throw Task::Object::Cancelled();
}

void Controller::Engine::cancel()
{
    QMutexLocker lock(&mutex);
    cancelled = true;
}

double Controller::Engine::progress()
{
    QMutexLocker lock(&mutex);
    return progressValue;
}

void Controller::Engine::customEvent(QEvent*)
{
    bool skip = false;
    {
        QMutexLocker lock(&mutex);
        skip = cancelled;
    }
    if (!skip && runExecutor)
        run();
    // The engine ends on the GUI thread, where it was made: hand it back before the end becomes visible. Once the end
    // is posted the controller may delete the engine at any moment: nothing of it is touched after.
    moveToThread(controller.thread());
    QCoreApplication::postEvent(&controller, new FinishedEvent(this));
}

void Controller::Engine::run()
{
    // An exception that escapes an executor ends its run without a result; the executor's owner reads that outcome
    // from the executor's own results.
    try {
        runExecutor->execute(this);
    } catch (const Task::Object::Cancelled&) {
    } catch (const std::exception& error) {
        LOG(ERROR) << "Task::Controller: " << boost::core::demangle(typeid(*runExecutor).name())
                   << " ended on an error: " << error.what();
    } catch (...) {
        LOG(ERROR) << "Task::Controller: " << boost::core::demangle(typeid(*runExecutor).name())
                   << " ended on an unknown error";
    }
}

void Controller::Engine::scheduled()
{
    const double value = progress();
    if (value >= 0.0 && value <= 1.0)
        controller.engineReported(this);
}

} // namespace Task
