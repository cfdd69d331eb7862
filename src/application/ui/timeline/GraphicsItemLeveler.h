// The timeline view's instance of the leveler: MultiLineLeveler<QGraphicsItem*> spreads the overlapping items of a
// multi-level lane over its levels. An item starts at its x (its position in its parent, the scene for the timeline's
// items) and ends at x plus the right edge of its bounding rect. Items with equal x keep the order of insertion.
#pragma once

#include "logic/Timeline/MultiLineLeveler.h"

#include <QGraphicsItem>

template <> struct LevelerItem<QGraphicsItem*>
{
    static double start(QGraphicsItem* const& item) { return item->pos().x(); }
    static double end(QGraphicsItem* const& item)
    {
        const QRectF bounds = item->boundingRect();
        return item->pos().x() + bounds.x() + bounds.width();
    }
    static bool isNull(QGraphicsItem* const& item) { return item == nullptr; }
};

using GraphicsItemLeveler = MultiLineLeveler<QGraphicsItem*>;
