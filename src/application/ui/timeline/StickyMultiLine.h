// StickyMultiLine: a free line whose items stand on levels, rows levelHeight() apart counted from the origin in the
// line's direction. After every insert, move, removal and layout the levels in use are numbered 0, 1, 2... without
// gaps and no two items of one level overlap: the leveler spreads overlapping items upward, the item that changed
// last keeping its level. A released item lands on the level nearest to the pointer, or on a new top level.
#pragma once

#include "StickyFreeLine.h"

#include <QMap>

class StickyMultiLine : public StickyFreeLine
{
    Q_OBJECT

public:
    explicit StickyMultiLine(QObject* parent);

    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override;
    StickyPoint itemPoint(QGraphicsItem* item) override;
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override;
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override;
    void removeItem(QGraphicsItem* item) override;

    // The distance between two levels.
    virtual double levelHeight() const;
    // The scene y of a level.
    double levelY(int level) const;
    int itemLevel(const QGraphicsItem* item) const override
    {
        return levels.value(const_cast<QGraphicsItem*>(item), 0);
    }
    // Its levels follow the order of the moves: it holds no run.
    bool beginRun() override { return false; }
    // Levels the items again, the active item (the one that changed last) winning on its level.
    void updateLevelCache();

protected:
    void updateLayoutInner(QGraphicsItem* item) override;

private:
    QMap<QGraphicsItem*, int> levels;
    QGraphicsItem* activeItem = nullptr;
};
