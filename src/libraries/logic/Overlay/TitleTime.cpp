/*
 * Computes the whole-millisecond times of titles and ties items to the time line. Times are worked
 * out in 64 bits or in double and then limited to int, and speeds pass through validSpeed, so
 * unchecked timings are accepted. The two wiring functions apply the line's current time
 * immediately, because its signal comes only when it moves.
 */
#include "logic/Overlay/TitleTime.h"

#include "Korrin/Util/PropertyTimeSwitcher.h"
#include "Korrin/Util/RelativeTimeMediator.h"
#include "Korrin/Util/TimelineAnimationWrapper.h"

#include <QTimeLine>

#include <algorithm>
#include <climits>
#include <cmath>

namespace TitleTime {

bool isValidSpeed(double speed)
{
    return std::isfinite(speed) && speed > 0.0;
}

double validSpeed(double speed)
{
    return isValidSpeed(speed) ? speed : 1.0;
}

int truncate(double ms)
{
    // NaN is handled first, since it would pass through the limits below and has no defined
    // conversion to int.
    if (std::isnan(ms))
        return 0;
    // Limited before the cast, because converting a double outside the int range is undefined.
    // -1.7 becomes -1.
    return int(std::trunc(std::min(std::max(ms, double(INT_MIN)), double(INT_MAX))));
}

int rangeLength(const TitleOverlayProvider::SceneTiming& timing)
{
    return int(std::min<qint64>(std::max<qint64>(qint64(timing.end) - timing.start, 0), INT_MAX));
}

int scaledLength(const TitleOverlayProvider::SceneTiming& timing)
{
    return truncate(rangeLength(timing) / validSpeed(timing.speed));
}

int offset(int from, double offset, const TitleOverlayProvider::SceneTiming& timing)
{
    // Only the offset is scaled: from 1000 with -1500 at speed 2 gives 1000 - 750 = 250.
    return truncate(from + offset / validSpeed(timing.speed));
}

void showOnlyDuring(QObject* item, int start, int end, const QTimeLine* timeline)
{
    auto* switcher = new Korrin::Util::PropertyTimeSwitcher("visible", false, item);
    switcher->setRange(start, end, true);
    if (!timeline)
        return;
    // The line's current time, not its frame: a linear curve rounds some frames one below the time.
    QObject::connect(timeline, &QTimeLine::valueChanged, switcher,
        [switcher, timeline] { switcher->setCurrentTime(timeline->currentTime()); });
    // Without this call a line that stands still would leave the item's visibility unset for the
    // current time.
    switcher->setCurrentTime(timeline->currentTime());
}

Korrin::Util::TimelineAnimationWrapper* driveByTimeLine(
    QAbstractAnimation* animation, QObject* item, int start, int end, const QTimeLine* timeline)
{
    if (!animation || !item)
        return nullptr;
    auto* mediator = new Korrin::Util::RelativeTimeMediator(timeline, item);
    auto* wrapper = new Korrin::Util::TimelineAnimationWrapper(animation, item);
    // Connected before the range is set, or the wrapper would miss the first report.
    QObject::connect(mediator, &Korrin::Util::RelativeTimeMediator::timeChanged, wrapper,
        &Korrin::Util::TimelineAnimationWrapper::setCurrentTime);
    mediator->setRelativeRange(start, end); // reports the line's current time at once
    return wrapper;
}

} // namespace TitleTime
