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

void StickyMagneticLine::applyResized()
{
    if (resized.isEmpty())
        return;
    if (edgesKnown && edgesWhole) {
        // Every room is known while the edges are: a told item whose room stayed changes nothing.
        for (const QGraphicsItem* item : qAsConst(resized)) {
            // An item appended since the edges were worked out is measured when they are extended.
            const int index = indexOf(item);
            if (index < 0 || std::isnan(rooms[std::size_t(index)]))
                continue;
            const double room = itemDuration(items[index]);
            if (room != rooms[std::size_t(index)]) {
                rooms[std::size_t(index)] = room;
                edgesKnown = false;
                forgetBoundaries();
            }
        }
    } else {
        for (int i = 0; i < items.size(); ++i) {
            if (resized.contains(items[i]))
                rooms[std::size_t(i)] = UnknownRoom;
        }
        forgetBoundaries();
        forgetEdges();
    }
    resized.clear();
}

bool StickyMagneticLine::wholeEdges()
{
    const auto whole = [](double value) { return std::abs(value) < 4e15 && std::floor(value) == value; };
    // Items appended since the edges were worked out extend them.
    int from = int(edges.size()) - 1;
    if (!edgesKnown || edgesOriginX != origin().x()) {
        ++edgePasses;
        edges.assign(1, origin().x());
        edgesWhole = whole(origin().x());
        from = 0;
    } else if (from == items.size()) {
        return edgesWhole;
    }
    for (int i = from; i < items.size(); ++i) {
        const double room = roomAt(i);
        edgesWhole = edgesWhole && room > 0 && whole(room);
        edges.push_back(edges.back() + room);
    }
    edgesWhole = edgesWhole && whole(edges.back()) && members.size() == items.size();
    edgesOriginX = origin().x();
    edgesKnown = true;
    return edgesWhole;
}

int StickyMagneticLine::indexOf(const QGraphicsItem* item)
{
    if (!members.contains(item))
        return -1;
    if (!(edgesKnown && edgesWhole))
        return int(items.indexOf(const_cast<QGraphicsItem*>(item)));
    // Whole edges hold each item once. The items are mostly asked for in the line's order (a reconcile walks them by
    // time), so the one after the last found is tried first, and the first few others are looked for along the line:
    // the table of every item's index, made anew after each change of order, cost a small edit of a long line more
    // than its searches. Past those few, the table answers.
    for (const int guess : { lastIndex + 1, lastIndex }) {
        if (guess >= 0 && guess < items.size() && items[guess] == item) {
            lastIndex = guess;
            return guess;
        }
    }
    if (!indexKnown && lookedAlong < 4) {
        ++lookedAlong;
        lastIndex = int(items.indexOf(const_cast<QGraphicsItem*>(item)));
        return lastIndex;
    }
    if (!indexKnown) {
        indices.clear();
        indices.reserve(items.size());
        for (int i = 0; i < items.size(); ++i)
            indices.insert(items[i], i);
        indexKnown = true;
    }
    lastIndex = indices.value(item, -1);
    return lastIndex;
}

const std::vector<double>& StickyMagneticLine::boundariesWithout(QGraphicsItem* item)
{
    if (boundariesKnown && boundariesLeaveOut == item && boundariesOrigin == origin())
        return boundaries;
    ++edgePasses;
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
    applyResized();

    // The greatest slot edge not above the pointer; the first one when the pointer lies left of all of them.
    if (wholeEdges()) {
        // Whole numbers add and subtract exactly: without the item at `out`, the edges are those up to its left edge,
        // then each later one less its room. They rise strictly.
        const int out = item ? indexOf(item) : -1;
        const double room = out >= 0 ? rooms[std::size_t(out)] : 0;
        const auto edge
            = [&](int j) { return out < 0 || j <= out ? edges[std::size_t(j)] : edges[std::size_t(j) + 1] - room; };
        int low = 0;
        int high = int(edges.size()) - (out >= 0 ? 1 : 0); // the count of edges
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (edge(middle) <= scenePos.x())
                low = middle + 1;
            else
                high = middle;
        }
        point.index = low > 0 ? low - 1 : 0;
        point.point.setX(edge(point.index));
        return point;
    }
    const std::vector<double>& without = boundariesWithout(item);
    auto chosen = std::upper_bound(without.begin(), without.end(), scenePos.x());
    if (chosen != without.begin())
        --chosen;
    point.point.setX(*chosen);
    point.index = int(chosen - without.begin());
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
    const bool twice = members.contains(item);
    items.insert(at, item);
    rooms.insert(rooms.begin() + at, UnknownRoom);
    members.insert(item);
    forgetBoundaries();
    // An item appended leaves the kept edges and indices of the others as they are.
    if (at + 1 < items.size() || twice)
        forgetEdges();
    else if (indexKnown)
        indices.insert(item, at);
}

void StickyMagneticLine::moveItem(const StickyPoint& point, QGraphicsItem* item)
{
    const int from = indexOf(item);
    if (from < 0 || point.index < 0 || point.index >= items.size() || from == point.index)
        return;
    items.move(from, point.index);
    const double room = rooms[std::size_t(from)];
    rooms.erase(rooms.begin() + from);
    rooms.insert(rooms.begin() + point.index, room);
    forgetBoundaries();
    forgetEdges();
}

void StickyMagneticLine::removeItems(const QSet<QGraphicsItem*>& gone)
{
    QList<QGraphicsItem*> kept;
    kept.reserve(items.size());
    std::size_t keptRooms = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (gone.contains(items[i]))
            continue;
        kept.append(items[i]);
        rooms[keptRooms++] = rooms[std::size_t(i)];
    }
    items.swap(kept);
    rooms.resize(keptRooms);
    for (QGraphicsItem* item : gone) {
        members.remove(item);
        resized.remove(item);
    }
    forgetBoundaries();
    forgetEdges();
}

void StickyMagneticLine::itemResized(QGraphicsItem* item)
{
    if (members.contains(item))
        resized.insert(item);
}

void StickyMagneticLine::updateLayoutInner(QGraphicsItem*)
{
    forgetBoundaries(); // whatever changed the items' room since the last search ends before a layout
    forgetEdges();
    resized.clear();
    // Each item is measured anew here, so that a layout also mends a room that changed unannounced.
    double x = origin().x();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->pos() != QPointF(x, origin().y())) {
            ++itemMoves;
            items[i]->setPos(x, origin().y());
        }
        rooms[std::size_t(i)] = itemDuration(items[i]);
        x += rooms[std::size_t(i)];
    }
}

#include "moc_StickyMagneticLine.cpp"
