#include "Korrin/Util/AudioDeviceThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Korrin {
namespace Util {
namespace AudioDeviceThread {

namespace {

// How long the end of the application waits for the thread: one held up by the sound server is left behind.
constexpr unsigned long kEndWaitMs = 2000;

struct State
{
    std::mutex mutex; // the fields below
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
    if (!thread->wait(kEndWaitMs))
        return; // held up in a device call: it and its objects stay for the rest of the process
    delete context;
    delete thread;
}

// The running thread's context, started on first use; null without an application object or after the end. Under
// the state's lock.
QObject* runningLocked(State& s)
{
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
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return runningLocked(s);
}

bool IsCurrent()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.thread && QThread::currentThread() == s.thread;
}

bool RunBounded(std::function<void()> call, std::chrono::milliseconds bound)
{
    if (IsCurrent()) {
        call();
        return true;
    }
    struct Done
    {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    State& s = state();
    std::unique_lock<std::mutex> posting(s.mutex); // the context cannot go while the call is posted to it
    QObject* context = runningLocked(s);
    if (!context) {
        posting.unlock();
        call();
        return true;
    }
    QMetaObject::invokeMethod(
        context,
        [call = std::move(call), done] {
            call();
            {
                const std::lock_guard<std::mutex> lock(done->mutex);
                done->done = true;
            }
            done->ran.notify_all();
        },
        Qt::QueuedConnection);
    posting.unlock();
    std::unique_lock<std::mutex> lock(done->mutex);
    return done->ran.wait_for(lock, bound, [&] { return done->done; });
}

} // namespace AudioDeviceThread
} // namespace Util
} // namespace Korrin
