#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>

namespace Korrin {
namespace Util {

// Switches one property of its target by time: `value` for start <= t < end, the default otherwise. Titles use it
// with "visible", false and true, so an item shows only over its range. A range ending before it starts is empty.
// A Qt child of the target; lives on the target's thread.
class PropertyTimeSwitcher : public QObject
{
    Q_OBJECT
public:
    PropertyTimeSwitcher(const QByteArray& property, const QVariant& defaultValue, QObject* target);

    // Takes effect with the next time given.
    void setRange(int start, int end, const QVariant& value);

public slots:
    void setCurrentTime(int time);

private:
    QObject* m_target;
    QByteArray m_property;
    QVariant m_default;
    QVariant m_value;
    int m_start = 0;
    int m_end = 0;
};

} // namespace Util
} // namespace Korrin
