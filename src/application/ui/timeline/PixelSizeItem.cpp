/*
 * Converts an extent in viewport pixels to item units for the scene's index, and drops the view's
 * scale again when painting.
 */
#include "PixelSizeItem.h"

#include <QPainter>

TimelineScene::PixelSizeItem::PixelSizeItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{ }

void TimelineScene::PixelSizeItem::fitToView()
{
    const TimelineGraphicsView* view = timelineView();
    const QTransform toItem = view ? view->transform().inverted() : QTransform();
    const QRectF pixels = pixelRect();
    // At a horizontal scale of 0.5, a width of 2 pixels becomes 4 units.
    const QRectF fitted(pixels.x() * toItem.m11(), pixels.y() * toItem.m22(), pixels.width() * toItem.m11(),
        pixels.height() * toItem.m22());
    if (fitted == bounds)
        return;
    // Has to come before the bounds change, as the scene's index still holds the old ones.
    prepareGeometryChange();
    bounds = fitted;
}

void TimelineScene::PixelSizeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The transform the view gives an item that ignores its transformations: a move to where the origin falls.
    const QPointF origin = painter->worldTransform().map(QPointF());
    painter->save();
    painter->setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    paintPixels(painter);
    painter->restore();
}
