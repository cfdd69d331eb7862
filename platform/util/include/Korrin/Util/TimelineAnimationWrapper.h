#pragma once

#include <QObject>

class QAbstractAnimation;

namespace Korrin {
namespace Util {

// Drives an animation by time instead of by its timer: it takes the animation as its Qt child, never starts it, and
// each setCurrentTime puts the animation at that time, clamped to [0, total duration], so the animated properties
// hold their end values after the end and the animation stays Stopped.
class TimelineAnimationWrapper : public QObject
{
    Q_OBJECT
public:
    TimelineAnimationWrapper(QAbstractAnimation* animation, QObject* parent);

    QAbstractAnimation* animation() const { return m_animation; }

public slots:
    void setCurrentTime(int time);

private:
    QAbstractAnimation* m_animation;
};

} // namespace Util
} // namespace Korrin
