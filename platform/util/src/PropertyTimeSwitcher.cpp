/*
 * Writes one of two values to the target's property for each time given, chosen by a stored range.
 */
#include "Korrin/Util/PropertyTimeSwitcher.h"

namespace Korrin {
namespace Util {

PropertyTimeSwitcher::PropertyTimeSwitcher(const QByteArray& property, const QVariant& defaultValue, QObject* target)
    : QObject(target)
    , m_target(target)
    , m_property(property)
    , m_default(defaultValue)
{ }

void PropertyTimeSwitcher::setRange(int start, int end, const QVariant& value)
{
    m_start = start;
    m_end = end;
    m_value = value;
}

void PropertyTimeSwitcher::setCurrentTime(int time)
{
    // With range 100 to 200, time 100 gives the value and 200 the default. The initial range 0 to
    // 0 contains no time.
    const bool inside = m_start <= time && time < m_end;
    m_target->setProperty(m_property.constData(), inside ? m_value : m_default);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_PropertyTimeSwitcher.cpp"
