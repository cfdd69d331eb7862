#include "StickyMagneticLine.h"

#include <QGraphicsItem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double UnknownRoom = std::numeric_limits<double>::quiet_NaN();

} // namespace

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

double StickyMagneticLine::roomAt(int index)
{
    double& room = rooms[std::size_t(index)];
    if (std::isnan(room))
        room = itemDuration(items[index]);
    return room;
}

const std::vector<double>& StickyMagneticLine::boundariesWithout(QGraphicsItem* item)
{
    if (boundariesKnown && boundariesLeaveOut == item && boundariesOrigin == origin())
        return boundaries;
    boundaries.clear();
    boundaries.push_back(origin().x());
    double x = origin().x();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i] == item)
            continue;
        x += roomAt(i);
        boundaries.push_back(x);
    }
    // Rooms are seldom negative, and the edges then come in order already.
    if (!std::is_sorted(boundaries.begin(), boundaries.end()))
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
    const int at = point.index >= 0 && point.index < items.size() ? point.index : int(items.size());
    items.insert(at, item);
    rooms.insert(rooms.begin() + at, UnknownRoom);
    members.insert(item);
    forgetBoundaries();
}

void StickyMagneticLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    const int from = items.indexOf(item);
    if (from < 0 || point.index < 0 || point.index >= items.size())
        return;
    items.move(from, point.index);
    const double room = rooms[std::size_t(from)];
    rooms.erase(rooms.begin() + from);
    rooms.insert(rooms.begin() + point.index, room);
    forgetBoundaries();
}

void StickyMagneticLine::removeItem(QGraphicsItem* item)
{
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        if (items[i] == item) {
            items.removeAt(i);
            rooms.erase(rooms.begin() + i);
        }
    }
    members.remove(item);
    forgetBoundaries();
}

void StickyMagneticLine::itemResized(QGraphicsItem* item)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i] == item)
            rooms[std::size_t(i)] = UnknownRoom;
    }
    forgetBoundaries();
}

void StickyMagneticLine::updateLayoutInner(QGraphicsItem*)
{
    forgetBoundaries(); // whatever changed the items' room since the last search ends before a layout
    // Each item is measured anew here, so that a layout also mends a room that changed unannounced.
    double x = origin().x();
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setPos(x, origin().y());
        rooms[std::size_t(i)] = itemDuration(items[i]);
        x += rooms[std::size_t(i)];
    }
}

#include "moc_StickyMagneticLine.cpp"
