// TimelineScene::PixelSizeItem: the base of the small items that keep their pixel size at every zoom (the link bars,
// the indications over the clips): drawn as the view draws an item that ignores its transformations, one unit a
// viewport pixel from where the item's position falls, but kept in the scene's index as any other item. Every query
// of the index walks the items that ignore transformations, so items that come with each clip must not be such.
// The kind gives its extent in viewport pixels from the item's position and paints in those pixels; the bounding rect
// is that extent in item units at the view's scale, as fitToView() last took them up: the kind calls it when its
// extent changes, the scene when the scale does. The scene's items carry no transformations of their own.
#pragma once

#include "BaseItem.h"

#include <QGraphicsItem>

class TimelineScene::PixelSizeItem : public QGraphicsItem, public TimelineScene::BaseItem<TimelineScene::PixelSizeItem>
{
public:
    // Takes up the view's scale (none without a view) and the extent the kind gives now.
    void fitToView();

    QRectF boundingRect() const final { return bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) final;

protected:
    explicit PixelSizeItem(QGraphicsItem* parent = nullptr);

    // The extent in viewport pixels from the item's position.
    virtual QRectF pixelRect() const = 0;
    // Paints in viewport pixels from the item's position.
    virtual void paintPixels(QPainter* painter) = 0;

private:
    QRectF bounds;
};
