/*
 * Maps slider positions to times and back, and shows the time under the pointer. Position is the
 * leading state: setting a time only moves the thumb, and the resulting value change is converted
 * back into the stored time and announced. That time is therefore rounded to what a position can
 * express.
 */
#include "widget/MTimelineSlider.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTime>
#include <QToolTip>
#include <QtMath>

#include <limits>

namespace {
// Half-up rounding, as the position and time mappings need it.
qint64 roundHalfUp(double value)
{
    return qint64(qFloor(value + 0.5));
}

// How much a time loses when written with format and read back; a format that cannot be read back loses most.
double formatLoss(const QTime& time, const QString& format)
{
    // 00:01:05 written as "hh:mm" reads back as 00:01:00, a loss of 5000 ms.
    const QTime readBack = QTime::fromString(time.toString(format), format);
    if (!readBack.isValid())
        return std::numeric_limits<double>::max();
    return std::abs(double(time.msecsTo(readBack)));
}
} // namespace

MTimelineSlider::MTimelineSlider(QWidget* parent)
    : MSlider(parent)
{
    connect(this, &MTimelineSlider::valueChanged, this, &MTimelineSlider::onValueChanged);
    setMinimum(0);
    setMaximum(1000);
    // Without tracking, the tooltip would follow the pointer only while a button is held.
    setMouseTracking(true);
}

void MTimelineSlider::setStartTime(qint64 start)
{
    setTimeRange(start, m_endTime);
}

void MTimelineSlider::setEndTime(qint64 end)
{
    setTimeRange(m_startTime, end);
}

void MTimelineSlider::setTimeRange(qint64 start, qint64 end)
{
    // Moving both ends in one call recomputes the position once, not against a half-changed range.
    if (start == m_startTime && end == m_endTime)
        return;
    m_startTime = start;
    m_endTime = end;
    setValue(time2position(m_time)); // the thumb stays at the time it showed
}

void MTimelineSlider::setTime(qint64 time)
{
    setValue(time2position(time));
}

void MTimelineSlider::reset()
{
    {
        const QSignalBlocker blocker(this);
        setValue(0);
    }
    defaultSliderSetValue(0); // the blocked value change did not reach the thumb
    // The blocker also silences the connection to onValueChanged, so the time has to be cleared by
    // hand.
    m_time = 0;
}

int MTimelineSlider::time2position(qint64 time) const
{
    // An empty range would divide by zero below.
    if (m_endTime == m_startTime)
        return minimum();
    // The end may lie before the start, while qBound needs its limits in ascending order.
    time = qBound(qMin(m_startTime, m_endTime), time, qMax(m_startTime, m_endTime));
    const double fraction = double(time - m_startTime) / double(m_endTime - m_startTime);
    // With times 0 to 60000, 1234 gives 20.57 and so position 21, which position2time turns into
    // 1260.
    return int(roundHalfUp(minimum() + (double(maximum()) - minimum()) * fraction));
}

qint64 MTimelineSlider::position2time(int position) const
{
    if (maximum() == minimum())
        return m_startTime;
    position = qBound(minimum(), position, maximum());
    const double fraction = (double(position) - minimum()) / (double(maximum()) - minimum());
    return m_startTime + roundHalfUp(double(m_endTime - m_startTime) * fraction);
}

void MTimelineSlider::setStyleTag(const QString& tag)
{
    m_styleTag = tag;
}

void MTimelineSlider::setDisplayFormatList(const QStringList& formats)
{
    m_displayFormatList = formats;
}

void MTimelineSlider::onValueChanged(int value)
{
    const qint64 time = position2time(value);
    // In a short range neighbouring positions share a time: over 100 ms, positions 11 to 14 all
    // mean 1 ms, announced once.
    if (time == m_time)
        return;
    m_time = time;
    emit timeChanged(m_time);
}

QString MTimelineSlider::hoverText(int x) const
{
    const int along = x - grooveOffset();
    const int length = width() - 2 * grooveOffset();
    // A groove of no length ends up in one of the first two branches, so the division never sees
    // zero.
    double fraction = 0.0;
    if (along < 0)
        fraction = 0.0;
    else if (along >= length)
        fraction = 1.0;
    else
        fraction = double(along) / length;
    const qint64 milliseconds = m_startTime + qint64(fraction * double(m_endTime - m_startTime));
    // A time of day from midnight: past 24 hours it wraps.
    const QTime time = QTime(0, 0, 0, 0).addSecs(int((milliseconds / 1000) % 86400));

    QString format = QStringLiteral("hh:mm:ss");
    // Infinity lets even a format that cannot be read back beat the default, so "hh:mm:ss" is used
    // only when the list is empty. With "mm:ss" before "hh:mm:ss", 00:01:05 loses nothing in
    // either and keeps the first; 01:01:05 loses an hour in "mm:ss" and takes the second.
    double bestLoss = std::numeric_limits<double>::infinity();
    for (const QString& candidate : m_displayFormatList) {
        const double loss = formatLoss(time, candidate);
        if (loss < bestLoss) { // a later format must be strictly better
            bestLoss = loss;
            format = candidate;
        }
    }
    return time.toString(format);
}

void MTimelineSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->localPos().toPoint();
    QToolTip::showText(event->globalPos(), hoverText(point.x()), this, rect());
    // The base class still has to see the move, as the tooltip is only an addition to its own
    // handling.
    MSlider::mouseMoveEvent(event);
}
