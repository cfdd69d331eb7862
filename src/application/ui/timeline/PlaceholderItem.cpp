/*
 * Outlines a fixed rectangle, cancelling the view's transformation while it paints so that the pen
 * and its dashes keep their size at every zoom.
 */
#include "PlaceholderItem.h"

#include "TimelineStyle.h"

#include <QPainter>

TimelineScene::PlaceholderItem::PlaceholderItem(const QRectF& rect, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , rect(rect)
{ }

QRectF TimelineScene::PlaceholderItem::boundingRect() const
{
    return rect;
}

void TimelineScene::PlaceholderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    const TimelineGraphicsView* view = timelineView();
    const QTransform toView = view ? view->viewportTransform() : QTransform();
    painter->save();
    // Applied in front of the painter's own transformation, the inverse undoes the view's; the
    // rectangle is mapped through the view's below to make up for it.
    painter->setTransform(toView.inverted(), true);
    painter->setPen(QPen(look->placeholderBorderColor(), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(toView.mapRect(rect));
    painter->restore();
}
