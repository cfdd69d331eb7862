/*
 * QVariantAnimation interpolates between its key values and calls updateCurrentValue, which writes
 * the result to the target's property by name.
 */
#include "Korrin/Util/PropertyAnimationControlled.h"

namespace Korrin {
namespace Util {

PropertyAnimationControlled::PropertyAnimationControlled(QObject* target, const QByteArray& property, QObject* parent)
    : QVariantAnimation(parent)
    , m_target(target)
    , m_property(property)
{ }

void PropertyAnimationControlled::updateCurrentValue(const QVariant& value)
{
    // The value is invalid when there is nothing to interpolate, and writing it would remove a
    // dynamic property.
    if (m_target && value.isValid())
        m_target->setProperty(m_property.constData(), value);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_PropertyAnimationControlled.cpp"
