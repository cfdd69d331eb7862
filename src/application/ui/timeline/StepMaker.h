// StepMaker: the neighbours of the timeline's keyboard steps (the arrow keys, in the order Left, Up, Right, Down). It
// knows a set of graphics items and finds, from their scene geometry alone, the item next to one of them: along its
// row (items whose scene y truncates to the same whole pixel), or in the nearest row above or below that holds an item
// overlapping it in time, the one overlapping most. The rows are built anew on every query. GUI thread only.
#pragma once

#include <QMultiMap>
#include <QSet>

class QGraphicsItem;

class StepMaker
{
public:
    enum Direction { Left = 0, Up = 1, Right = 2, Down = 3 };

    // Adding an item twice keeps one entry.
    void addItem(QGraphicsItem* item) { items.insert(item); }
    void removeItem(QGraphicsItem* item) { items.remove(item); }
    void clear() { items.clear(); }
    int count() const { return items.size(); }

    // The rows: each item under its scene y truncated toward zero.
    QMultiMap<int, QGraphicsItem*> generateItemsMap() const;
    // The neighbour of a registered item in `direction`; the item itself when it has none.
    QGraphicsItem* nextStepItem(QGraphicsItem* item, Direction direction) const;

private:
    QSet<QGraphicsItem*> items;
};
