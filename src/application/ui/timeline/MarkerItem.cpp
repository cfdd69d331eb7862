#include "MarkerItem.h"

#include "TimelineStyle.h"

#include <QGraphicsView>
#include <QPainter>

#include <cmath>

TimelineScene::MarkerItem::MarkerItem() = default;

void TimelineScene::MarkerItem::setTime(qint64 ms)
{
    // The composition tells the position again whenever its length changes, mostly unmoved. A geometry change takes
    // the marker out of the scene's index, which after an edit that moved thousands of clips cost about 10 ms: a
    // marker that stays is left alone.
    if (x() == double(ms))
        return;
    prepareGeometryChange();
    setX(ms);
}

void TimelineScene::MarkerItem::setHeight(double height)
{
    if (std::abs(height - markerHeight) < 0.5)
        return;
    prepareGeometryChange();
    markerHeight = height;
}

QRectF TimelineScene::MarkerItem::boundingRect() const
{
    // One viewport pixel in item units, through the view that shows the scene.
    qreal width = 1;
    if (const TimelineGraphicsView* view = timelineView())
        width = deviceTransform(view->viewportTransform()).inverted().mapRect(QRectF(0, 0, 1, 1)).width();
    return QRectF(-width / 2, 0, width, markerHeight);
}

QPainterPath TimelineScene::MarkerItem::shape() const
{
    return QPainterPath();
}

void TimelineScene::MarkerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    painter->setPen(Qt::NoPen);
    painter->fillRect(boundingRect(), look->markerBackgroundColor());
}

#include "moc_MarkerItem.cpp"
