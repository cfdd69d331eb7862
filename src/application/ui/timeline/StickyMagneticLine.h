// StickyMagneticLine: a sticky line whose items are packed edge to edge from the line's origin, in the line's order.
// Inserting and moving only reorder; the layout positions. Each item takes itemDuration() of room, its bounding
// rect's width unless a subclass says otherwise; a released item lands at the packing slot whose left edge is at or
// left of the pointer, counted as if the item were already out of the line. Each item's room is measured once and
// kept until a layout or itemResized(), and the slot edges of the last search until the items, their order, the
// origin or an item's room changes: whoever changes what itemDuration() answers for an item of the line tells it
// through itemResized(). A search thus costs one pass over kept numbers, not a measure of every item.
#pragma once

#include "StickyLine.h"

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
    StickyPoint itemPoint(QGraphicsItem* item) override;
    // The item at the point's index clamped into the line; null for an empty line.
    QGraphicsItem* itemAt(const StickyPoint& point) override;
    // Inserts at the point's index, or appends when the index lies outside the line.
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override;
    // Moves an item of the line to the point's index, which must lie in the line.
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override;
    void removeItem(QGraphicsItem* item) override;
    void itemResized(QGraphicsItem* item) override;

    // The room the item takes on the line.
    virtual double itemDuration(QGraphicsItem* item) const;

protected:
    void updateLayoutInner(QGraphicsItem* item) override;

private:
    // The left edges of the packing slots without `item`, sorted, equal edges once.
    const std::vector<double>& boundariesWithout(QGraphicsItem* item);
    void forgetBoundaries() { boundariesKnown = false; }
    // The kept room of the item at the index, measured now if unknown.
    double roomAt(int index);

    QList<QGraphicsItem*> items;
    std::vector<double> rooms; // by the items' index: each one's room, NaN until measured
    QSet<const QGraphicsItem*> members; // the items, for contains()
    std::vector<double> boundaries;
    QGraphicsItem* boundariesLeaveOut = nullptr;
    QPointF boundariesOrigin;
    bool boundariesKnown = false;
};
