#include "StickyMagneticLine.h"

#include <QGraphicsItem>

#include <algorithm>
#include <vector>

StickyMagneticLine::StickyMagneticLine(QObject* parent)
    : StickyLine(parent)
{ }

bool StickyMagneticLine::contains(const QGraphicsItem* item) const
{
    return members.contains(item);
}

double StickyMagneticLine::itemDuration(QGraphicsItem* item) const
{
    return item->boundingRect().width();
}

const std::vector<double>& StickyMagneticLine::boundariesWithout(QGraphicsItem* item)
{
    if (boundariesKnown && boundariesLeaveOut == item && boundariesOrigin == origin())
        return boundaries;
    boundaries.clear();
    boundaries.push_back(origin().x());
    double x = origin().x();
    for (QGraphicsItem* other : qAsConst(items)) {
        if (other == item)
            continue;
        x += itemDuration(other);
        boundaries.push_back(x);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    boundariesLeaveOut = item;
    boundariesOrigin = origin();
    boundariesKnown = true;
    return boundaries;
}

StickyLine::StickyPoint StickyMagneticLine::findStickyPoint(const QPointF& scenePos, QGraphicsItem* item)
{
    StickyPoint point;
    point.line = this;
    point.point = origin();
    point.index = 0;
    if (items.isEmpty())
        return point;

    // The greatest slot edge not above the pointer; the first one when the pointer lies left of all of them.
    const std::vector<double>& edges = boundariesWithout(item);
    auto chosen = std::upper_bound(edges.begin(), edges.end(), scenePos.x());
    if (chosen != edges.begin())
        --chosen;
    point.point.setX(*chosen);
    point.index = int(chosen - edges.begin());
    return point;
}

StickyLine::StickyPoint StickyMagneticLine::itemPoint(QGraphicsItem* item)
{
    StickyPoint point;
    point.line = this;
    point.point = item->scenePos();
    point.index = items.indexOf(item);
    return point;
}

QGraphicsItem* StickyMagneticLine::itemAt(const StickyPoint& point)
{
    if (items.isEmpty())
        return nullptr;
    return items[std::clamp(point.index, 0, int(items.size()) - 1)];
}

void StickyMagneticLine::insertItem(const StickyPoint& point, QGraphicsItem* item)
{
    if (point.index >= 0 && point.index < items.size())
        items.insert(point.index, item);
    else
        items.append(item);
    members.insert(item);
    forgetBoundaries();
}

void StickyMagneticLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    const int from = items.indexOf(item);
    if (from < 0 || point.index < 0 || point.index >= items.size())
        return;
    items.move(from, point.index);
    forgetBoundaries();
}

void StickyMagneticLine::removeItem(QGraphicsItem* item)
{
    items.removeAll(item);
    members.remove(item);
    forgetBoundaries();
}

void StickyMagneticLine::itemResized(QGraphicsItem*)
{
    forgetBoundaries();
}

void StickyMagneticLine::updateLayoutInner(QGraphicsItem*)
{
    forgetBoundaries(); // whatever changed the items' room since the last search ends before a layout
    double x = origin().x();
    for (QGraphicsItem* item : qAsConst(items)) {
        item->setPos(x, origin().y());
        x += itemDuration(item);
    }
}

#include "moc_StickyMagneticLine.cpp"
