#include "StickyFreeLine.h"

#include "ItemOrders.h"

#include <QGraphicsItem>

#include <algorithm>

StickyFreeLine::StickyFreeLine(QObject* parent)
    : StickyLine(parent)
{ }

bool StickyFreeLine::contains(const QGraphicsItem* item) const
{
    return items.contains(const_cast<QGraphicsItem*>(item));
}

StickyLine::StickyPoint StickyFreeLine::findStickyPoint(const QPointF& scenePos, QGraphicsItem*)
{
    StickyPoint point;
    point.line = this;
    point.point = QPointF(scenePos.x(), origin().y());
    point.index = items.size();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->scenePos().x() >= scenePos.x()) {
            point.index = i;
            break;
        }
    }
    return point;
}

StickyLine::StickyPoint StickyFreeLine::itemPoint(QGraphicsItem* item)
{
    StickyPoint point;
    point.line = this;
    point.point = item->scenePos();
    point.index = items.indexOf(item);
    return point;
}

QGraphicsItem* StickyFreeLine::itemAt(const StickyPoint& point)
{
    return point.index >= 0 && point.index < items.size() ? items[point.index] : nullptr;
}

void StickyFreeLine::insertItem(const StickyPoint& point, QGraphicsItem* item)
{
    items.insert(std::clamp(point.index, 0, int(items.size())), item);
    item->setPos(point.point);
    sortItems();
}

void StickyFreeLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    item->setPos(point.point);
    sortItems();
}

void StickyFreeLine::removeItem(QGraphicsItem* item)
{
    items.removeAll(item);
}

void StickyFreeLine::updateLayoutInner(QGraphicsItem*)
{
    if (items.isEmpty())
        return;
    sortItems();
    for (QGraphicsItem* item : qAsConst(items))
        item->setPos(std::max(origin().x(), item->pos().x()), origin().y());
}

void StickyFreeLine::sortItems()
{
    std::stable_sort(items.begin(), items.end(), XOrder());
}
