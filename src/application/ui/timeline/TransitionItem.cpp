/*
 * Keeps the transition zone in item coordinates but draws it in view pixels. The clip item sets
 * the rectangle through setRect(), boundingRect() hands it to the scene, and paint() maps it
 * through the view's transform, so the border and the icon keep their size at any zoom. Colours
 * come from the timeline style; without one nothing is painted.
 */
#include "TransitionItem.h"

#include "ClipItem.h"
#include "TimelineStyle.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

TimelineScene::TransitionItem::TransitionItem(const QPixmap& icon, ClipItem* clipItem)
    : QGraphicsItem(clipItem)
    , icon(icon)
    , owner(clipItem)
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

void TimelineScene::TransitionItem::setRect(const QRectF& rect)
{
    // The scene must hear of the change while boundingRect() still returns the old rectangle, or
    // its item index goes stale.
    prepareGeometryChange();
    zone = rect;
}

QRectF TimelineScene::TransitionItem::boundingRect() const
{
    return zone;
}

void TimelineScene::TransitionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    const TimelineGraphicsView* view = timelineView();
    const QTransform toView = view ? view->viewportTransform() : QTransform();
    painter->save();
    // Cancels the view's scaling, so that what follows is measured in pixels: at a horizontal
    // scale of 0.1 a zone 500 wide is 50 pixels.
    painter->setTransform(toView.inverted(), true);
    const QRectF r = toView.mapRect(zone);
    const bool hover = option->state.testFlag(QStyle::State_MouseOver);
    const QColor left = look->leftSideTransitionAreaColor();
    const QColor right = look->rightSideTransitionAreaColor();
    painter->fillRect(r, hover ? right : left);
    painter->fillRect(
        QRectF(r.x() + r.width() / 2, r.y(), r.width() - r.width() / 2, r.height()), hover ? left : right);
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    painter->setPen(QPen(selected ? look->clipBorderColor() : look->transitionRectStrokeColor(), 1, Qt::DotLine,
        Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    const int width = std::min(icon.width(), static_cast<int>(r.width()));
    if (width >= 0) {
        // Target and source have the same size, so the icon is cut, not squeezed: a 24 pixel icon
        // in a 10 pixel zone shows its left 10 pixels.
        const QRectF target(
            r.x() + r.width() / 2 - width / 2.0, r.y() + r.height() / 2 - icon.height() / 2.0, width, icon.height());
        painter->drawPixmap(target, icon, QRectF(0, 0, width, icon.height()));
    }
    painter->restore();
}

void TimelineScene::TransitionItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (TimelineScene* scene = timelineScene())
        emit scene->requestShowTransitionInspector(owner->clip());
    QGraphicsItem::mouseDoubleClickEvent(event);
}
