// StickyMultiLine: a free line whose items stand on levels, rows levelHeight() apart counted from the origin in the
// line's direction. After every insert, move, removal and layout the levels in use are numbered 0, 1, 2... without
// gaps and no two items of one level overlap: the leveler spreads overlapping items upward, the item that changed
// last keeping its level. A released item lands on the level nearest to the pointer, or on a new top level.
#pragma once

#include "StickyFreeLine.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <set>

class StickyMultiLine : public StickyFreeLine
{
    Q_OBJECT

public:
    explicit StickyMultiLine(QObject* parent);

    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override;
    StickyPoint itemPoint(QGraphicsItem* item) override;
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override;
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override;
    void removeItems(const QSet<QGraphicsItem*>& gone) override;
    // Drops several items in one step: each goes to its point, level included, the items already on the line go back
    // to the levels `kept` names for them (the others keep theirs), and the line is levelled once, every dropped item
    // winning on its level. Nothing is renumbered in between, so the levels the dropped items left while they were
    // away are there for them again.
    void insertItems(const QList<QPair<StickyPoint, QGraphicsItem*>>& dropped, const QMap<QGraphicsItem*, int>& kept);

    // The distance between two levels.
    virtual double levelHeight() const;
    // The scene y of a level.
    double levelY(int level) const override;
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
    // Levels the items, those of `winners` winning on their levels.
    void levelAll(std::set<QGraphicsItem*> winners);

    QMap<QGraphicsItem*, int> levels;
    QGraphicsItem* activeItem = nullptr;
};
