#pragma once

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QTransform>

#include <memory>
#include <vector>

namespace Korrin {
namespace Svg {

// One "animateColor" or "animateTransform" element, read and evaluated by the rules of Qt 5.15's SVG renderer,
// but against an explicit time instead of the renderer's wall clock.
class ClockAnimation
{
public:
    enum class Kind { Color, Transform };
    enum class TransformType { Translate, Scale, Rotate, SkewX, SkewY };

    // Null when Qt's parser would drop the element (unreadable clock value, end not after begin, unknown
    // transform type, no values). `elementIndex` is the element's place in collectAnimationElements' list.
    static std::unique_ptr<ClockAnimation> parse(const QDomElement& element, int elementIndex);

    Kind kind() const { return m_kind; }
    int elementIndex() const { return m_elementIndex; }
    int begin() const { return m_begin; }
    int end() const { return m_end; }
    bool targetsFill() const { return m_fill; }
    bool isReplacing() const { return m_replace; }

    // Whether the renderer applies the transform at t (a colour applies from its begin on).
    bool isTransformActive(qint64 t) const;
    QColor colorAt(qint64 t) const;
    QTransform transformAt(qint64 t) const;

private:
    ClockAnimation() = default;
    // Position within one run, with the frame held at the repeat count once it is exceeded.
    double progressAt(qint64 t) const;

    Kind m_kind = Kind::Color;
    int m_elementIndex = 0;
    int m_begin = 0;
    int m_end = 0;
    bool m_freeze = false;
    double m_repeatCount = 1;
    bool m_fill = false; // colour: fill when true, stroke otherwise
    QList<QColor> m_colors;
    TransformType m_type = TransformType::Translate;
    bool m_replace = true;
    std::vector<double> m_args; // transform: three numbers per key
};

// The animation elements that Qt's renderer reads, in document order: those under elements it draws or groups.
std::vector<QDomElement> collectAnimationElements(const QDomDocument& document);

// Writes the state of every animation at t into `document` (found through collectAnimationElements) and removes the
// animation elements, so that the renderer draws the state at t without any clock.
void bakeAnimations(QDomDocument& document, const std::vector<std::unique_ptr<ClockAnimation>>& animations, qint64 t);

} // namespace Svg
} // namespace Korrin
