#include "Korrin/Util/TimelineAnimationWrapper.h"

#include <QAbstractAnimation>

#include <algorithm>

namespace Korrin {
namespace Util {

TimelineAnimationWrapper::TimelineAnimationWrapper(QAbstractAnimation* animation, QObject* parent)
    : QObject(parent)
    , m_animation(animation)
{
    if (m_animation)
        m_animation->setParent(this);
}

void TimelineAnimationWrapper::setCurrentTime(int time)
{
    if (!m_animation)
        return;
    // A negative total duration means an endless animation: it has no end to clamp to.
    const int total = m_animation->totalDuration();
    const int clamped = total < 0 ? std::max(time, 0) : std::min(std::max(time, 0), total);
    m_animation->setCurrentTime(clamped);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_TimelineAnimationWrapper.cpp"
