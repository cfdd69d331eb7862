// StickyFreeLine: a sticky line on which every item keeps its own x and stands on the line's y. Its items are kept
// sorted by scene x; a layout pulls an item left of the origin to the origin's x. It holds a run (see StickyLine): in
// a run an insert appends, a move only places the item, and a search answers the end of the line as the index; the
// run's end sorts and lays out, which leaves every item where a sort and a layout after each move would.
#pragma once

#include "StickyLine.h"

#include <QSet>

#include <utility>
#include <vector>

class StickyFreeLine : public StickyLine
{
    Q_OBJECT

public:
    explicit StickyFreeLine(QObject* parent);

    bool contains(const QGraphicsItem* item) const override;
    Iterator begin() override { return items.begin(); }
    Iterator end() override { return items.end(); }
    ConstIterator begin() const override { return items.begin(); }
    ConstIterator end() const override { return items.end(); }
    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override;
    QGraphicsItem* itemAt(const StickyPoint& point) override;
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override;
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override;
    void removeItems(const QSet<QGraphicsItem*>& gone) override;
    bool beginRun() override;
    void endRun() override;

protected:
    void updateLayoutInner(QGraphicsItem* item) override;
    // Orders the items by x and moves those left of the origin onto it, leaving every y alone.
    void keepAlong();

private:
    void sortItems();

    QList<QGraphicsItem*> items;
    QSet<const QGraphicsItem*> members; // the items, for contains()
    // sortItems()'s scratch, kept: a long line sorts on every move, and a new block each time costs more than the sort.
    std::vector<std::pair<double, QGraphicsItem*>> keyed;
    int runs = 0; // the runs begun and not ended
    bool movedInRun = false;
};
