/*
 * Finds step neighbours by grouping the registered items into rows and comparing their spans in
 * time. A sideways step sorts the item's own row by x and moves one place. A vertical step walks
 * the row keys away from the item and takes the best overlap in the first row that offers one.
 * Nothing is cached between queries, so items may move freely, but a registered pointer must be
 * removed before its item is deleted.
 */
#include "StepMaker.h"

#include "ItemOrders.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

#include <algorithm>

namespace {

int rowKey(const QGraphicsItem* item)
{
    // y 40.2 and 40.9 both give row 40, and -0.5 and 0.5 both give row 0.
    return static_cast<int>(item->scenePos().y());
}

// The item's span in time, from the top of the scene down to the bottom of the scene rectangle.
QRectF column(const QGraphicsItem* item)
{
    const QRectF bounds = item->sceneBoundingRect();
    const qreal bottom = item->scene() ? item->scene()->sceneRect().bottom() : bounds.bottom();
    // Columns start at y 0 whatever the item's row, so items of different rows can intersect, and
    // the width they share is their common time.
    return QRectF(QPointF(bounds.left(), 0), QPointF(bounds.right(), bottom));
}

// The row's items by scene x.
QList<QGraphicsItem*> rowItems(const QMultiMap<int, QGraphicsItem*>& rows, int key)
{
    QList<QGraphicsItem*> row = rows.values(key);
    std::sort(row.begin(), row.end(), XOrder());
    return row;
}

// The first item of the row, by x, whose column overlaps the given column most; null when none overlaps it.
QGraphicsItem* bestOverlap(const QList<QGraphicsItem*>& row, const QRectF& wanted)
{
    QGraphicsItem* best = nullptr;
    qreal widest = 0;
    for (QGraphicsItem* candidate : row) {
        const QRectF common = column(candidate).intersected(wanted);
        // Spans that merely touch, such as 0 to 100 and 100 to 200, share no width and do not
        // count.
        if (common.isEmpty())
            continue;
        // The strict comparison keeps the leftmost of equal overlaps.
        if (!best || common.width() > widest) {
            best = candidate;
            widest = common.width();
        }
    }
    return best;
}

} // namespace

QMultiMap<int, QGraphicsItem*> StepMaker::generateItemsMap() const
{
    QMultiMap<int, QGraphicsItem*> rows;
    for (QGraphicsItem* item : items)
        rows.insert(rowKey(item), item);
    return rows;
}

QGraphicsItem* StepMaker::nextStepItem(QGraphicsItem* item, Direction direction) const
{
    if (!items.contains(item))
        return item;
    const QMultiMap<int, QGraphicsItem*> rows = generateItemsMap();
    const int own = rowKey(item);
    if (direction == Left || direction == Right) {
        const QList<QGraphicsItem*> row = rowItems(rows, own);
        const int at = row.indexOf(item);
        if (at < 0)
            return item;
        const int next = direction == Left ? std::max(0, at - 1) : std::min(row.size() - 1, at + 1);
        return row.at(next);
    }

    // uniqueKeys() is ascending, so a smaller index is a row higher on the scene.
    const QList<int> keys = rows.uniqueKeys();
    const int at = keys.indexOf(own);
    if (at < 0)
        return item;
    const QRectF wanted = column(item);
    if (direction == Up) {
        // With keys 0, 50 and 90, a step up from 90 tries row 50 first, then row 0.
        for (int row = at == 0 ? at : at - 1; row >= 0; --row) {
            if (QGraphicsItem* found = bestOverlap(rowItems(rows, keys.at(row)), wanted))
                return found;
        }
    } else {
        for (int row = at == keys.size() - 1 ? at : at + 1; row < keys.size(); ++row) {
            if (QGraphicsItem* found = bestOverlap(rowItems(rows, keys.at(row)), wanted))
                return found;
        }
    }
    return item;
}
