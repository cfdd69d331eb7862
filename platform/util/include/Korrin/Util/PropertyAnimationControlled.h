#pragma once

#include <QByteArray>
#include <QPointer>
#include <QVariantAnimation>

namespace Korrin {
namespace Util {

// An animation of one property of its target that writes the interpolated value whenever its current time is set,
// also while it is Stopped: title animations are driven by the time line, not by running. Linear unless an easing
// curve is set. The target must outlive the writes; a deleted target is skipped.
class PropertyAnimationControlled : public QVariantAnimation
{
    Q_OBJECT
public:
    PropertyAnimationControlled(QObject* target, const QByteArray& property, QObject* parent);

    QObject* target() const { return m_target; }
    QByteArray propertyName() const { return m_property; }

protected:
    void updateCurrentValue(const QVariant& value) override;

private:
    QPointer<QObject> m_target;
    QByteArray m_property;
};

} // namespace Util
} // namespace Korrin
