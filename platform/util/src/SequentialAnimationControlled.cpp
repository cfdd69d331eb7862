/*
 * Narrows a sequential animation group to property animations and pauses that it passes on to the
 * Qt base class.
 */
#include "Korrin/Util/SequentialAnimationControlled.h"

#include "Korrin/Util/PropertyAnimationControlled.h"

#include <QPauseAnimation>

#include <algorithm>

namespace Korrin {
namespace Util {

SequentialAnimationControlled::SequentialAnimationControlled(QObject* parent)
    : QSequentialAnimationGroup(parent)
{ }

void SequentialAnimationControlled::addAnimation(PropertyAnimationControlled* animation)
{
    QSequentialAnimationGroup::addAnimation(animation);
}

QPauseAnimation* SequentialAnimationControlled::addPause(int msecs)
{
    // A negative length becomes zero, so -50 adds a pause that ends at once.
    return QSequentialAnimationGroup::addPause(std::max(msecs, 0));
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_SequentialAnimationControlled.cpp"
