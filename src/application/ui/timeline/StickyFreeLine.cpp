#include "StickyFreeLine.h"

#include <QGraphicsItem>

#include <algorithm>
#include <utility>
#include <vector>

StickyFreeLine::StickyFreeLine(QObject* parent)
    : StickyLine(parent)
{ }

bool StickyFreeLine::contains(const QGraphicsItem* item) const
{
    return members.contains(item);
}

StickyLine::StickyPoint StickyFreeLine::findStickyPoint(const QPointF& scenePos, QGraphicsItem*)
{
    StickyPoint point;
    point.line = this;
    point.point = QPointF(scenePos.x(), origin().y());
    point.index = items.size();
    // In a run the order is settled at its end.
    if (runs > 0)
        return point;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->scenePos().x() >= scenePos.x()) {
            point.index = i;
            break;
        }
    }
    return point;
}

QGraphicsItem* StickyFreeLine::itemAt(const StickyPoint& point)
{
    return point.index >= 0 && point.index < items.size() ? items[point.index] : nullptr;
}

void StickyFreeLine::insertItem(const StickyPoint& point, QGraphicsItem* item)
{
    items.insert(runs > 0 ? int(items.size()) : std::clamp(point.index, 0, int(items.size())), item);
    members.insert(item);
    item->setPos(point.point);
    if (runs > 0)
        movedInRun = true;
    else
        sortItems();
}

void StickyFreeLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    item->setPos(point.point);
    if (runs > 0)
        movedInRun = true;
    else
        sortItems();
}

void StickyFreeLine::removeItems(const QSet<QGraphicsItem*>& gone)
{
    items.erase(
        std::remove_if(items.begin(), items.end(), [&gone](QGraphicsItem* item) { return gone.contains(item); }),
        items.end());
    for (QGraphicsItem* item : gone)
        members.remove(item);
}

bool StickyFreeLine::beginRun()
{
    ++runs;
    return true;
}

void StickyFreeLine::endRun()
{
    if (runs <= 0 || --runs > 0)
        return;
    if (std::exchange(movedInRun, false))
        updateLayout(nullptr);
}

void StickyFreeLine::updateLayoutInner(QGraphicsItem*)
{
    if (items.isEmpty())
        return;
    sortItems();
    // keepAlong() and the line's y in one pass, each item moved once if at all: a long line is laid out after every
    // run of moves, and each pass over it reads every item anew.
    const QPointF from = origin();
    for (QGraphicsItem* item : qAsConst(items)) {
        const QPointF at = item->pos();
        const QPointF kept(std::max(from.x(), at.x()), from.y());
        if (kept != at)
            item->setPos(kept);
    }
}

void StickyFreeLine::keepAlong()
{
    if (items.isEmpty())
        return;
    sortItems();
    for (QGraphicsItem* item : qAsConst(items))
        item->setX(std::max(origin().x(), item->pos().x()));
}

void StickyFreeLine::sortItems()
{
    // By scene x, keeping the order of equals; each x is read once, since a layout sorts on every move of a slave.
    keyed.clear();
    keyed.reserve(std::size_t(items.size()));
    for (QGraphicsItem* item : qAsConst(items))
        keyed.emplace_back(item->scenePos().x(), item);
    const auto byX = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(keyed.begin(), keyed.end(), byX))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), byX);
    for (int i = 0; i < items.size(); ++i)
        items[i] = keyed[std::size_t(i)].second;
}

#include "moc_StickyFreeLine.cpp"
