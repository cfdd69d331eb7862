/*
 * Draws a horizontal delimiter as two parallel lines, one unit apart, in the style's border and
 * fill colours; without a style it draws nothing.
 */
#include "TapeIndicator.h"

#include "TimelineStyle.h"

#include <QPainter>

TimelineScene::TapeIndicator::TapeIndicator(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemIgnoresTransformations);
    setZValue(-10);
}

void TimelineScene::TapeIndicator::setLine(const QPointF& from, const QPointF& to)
{
    // Must come before the change, while boundingRect() still gives the old area.
    prepareGeometryChange();
    start = from;
    end = to;
}

QRectF TimelineScene::TapeIndicator::boundingRect() const
{
    // The 2 extra units make room for the second line: from (0, 0) to (200, 0) gives a height of
    // 2.
    return QRectF(start.x(), start.y(), end.x() - start.x(), end.y() + 2 - start.y());
}

void TimelineScene::TapeIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    painter->setPen(look->hDelimiterBorderColor());
    painter->drawLine(start, end);
    painter->setPen(look->hDelimiterColor());
    painter->drawLine(start + QPointF(0, 1), end + QPointF(0, 1));
}
