#pragma once

#include <QObject>

#include <climits>

class QTimeLine;

namespace Korrin {
namespace Util {

// Turns a title time line's time into the time of one item's range: whenever the time line moves it emits its current
// time minus `start`, clamped to [0, end - start], so a listener sees 0 while the line stands at or before `start`
// and the range's length at or after `end`. The time is the line's currentTime() in milliseconds, never its frame
// number (a linear curve rounds some frames one below the time). Lives on the time line's thread.
class RelativeTimeMediator : public QObject
{
    Q_OBJECT
public:
    RelativeTimeMediator(const QTimeLine* timeline, QObject* parent);

    // Sets the range and at once emits the relative time of the line's current position. A range that ends before it
    // starts is held at 0.
    void setRelativeRange(int start, int end);

signals:
    void timeChanged(int time);

private:
    void follow();

    const QTimeLine* m_timeline;
    int m_start = 0;
    int m_length = 0;
    int m_lastEmitted = INT_MIN; // repeated times outside the range are not emitted again
};

} // namespace Util
} // namespace Korrin
