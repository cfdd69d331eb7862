#include "Korrin/Util/AudioDeviceThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <mutex>

namespace Korrin {
namespace Util {
namespace AudioDeviceThread {

namespace {

struct State
{
    std::mutex mutex; // the fields below
    std::mutex calls; // held through a blocking call, so the thread cannot end under it
    QThread* thread = nullptr;
    QObject* context = nullptr;
    bool ended = false;
};

State& state()
{
    static State* s = new State(); // lives to the end of the process: device objects may go late
    return *s;
}

void end()
{
    State& s = state();
    const std::lock_guard<std::mutex> calls(s.calls);
    QThread* thread = nullptr;
    QObject* context = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.ended = true;
        thread = s.thread;
        context = s.context;
        s.thread = nullptr;
        s.context = nullptr;
    }
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete context;
    delete thread;
}

// The running thread's context, started on first use; null without an application object or after the end.
QObject* running()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.ended || !QCoreApplication::instance())
        return s.context;
    if (!s.thread) {
        s.thread = new QThread();
        s.thread->setObjectName(QStringLiteral("AudioDevices"));
        s.context = new QObject();
        s.context->moveToThread(s.thread);
        s.thread->start();
        qAddPostRoutine(end);
    }
    return s.context;
}

} // namespace

QObject* Context()
{
    return running();
}

bool IsCurrent()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.thread && QThread::currentThread() == s.thread;
}

void RunBlocking(const std::function<void()>& call)
{
    if (IsCurrent()) {
        call();
        return;
    }
    State& s = state();
    std::unique_lock<std::mutex> calls(s.calls);
    QObject* context = running();
    if (!context) {
        calls.unlock();
        call();
        return;
    }
    QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}

} // namespace AudioDeviceThread
} // namespace Util
} // namespace Korrin
