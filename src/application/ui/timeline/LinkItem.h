// TimelineScene::LinkItem: the vertical bar that shows the link of a linked clip item to its master: two viewport
// pixels wide, from the item's edge that faces the master to the master's facing edge, reaching the painted-rect
// indent beyond both ends. Drawn at its pixel size, under the clip items.
#pragma once

#include "PixelSizeItem.h"

#include <QLineF>

class TimelineScene::LinkItem : public TimelineScene::PixelSizeItem
{
public:
    // The depth of the bars in the scene.
    static constexpr double depth = -5;

    explicit LinkItem(QGraphicsItem* item);

    QLineF line() const { return link; }
    QColor colour() const { return barColour; }
    // Runs the bar between the linked item and its master.
    void updateLink(QGraphicsItem* master);

protected:
    QRectF pixelRect() const override;
    void paintPixels(QPainter* painter) override;

private:
    QColor barColour;
    QLineF link;
    QGraphicsItem* item;
};
