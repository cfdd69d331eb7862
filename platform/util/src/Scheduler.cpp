#include "Korrin/Util/Scheduler.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace Korrin {
namespace Util {
namespace Details {

SchedulerBase::SchedulerBase(std::function<void()> call, int intervalMs, Qt::TimerType type)
    : QObject(nullptr)
    , m_call(std::move(call))
    , m_interval(intervalMs)
    , m_type(type)
{ }

// QObject's destructor kills the timer and discards the requests still posted to us.
SchedulerBase::~SchedulerBase() = default;

void SchedulerBase::post()
{
    if (!m_posted.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(RequestEventType), Qt::NormalEventPriority);
}

void SchedulerBase::customEvent(QEvent*)
{
    // Cleared before the timer starts: a request from now on queues an event of its own, which finds the timer
    // running, as every request delivered before its call did.
    m_posted = false;
    if (m_timerId == 0)
        m_timerId = startTimer(m_interval, m_type); // 0 when no timer could start: the next request tries again
}

void SchedulerBase::timerEvent(QTimerEvent*)
{
    // Back to idle before the call, so a request made from inside the call starts exactly one new batch.
    killTimer(m_timerId);
    m_timerId = 0;
    m_call();
}

} // namespace Details
} // namespace Util
} // namespace Korrin
