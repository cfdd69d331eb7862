/*
 * Rotates the child around its centre by means of one handle above it. A press on the handle moves
 * the pivot to the child's centre, each move sets the angle from the pointer's direction, and the
 * release reports the rotation; other presses go to the base class for an ordinary drag.
 */
#include "KQt/Scene/Decorator/RotateDecorator.h"

#include "KQt/Scene/Decorator/ResizeHandleItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QtMath>

#include <cmath>

RotateDecorator::RotateDecorator(QGraphicsObject* child, QGraphicsItem* parent)
    : AbstractDecorator(child, parent)
    , m_handle(new ResizeHandleItem(QRectF(0, 0, 20, 20), this))
{
    updateDecoration();
    adjustToChild();
    setUpChildConnections();
    updateDecoration();
}

RotateDecorator::~RotateDecorator() = default;

QPointF RotateDecorator::childCentre() const
{
    return child()->mapRectToParent(child()->boundingRect()).center();
}

void RotateDecorator::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!stylingObject)
        return;
    if (auto* handle = dynamic_cast<ResizeHandleItem*>(m_handle)) {
        handle->installPen(stylingPen("decoratorPen", "decoratorSelectedPen"));
        handle->installInnerPen(stylingPen("strokePen", "strokeSelectedPen"));
    }
}

void RotateDecorator::updateDecoration()
{
    prepareGeometryChange();
    // The scale must be set first, because the handle's mapped size below depends on it. For a
    // child of 100 x 50 at the origin and a mapped handle of 20 x 20 the position is (40, -20).
    m_handle->setScale(viewScale());
    const QRectF r = child()->mapRectToParent(child()->boundingRect());
    const QRectF handle = m_handle->mapRectToParent(m_handle->boundingRect());
    m_handle->setPos(r.x() + r.width() / 2 - handle.width() / 2, r.y() - handle.height());
    m_handle->setZValue(1000);
    emit decorationChanged();
}

void RotateDecorator::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Where the press happened, not where the pointer is by now: a quick hand is already on its way.
    m_rotating = m_handle->contains(m_handle->mapFromScene(event->scenePos()));
    if (!m_rotating) {
        AbstractDecorator::mousePressEvent(event);
        return;
    }
    // The pivot is taken afresh at the child's centre; the decorator moves so that the title stays in place.
    const QPointF before = mapToParent(QPointF(0, 0));
    setTransformOriginPoint(childCentre());
    // Changing the origin of a rotated item shifts it. At 90 degrees and with no other transform,
    // moving the origin from (0, 0) to (50, 25) takes the corner from (0, 0) to (75, -25), so the
    // position changes by (-75, 25).
    setPos(pos() + before - mapToParent(QPointF(0, 0)));
    event->accept();
}

void RotateDecorator::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_rotating) {
        AbstractDecorator::mouseMoveEvent(event);
        return;
    }
    const QPointF origin = transformOriginPoint();
    const QPointF pivot = mapToScene(origin);
    const QPointF mouse = event->scenePos();
    const qreal mouseAngle = qRadiansToDegrees(std::atan2(mouse.y() - pivot.y(), mouse.x() - pivot.x()));
    const QTransform t = transform();
    // Only directions matter, so the translation is left out. The current rotation() is not part
    // of transform(), which makes the result absolute: with the handle straight up at -90 degrees
    // and the pointer right of the pivot at 0, the rotation becomes 90.
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    const QPointF handle = linear.map(m_handle->mapRectToParent(m_handle->boundingRect()).center() - origin);
    const qreal handleAngle = qRadiansToDegrees(std::atan2(handle.y(), handle.x()));
    setRotation(mouseAngle - handleAngle);
    event->accept();
    m_rotated = true;
}

void RotateDecorator::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A press and release on the handle without a move in between reports nothing.
    const bool wasRotating = m_rotating;
    const bool rotated = m_rotated;
    m_rotating = false;
    m_rotated = false;
    AbstractDecorator::mouseReleaseEvent(event);
    if (wasRotating && rotated)
        emit itemRotated();
}
