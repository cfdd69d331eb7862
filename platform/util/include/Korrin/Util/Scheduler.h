#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>

namespace Korrin {
namespace Util {

namespace Details {

// The untyped half of Scheduler<T>: it turns any number of request events delivered before its timer fires into one
// call. Kept out of the template so that every owner shares one compiled copy.
class SchedulerBase : public QObject
{
public:
    // The event type a request is posted with; Qt routes it to customEvent().
    static constexpr QEvent::Type RequestEventType = QEvent::Type(1000);

    ~SchedulerBase() override;

    // Posts one request; safe from any thread. The call follows on the scheduler's thread. A request made while
    // another waits to be delivered joins it: thousands of requests in one pass of the event loop queue one event,
    // where each queued event made every later move of an object between threads walk them all.
    void post();

protected:
    SchedulerBase(std::function<void()> call, int intervalMs, Qt::TimerType type);

    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    std::function<void()> m_call;
    int m_interval;
    Qt::TimerType m_type;
    int m_timerId = 0; // non-zero exactly while a call is pending
    std::atomic<bool> m_posted { false }; // a request event is queued and not yet delivered
};

} // namespace Details

// Coalesces requests into one deferred call of a member of T on the thread that created the scheduler. A batch starts
// at the first delivered request and the call comes one interval later; later requests do not restart the timer.
// Destroying the scheduler drops a pending call and any request not yet delivered. Created without a parent; the owner
// holds it as a member so that it dies first.
template <class T> class Scheduler final : public Details::SchedulerBase
{
public:
    typedef void (T::*Method)();

    // The member's result, if any, is ignored.
    template <class R>
    Scheduler(T* object, R (T::*method)(), int intervalMs, Qt::TimerType type = Qt::CoarseTimer)
        : SchedulerBase([object, method]() { (object->*method)(); }, intervalMs, type)
    { }
};

} // namespace Util
} // namespace Korrin
