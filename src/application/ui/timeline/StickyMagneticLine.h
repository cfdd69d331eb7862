// StickyMagneticLine: a sticky line whose items are packed edge to edge from the line's origin, in the line's order.
// Inserting and moving only reorder; the layout positions. Each item takes itemDuration() of room, its bounding
// rect's width unless a subclass says otherwise; a released item lands at the packing slot whose left edge is at or
// left of the pointer, counted as if the item were already out of the line. Each item's room is measured once and
// kept until a layout or itemResized(): whoever changes what itemDuration() answers for an item of the line tells it
// through itemResized(), and the item is measured again at the next search. The line keeps the slot edges from the
// origin in its order until the items, their order, the origin or a room changes (a move to where the item stands, or
// a told item whose room stayed, changes nothing); while every room is a whole positive number, a search leaving out
// any item is a binary search over them. A reload that searches for each item in turn thus costs one pass over the
// line, not one per search.
#pragma once

#include "StickyLine.h"

#include <QHash>
#include <QSet>

#include <vector>

class StickyMagneticLine : public StickyLine
{
    Q_OBJECT

public:
    explicit StickyMagneticLine(QObject* parent);

    bool contains(const QGraphicsItem* item) const override;
    Iterator begin() override { return items.begin(); }
    Iterator end() override { return items.end(); }
    ConstIterator begin() const override { return items.begin(); }
    ConstIterator end() const override { return items.end(); }
    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override;
    // The item at the point's index clamped into the line; null for an empty line.
    QGraphicsItem* itemAt(const StickyPoint& point) override;
    // Inserts at the point's index, or appends when the index lies outside the line.
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override;
    // Moves an item of the line to the point's index, which must lie in the line.
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override;
    void removeItems(const QSet<QGraphicsItem*>& gone) override;
    void itemResized(QGraphicsItem* item) override;

    // The room the item takes on the line.
    virtual double itemDuration(QGraphicsItem* item) const;
    // How many times the layouts have moved an item: each move is told to whatever follows the item (its slaves).
    int movedByLayouts() const { return itemMoves; }

protected:
    void updateLayoutInner(QGraphicsItem* item) override;

    int edgePasses = 0; // the passes over the whole line that worked slot edges out, for tests
    int itemMoves = 0; // see movedByLayouts()

private:
    // The left edges of the packing slots without `item`, sorted, equal edges once.
    const std::vector<double>& boundariesWithout(QGraphicsItem* item);
    void forgetBoundaries() { boundariesKnown = false; }
    // The kept room of the item at the index, measured now if unknown.
    double roomAt(int index);
    // Measures the items told of by itemResized() again; a room that changed forgets the kept edges.
    void applyResized();
    // Whether the kept edges from the origin (worked out now if unknown) allow a binary search: every room a whole
    // positive number, the origin's x whole, and no item twice in the line.
    bool wholeEdges();
    // The item's index in the line, -1 for none.
    int indexOf(const QGraphicsItem* item);
    void forgetEdges()
    {
        edgesKnown = false;
        indexKnown = false;
        lookedAlong = 0;
    }

    QList<QGraphicsItem*> items;
    std::vector<double> rooms; // by the items' index: each one's room, NaN until measured
    QSet<const QGraphicsItem*> members; // the items, for contains()
    std::vector<double> boundaries;
    QGraphicsItem* boundariesLeaveOut = nullptr;
    QPointF boundariesOrigin;
    bool boundariesKnown = false;
    std::vector<double> edges; // the slot edges from the origin with every item: the origin, then after each item
    double edgesOriginX = 0;
    bool edgesKnown = false;
    bool edgesWhole = false;
    QHash<const QGraphicsItem*, int> indices; // the items' indices, made when first asked after a change of order
    bool indexKnown = false;
    int lastIndex = -1; // the index indexOf() answered last
    int lookedAlong = 0; // the items indexOf() looked for along the line since the table was last forgotten
    QSet<const QGraphicsItem*> resized; // told of since the last search or layout
};
