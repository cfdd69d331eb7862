/*
 * Each valueChanged of the time line and each new range runs follow, which emits the clamped
 * offset only when it differs from the last one.
 */
#include "Korrin/Util/RelativeTimeMediator.h"

#include <QTimeLine>

#include <algorithm>

namespace Korrin {
namespace Util {

RelativeTimeMediator::RelativeTimeMediator(const QTimeLine* timeline, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
{
    if (m_timeline)
        connect(m_timeline, &QTimeLine::valueChanged, this, &RelativeTimeMediator::follow);
}

void RelativeTimeMediator::setRelativeRange(int start, int end)
{
    m_start = start;
    // 64-bit: a range over the whole int axis must not overflow.
    m_length = int(std::max<qint64>(0, std::min<qint64>(INT_MAX, qint64(end) - start)));
    // A clamped time is at least 0 and so differs from INT_MIN: follow emits even if the new range
    // gives the same time.
    m_lastEmitted = INT_MIN;
    follow();
}

void RelativeTimeMediator::follow()
{
    if (!m_timeline)
        return;
    const qint64 relative = qint64(m_timeline->currentTime()) - m_start;
    // For range 1000 to 3000, line times 400, 1500 and 5000 give 0, 500 and 2000.
    const int time = int(std::min<qint64>(std::max<qint64>(relative, 0), m_length));
    if (time == m_lastEmitted)
        return;
    m_lastEmitted = time;
    emit timeChanged(time);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_RelativeTimeMediator.cpp"
