/*
 * Places eight handles around the child and turns a drag on one of them into a new size. A press
 * picks the handle, each move computes a new rectangle from the child's current one, shifts the
 * decorator if the left or top edge moved and passes the size on, and the release reports the
 * resize. Presses that hit no handle go to the base class. Whenever the child or the view scale
 * changes, updateDecoration rescales and repositions the handles and tells an enclosing decorator.
 */
#include "KQt/Scene/Decorator/ResizeDecorator.h"

#include "KQt/Scene/Decorator/ResizeHandleItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include <cmath>

namespace {

constexpr qreal handleSize = 20;

// The tolerance is relative, about one part in 10^12. If either value is 0, any difference counts.
bool fuzzyDiffers(qreal p, qreal q)
{
    return std::abs(p - q) * 1e12 > std::min(std::abs(p), std::abs(q));
}

bool rectsDiffer(const QRectF& a, const QRectF& b)
{
    return fuzzyDiffers(a.x(), b.x()) || fuzzyDiffers(a.y(), b.y()) || fuzzyDiffers(a.width(), b.width())
        || fuzzyDiffers(a.height(), b.height());
}

} // namespace

ResizeDecorator::ResizeDecorator(QGraphicsObject* child, QGraphicsItem* parent, bool keepAspect)
    : AbstractDecorator(child, parent)
    , m_keepAspect(keepAspect)
{
    // This entry has no item, so loops over the handles must skip null.
    m_handles[Qt::NoSection] = nullptr;
    for (Qt::WindowFrameSection section : { Qt::TopLeftSection, Qt::TopRightSection, Qt::BottomLeftSection,
             Qt::BottomRightSection, Qt::TopSection, Qt::BottomSection, Qt::LeftSection, Qt::RightSection })
        m_handles[section] = new ResizeHandleItem(QRectF(0, 0, handleSize, handleSize), nullptr);
    // The available set must be filled before the first updateDecoration, which attaches only the
    // handles it contains.
    for (const auto& handle : m_handles)
        m_available.insert(handle.first);
    updateDecoration();
    // The child's placement is taken over before the connections exist, so its resets cause no
    // updates; the call at the end lays out the handles for the final placement.
    adjustToChild();
    setUpChildConnections();
    updateDecoration();
}

ResizeDecorator::~ResizeDecorator()
{
    // Hidden handles are not child items, so the handles are deleted here, all of them.
    for (auto& handle : m_handles) {
        delete handle.second;
        handle.second = nullptr;
    }
}

// Replaces the whole set. Handles left out are detached but kept, so a later call can bring them
// back; an empty set hides them all.
void ResizeDecorator::setAvailableHandles(QSet<Qt::WindowFrameSection> h)
{
    m_available = h;
    updateDecoration();
}

void ResizeDecorator::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!stylingObject)
        return;
    // Parents are painted before their children, so the handles already use these pens in the same
    // repaint.
    const QPen pen = currentPen();
    const QPen inner = stylingPen("strokePen", "strokeSelectedPen");
    for (const auto& handle : m_handles) {
        if (auto* item = dynamic_cast<ResizeHandleItem*>(handle.second)) {
            item->installPen(pen);
            item->installInnerPen(inner);
        }
    }
}

void ResizeDecorator::updateDecoration()
{
    if (m_handles.empty())
        return;
    // The bounding rectangle follows from the handles, so the scene must be told before they move.
    prepareGeometryChange();
    for (const auto& handle : m_handles)
        if (handle.second)
            handle.second->setScale(viewScale());

    // With a pen 1 wide, full is 21 and half is 10, as the division drops the remainder. Without a
    // view these serve directly as decorator units; in a view zoomed to 200 % the 10 pixels become
    // 5 units.
    const int full = currentPen().width() + int(handleSize);
    const int half = full / 2;
    qreal ox = half;
    qreal oy = half;
    qreal side = full;
    if (scene() && !scene()->views().isEmpty()) {
        // Offsets of a fixed number of screen pixels, in the decorator's coordinates.
        const QGraphicsView* view = scene()->views().first();
        const QTransform toDecorator = deviceTransform(view->viewportTransform()).inverted();
        const QRectF offsets = toDecorator.mapRect(QRectF(0, 0, half, half));
        ox = offsets.width();
        oy = offsets.height();
        side = toDecorator.mapRect(QRectF(0, 0, full, 1)).width();
    }

    const QRectF r = child()->mapRectToParent(child()->boundingRect());
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const qreal cx = x + w / 2, cy = y + h / 2;
    // Corner handles are centred on the corners, edge handles lie outside the edges. For a child
    // of 100 x 50 at the origin with ox = oy = 10 and side = 21, top left is at (-10, -10), top at
    // (40, -20), left at (-21, 15) and right at (100, 15).
    const std::map<Qt::WindowFrameSection, QPointF> positions { { Qt::TopLeftSection, { x - ox, y - oy } },
        { Qt::TopRightSection, { x + w - ox, y - oy } }, { Qt::BottomLeftSection, { x - ox, y + h - oy } },
        { Qt::BottomRightSection, { x + w - ox, y + h - oy } }, { Qt::TopSection, { cx - ox, y - 2 * oy } },
        { Qt::BottomSection, { cx - ox, y + h } }, { Qt::LeftSection, { x - side, cy - oy } },
        { Qt::RightSection, { x + w, cy - oy } } };
    for (const auto& [section, position] : positions)
        m_handles[section]->setPos(position);

    for (const auto& [section, item] : m_handles) {
        if (!item)
            continue;
        if (m_available.contains(section)) {
            item->setParentItem(this);
            item->show();
        } else {
            // A hidden handle leaves the decorator, so it neither counts in the bounding rectangle nor catches a press.
            item->setParentItem(nullptr);
            item->hide();
        }
        item->setZValue(1000);
    }
    // An enclosing decorator listens to this by name and lays out its own handle around the new
    // area.
    emit decorationChanged();
}

