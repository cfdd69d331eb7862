/*
 * Keeps a level for each item beside the free line's own order, and turns levels into rows on
 * layout. Inserts, moves and removals first let the base class change the line, then adjust the
 * levels map and end in levelAll(), which rebuilds the map from the items on the line. activeItem
 * carries the winner of a single change into updateLevelCache(), which uses it once and clears it.
 */
#include "StickyMultiLine.h"

#include "GraphicsItemLeveler.h"

#include <cmath>
#include <set>
#include <utility>

StickyMultiLine::StickyMultiLine(QObject* parent)
    : StickyFreeLine(parent)
{ }

double StickyMultiLine::levelHeight() const
{
    return 30.0;
}

double StickyMultiLine::levelY(int level) const
{
    // With the origin at y 100 and the default height, level 2 lies at 160 downward and at 40
    // otherwise.
    return verticalDirection() == Down ? origin().y() + level * levelHeight() : origin().y() - level * levelHeight();
}

StickyLine::StickyPoint StickyMultiLine::findStickyPoint(const QPointF& scenePos, QGraphicsItem* item)
{
    StickyPoint point = StickyFreeLine::findStickyPoint(scenePos, item);
    if (levels.isEmpty())
        return point;

    // Every occupied level (the dragged item's own included), then a new one on top; the first nearest wins, so an
    // occupied level wins a tie against the new top level.
    int top = 0;
    int chosen = 0;
    // Negative means nothing considered yet. With levels 0 and 1 in use downward from y 0, a
    // pointer at 40 picks level 1 (10 away), one at 50 the new level 2 (10 against 20), and one at
    // 45 ties and stays on level 1.
    double nearest = -1;
    const auto consider = [&](int level) {
        const double distance = std::abs(levelY(level) - scenePos.y());
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            chosen = level;
        }
    };
    for (auto entry = levels.cbegin(); entry != levels.cend(); ++entry) {
        consider(entry.value());
        top = std::max(top, entry.value());
    }
    consider(top + 1);

    point.level = chosen;
    point.point.setY(levelY(chosen));
    return point;
}

StickyLine::StickyPoint StickyMultiLine::itemPoint(QGraphicsItem* item)
{
    StickyPoint point = StickyLine::itemPoint(item);
    auto found = levels.find(item);
    if (found == levels.end())
        found = levels.insert(item, 0);
    point.level = found.value();
    return point;
}

void StickyMultiLine::insertItem(const StickyPoint& point, QGraphicsItem* item)
{
    StickyFreeLine::insertItem(point, item);
    levels[item] = point.level;
    activeItem = item;
    updateLevelCache();
}

void StickyMultiLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    StickyFreeLine::moveItem(point, item);
    levels[item] = point.level;
    activeItem = item;
    updateLevelCache();
}

void StickyMultiLine::removeItems(const QSet<QGraphicsItem*>& gone)
{
    StickyFreeLine::removeItems(gone);
    for (QGraphicsItem* item : gone)
        levels.remove(item);
    updateLevelCache();
}

void StickyMultiLine::insertItems(
    const QList<QPair<StickyPoint, QGraphicsItem*>>& dropped, const QMap<QGraphicsItem*, int>& kept)
{
    for (const auto& [point, item] : dropped)
        StickyFreeLine::insertItem(point, item);
    // Kept levels are written before the dropped ones, so an item named in both ends on its drop
    // level. Items without a level here are skipped.
    for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry) {
        if (levels.contains(entry.key()))
            levels[entry.key()] = entry.value();
    }
    std::set<QGraphicsItem*> winners;
    for (const auto& [point, item] : dropped) {
        levels[item] = point.level;
        winners.insert(item);
    }
    levelAll(std::move(winners));
}

void StickyMultiLine::updateLayoutInner(QGraphicsItem* item)
{
    // The levelling reads the items' x; then each item goes straight to its level's row, never through the origin's
    // row, since every move of a linked item updates its link.
    keepAlong();
    activeItem = item;
    updateLevelCache();
    for (auto entry = levels.cbegin(); entry != levels.cend(); ++entry)
        entry.key()->setY(levelY(entry.value()));
}

void StickyMultiLine::updateLevelCache()
{
    std::set<QGraphicsItem*> winners;
    if (activeItem)
        winners.insert(activeItem);
    activeItem = nullptr;
    levelAll(std::move(winners));
}

void StickyMultiLine::levelAll(std::set<QGraphicsItem*> winners)
{
    GraphicsItemLeveler::Levels levelMap;
    for (QGraphicsItem* item : *this)
        levelMap[levels.value(item, 0)].insert(item);
    // Emptied only after the old levels were read into levelMap; refilling it from there also
    // drops entries of items that left the line.
    levels.clear();
    GraphicsItemLeveler::activate(levelMap, std::move(winners));
    for (const auto& [level, items] : levelMap) {
        for (QGraphicsItem* item : items)
            levels.insert(item, level);
    }
}

#include "moc_StickyMultiLine.cpp"
