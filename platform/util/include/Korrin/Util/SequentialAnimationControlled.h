#pragma once

#include <QSequentialAnimationGroup>

namespace Korrin {
namespace Util {

class PropertyAnimationControlled;

// A sequential group driven by setting its current time: its parts and pauses play one after another. A negative
// pause (a title slower than its range asks for one) counts as 0 instead of Qt's default 250 ms.
class SequentialAnimationControlled : public QSequentialAnimationGroup
{
    Q_OBJECT
public:
    explicit SequentialAnimationControlled(QObject* parent);

    using QSequentialAnimationGroup::addAnimation;
    void addAnimation(PropertyAnimationControlled* animation);
    QPauseAnimation* addPause(int msecs);
};

} // namespace Util
} // namespace Korrin