void ResizeDecorator::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Where the press happened, not where the pointer is by now: a quick hand is already on its way.
    for (const auto& [section, item] : m_handles) {
        // Where handles overlap on a small child, the lowest section in map order wins.
        if (item && m_available.contains(section) && item->contains(item->mapFromScene(event->scenePos()))) {
            m_current = section;
            event->accept();
            return;
        }
    }
    // Inside another decorator this one is neither movable nor selectable, so the base class
    // ignores the press and it goes on to the outer one.
    AbstractDecorator::mousePressEvent(event);
}

void ResizeDecorator::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_current == Qt::NoSection) {
        AbstractDecorator::mouseMoveEvent(event);
        return;
    }
    // Both points are in the decorator's current coordinates, so the step stays right after the
    // decorator has been shifted by an earlier move.
    const QPointF delta = event->pos() - event->lastPos();
    const qreal dx = delta.x(), dy = delta.y();
    const QRectF r = child()->mapRectToParent(child()->boundingRect());
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const qreal cx = x + w / 2, cy = y + h / 2;
    // A child without width or height has no usable ratio: it resizes freely.
    const bool keepAspect = m_keepAspect && w > 0 && h > 0;
    const qreal a = keepAspect ? w / h : 1;

    qreal x2 = x, y2 = y, w2 = w, h2 = h;
    // Each case keeps the opposite edge or corner in place. With a fixed ratio, side and corner
    // handles let the width lead, and the top and bottom handles the height; the dependent side
    // grows evenly about the centre for edge handles. A 100 x 50 child dragged left by 20 at its
    // left edge becomes 120 x 60, with y2 = 25 - 30 = -5.
    switch (m_current) {
    case Qt::LeftSection:
        x2 = x + dx;
        w2 = w - dx;
        if (keepAspect) {
            h2 = w2 / a;
            y2 = cy - h2 / 2;
        }
        break;
    case Qt::TopLeftSection:
        x2 = x + dx;
        y2 = y + dy;
        w2 = w - dx;
        h2 = h - dy;
        if (keepAspect) {
            // The width decides and dy is dropped; y2 then follows from the bottom edge, which
            // must stay at y + h.
            h2 = w2 / a;
            y2 = y + h - h2;
        }
        break;
    case Qt::TopSection:
        y2 = y + dy;
        h2 = h - dy;
        if (keepAspect) {
            w2 = a * h2;
            x2 = cx - w2 / 2;
        }
        break;
    case Qt::TopRightSection:
        y2 = y + dy;
        w2 = w + dx;
        h2 = h - dy;
        if (keepAspect) {
            h2 = w2 / a;
            y2 = y + h - h2;
        }
        break;
    case Qt::RightSection:
        w2 = w + dx;
        if (keepAspect) {
            h2 = w2 / a;
            y2 = cy - h2 / 2;
        }
        break;
    case Qt::BottomRightSection:
        w2 = w + dx;
        h2 = h + dy;
        if (keepAspect)
            h2 = w2 / a;
        break;
    case Qt::BottomSection:
        h2 = h + dy;
        if (keepAspect) {
            w2 = a * h2;
            x2 = cx - w2 / 2;
        }
        break;
    case Qt::BottomLeftSection:
        x2 = x + dx;
        w2 = w - dx;
        h2 = h + dy;
        if (keepAspect)
            h2 = w2 / a;
        break;
    default:
        break;
    }
    event->accept();
    // The child never gets smaller than 1 x 1: a drag past the opposite edge stops there.
    if (!(w2 >= 1 && h2 >= 1))
        return;
    // setSize carries no position, so a moved left or top edge is made by shifting the decorator.
    // The offset is in its own coordinates and pos() in its parent's, which agree only while the
    // decorator itself is neither rotated nor scaled.
    const QPointF offset(x2 - x, y2 - y);
    if (!offset.isNull())
        setPos(pos() + offset);
    const QRectF before = boundingRect();
    setSize(QSizeF(w2, h2));
    // Compares the real outcome, as a child without a setSize slot keeps its size; such a drag is
    // not reported.
    if (rectsDiffer(before, boundingRect()))
        m_resized = true;
}

void ResizeDecorator::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The state is copied and reset before the base class and the signal run, so slots find no
    // resize in progress.
    const bool wasResizing = m_current != Qt::NoSection;
    const bool resized = m_resized;
    m_current = Qt::NoSection;
    m_resized = false;
    AbstractDecorator::mouseReleaseEvent(event);
    if (wasResizing && resized)
        emit itemResized();
}
