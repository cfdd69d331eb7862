/*
 * Provides what the decorators share: taking over the child's placement, passing requests down and
 * reporting changes up. Requests go to the child through slots looked up by name, so in a nest of
 * decorators they travel inwards until a child lacks the slot. Changes travel outwards, as signals
 * of the child trigger updateDecoration. A drag is noted in itemChange and reported once, on
 * release. A concrete decorator has to call adjustToChild and setUpChildConnections from its own
 * constructor, since updateDecoration is pure virtual here.
 */
#include "KQt/Scene/Decorator/AbstractDecorator.h"

#include "KQt/Scene/SceneUtilities.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// The signature must be in Qt's normalized form, without spaces or const references, or the lookup
// finds nothing.
bool hasSlot(const QObject* object, const char* signature)
{
    return object->metaObject()->indexOfSlot(signature) >= 0;
}

} // namespace

AbstractDecorator::AbstractDecorator(QGraphicsObject* child, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_child(child)
{
    m_child->setParentItem(this);
    // The two Sends flags are needed for itemChange to hear of position, transform, rotation and
    // scale changes.
    setFlags(ItemIsMovable | ItemIsFocusable | ItemSendsGeometryChanges | ItemSendsScenePositionChanges);
    setHandlesChildEvents(false);
    // If the child is itself a decorator, this takes away the flags its own constructor set, which
    // leaves moving and selecting to the outer one.
    m_child->setFlag(ItemIsMovable, false);
    m_child->setFlag(ItemIsSelectable, false);
    setFlag(ItemIsSelectable);
}

AbstractDecorator::~AbstractDecorator()
{
    // The child dies with the base item, after this part of the decorator: it must not call back into it.
    disconnect(m_child, nullptr, this, nullptr);
}

QRectF AbstractDecorator::boundingRect() const
{
    // The decorator draws nothing itself; its area is that of its child and handles, so it changes
    // whenever they do.
    return childrenBoundingRect();
}

QPen AbstractDecorator::stylingPen(const char* normal, const char* selected) const
{
    if (!stylingObject)
        return QPen();
    // A property that is missing or holds no pen also gives a default pen.
    return stylingObject->property(m_highlight ? selected : normal).value<QPen>();
}

void AbstractDecorator::setEditable(bool editable, const QPointF& pos)
{
    if (hasSlot(m_child, "setEditable(bool,QPointF)"))
        QMetaObject::invokeMethod(m_child, "setEditable", Qt::AutoConnection, Q_ARG(bool, editable),
            Q_ARG(QPointF, m_child->mapFromParent(pos)));
}

// The size is given in the decorator's coordinates and converted to the child's. The decoration is
// refreshed even if the child has no such slot.
void AbstractDecorator::setSize(const QSizeF& size)
{
    if (hasSlot(m_child, "setSize(QSizeF)")) {
        const QSizeF childSize = m_child->mapRectFromParent(QRectF(QPointF(0, 0), size)).size();
        QMetaObject::invokeMethod(m_child, "setSize", Qt::AutoConnection, Q_ARG(QSizeF, childSize));
    }
    updateDecoration();
}

// The child receives s itself, not the value worked out here, because it makes its own correction.
// With s = 0.5 and an extracted scale of 2 x 4, the result is 0.5 * min(0.5, 0.25) = 0.125. A
// result that is not finite and positive falls back to s.
void AbstractDecorator::setViewScale(qreal s)
{
    if (hasSlot(m_child, "setViewScale(qreal)"))
        QMetaObject::invokeMethod(m_child, "setViewScale", Qt::AutoConnection, Q_ARG(qreal, s));
    // Also compensates the scaling between the decorator and the scene, so each level of a nest gets its own value.
    const QSizeF scale = ExtractScale(sceneTransform(), transformOriginPoint());
    const qreal own = s * std::min(1 / scale.width(), 1 / scale.height());
    m_viewScale = std::isfinite(own) && own > 0 ? own : s;
    updateDecoration();
}

void AbstractDecorator::setHighlight(bool on)
{
    m_highlight = on;
    update();
    if (hasSlot(m_child, "setHighlight(bool)"))
        QMetaObject::invokeMethod(m_child, "setHighlight", Qt::AutoConnection, Q_ARG(bool, on));
}

// Moves the child's placement onto the decorator without a visible jump. Both mappings must be
// read before anything is set, as resetting the child would change them.
void AbstractDecorator::adjustToChild()
{
    QGraphicsItem* parent = parentItem();
    const QPointF position = parent ? m_child->mapToItem(parent, QPointF(0, 0)) : m_child->mapToScene(QPointF(0, 0));
    QTransform placement = parent ? m_child->itemTransform(parent) : m_child->sceneTransform();
    // The position is set separately, so it is taken out of the transform; otherwise a child at
    // (30, 40) would end up at (60, 80).
    if (!position.isNull())
        placement *= QTransform::fromTranslate(-position.x(), -position.y());
    setTransform(placement);
    setPos(position);
    // The child's own rotation and scale are part of the placement taken over above.
    m_child->setTransform(QTransform());
    m_child->setPos(0, 0);
    m_child->setRotation(0);
    m_child->setScale(1);
}

// Belongs after adjustToChild, whose resets of the child would otherwise trigger updateDecoration
// again and again.
void AbstractDecorator::setUpChildConnections()
{
    for (auto signal : { &QGraphicsObject::enabledChanged, &QGraphicsObject::opacityChanged,
             &QGraphicsObject::rotationChanged, &QGraphicsObject::scaleChanged, &QGraphicsObject::visibleChanged,
             &QGraphicsObject::xChanged, &QGraphicsObject::yChanged, &QGraphicsObject::zChanged })
        connect(m_child, signal, this, &AbstractDecorator::updateDecoration);
    // The child's own signals are known by name only: any class of child may have them.
    if (m_child->metaObject()->indexOfSignal("decorationChanged()") != -1)
        connect(m_child, SIGNAL(decorationChanged()), this, SLOT(updateDecoration()));
    if (m_child->metaObject()->indexOfSignal("geometryChanged()") != -1)
        connect(m_child, SIGNAL(geometryChanged()), this, SLOT(updateDecoration()));
}

void AbstractDecorator::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    if (m_moved) {
        // Cleared before the signal, so a slot that re-enters the decorator does not find the old
        // drag still pending.
        m_moved = false;
        emit itemMoved();
    }
}

void AbstractDecorator::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    setEditable(true, event->pos());
    QGraphicsObject::mouseDoubleClickEvent(event);
}

QVariant AbstractDecorator::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = QGraphicsObject::itemChange(change, value);
    switch (change) {
    case ItemTransformHasChanged:
    case ItemScenePositionHasChanged:
    case ItemRotationHasChanged:
    case ItemScaleHasChanged:
        emit geometryChanged();
        break;
    case ItemPositionChange:
        // Only a drag by the user counts as a move; positions set by code do not.
        if ((flags() & ItemIsMovable) && scene() && scene()->mouseGrabberItem() == this)
            m_moved = true;
        break;
    case ItemVisibleChange:
        updateDecoration();
        break;
    default:
        break;
    }
    return result;
}
