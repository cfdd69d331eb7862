/*
 * Turns mouse, wheel and key input on one handle into values and signals. A drag runs from press
 * through moves to release: each move asks the slider which value lies under the handle, lets the
 * magnet adjust it if one exists, and passes it to setValue, which clamps it, has the slider place
 * the handle and announces it. Changes to bounds or geometry go through the same setValue, so they
 * announce the value again too.
 */
#include "widget/MSliderThumb.h"

#include "widget/MMagnet.h"
#include "widget/MSlider.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

MSliderThumb::MSliderThumb(MSlider* slider)
    : QToolButton(slider)
    , m_slider(slider)
    , m_value(slider->minimum())
{
    setCheckable(true);
    setMouseTracking(true);
    setFixedSize(14, 14);
}

MSliderThumb::~MSliderThumb() = default;

void MSliderThumb::setValue(int value)
{
    // The thumb's own bounds are applied last, the lower one outermost, so it wins if the two
    // conflict. With a slider of 0 to 100 and own bounds 20 to 60, 150 becomes 100 and then 60.
    value = qBound(m_slider->minimum(), value, m_slider->maximum());
    value = qMax(m_minimum, qMin(value, m_maximum));
    m_value = value;
    m_slider->moveThumbTo(this, value);
    emit valueChanged(value);
}

void MSliderThumb::setMinimum(int minimum)
{
    m_minimum = minimum;
    setValue(m_value);
}

void MSliderThumb::setMaximum(int maximum)
{
    m_maximum = maximum;
    setValue(m_value);
}

MMagnet* MSliderThumb::magnet()
{
    // Dragging consults the magnet only once it exists, so the first call here also switches it on
    // for later drags.
    if (!m_magnet)
        m_magnet = std::make_unique<MMagnet>(m_value);
    return m_magnet.get();
}

void MSliderThumb::step(int factor)
{
    emit stepped(factor);
}

void MSliderThumb::setStyleTag(const QString& tag)
{
    m_styleTag = tag;
    repolish();
}

void MSliderThumb::setSelectable(bool selectable)
{
    m_selectable = selectable;
}

void MSliderThumb::setDraggable(bool draggable)
{
    m_draggable = draggable;
}

void MSliderThumb::setPointOffset(int offset)
{
    m_pointOffset = offset;
    setValue(m_value);
}

void MSliderThumb::setParentMargin(int margin)
{
    m_parentMargin = margin;
    setValue(m_value);
}

void MSliderThumb::setZOrder(int z)
{
    m_zOrder = z;
    relayout();
}

void MSliderThumb::repolish()
{
    // Qt does not re-evaluate style sheet rules that select on a property when that property
    // changes; unpolishing and polishing again forces it.
    style()->unpolish(this);
    style()->polish(this);
}

void MSliderThumb::relayout()
{
    m_slider->updateThumbLayout();
}

// The base class would toggle a checkable button on every click; selection here follows clicks without a drag only,
// so the base handler runs with the button made non-checkable and the checked state is put back afterwards.
template <typename BaseHandler> void MSliderThumb::withoutToggling(BaseHandler handler)
{
    // Read first, because making the button non-checkable clears its checked state. The blockers
    // cover only the two state changes, so toggled() stays quiet while signals from the base
    // handler still go out.
    const bool checked = isChecked();
    setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(this);
        setCheckable(false);
    }
    handler();
    {
        const QSignalBlocker blocker(this);
        setCheckable(true);
        setChecked(checked);
    }
    setUpdatesEnabled(true);
}

void MSliderThumb::mousePressEvent(QMouseEvent* event)
{
    withoutToggling([&] { QToolButton::mousePressEvent(event); });
    if (m_draggable) {
        m_pressed = true;
        // Kept in thumb coordinates, so the handle stays under the pointer at the spot where it
        // was grabbed.
        m_pressPoint = event->localPos().toPoint();
    }
}

void MSliderThumb::mouseReleaseEvent(QMouseEvent* event)
{
    withoutToggling([&] { QToolButton::mouseReleaseEvent(event); });
    m_pressPoint = QPoint(-1, -1);
    // A single move while pressed already counts as a drag, and then the selection stays as it
    // was. toggle() works here because withoutToggling has made the button checkable again.
    if (m_dragging)
        emit dragFinished();
    else if (m_selectable)
        toggle();
    m_pressed = false;
    m_dragging = false;
}

void MSliderThumb::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        event->ignore(); // hover moves reach the slider
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        emit dragStarted();
    }
    // Pointer minus grab point gives the thumb's new top-left corner in the slider; the offset
    // leads on to the point that marks the value. Thumb at x 40, grabbed at 5, pointer now at
    // local 15: 55 - 5 + 7 = 57.
    const QPoint valuePoint
        = mapToParent(event->localPos().toPoint()) - m_pressPoint + QPoint(m_pointOffset, m_pointOffset);
    int value = m_slider->pointToValue(valuePoint);
    if (m_magnet)
        value = m_magnet->moveTo(value);
    setValue(value);
    event->accept();
}

void MSliderThumb::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Horizontal scrolling counts only when there is no vertical movement.
    step(delta.y() != 0 ? delta.y() : delta.x());
    event->accept();
}

void MSliderThumb::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        // Same unit as the wheel's angleDelta, where a usual notch gives 120, so owners can treat
        // both sources alike.
        step(120);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        step(-120);
        break;
    default:
        QToolButton::keyPressEvent(event);
        return;
    }
    event->accept();
}
