/*
 * Supplies the defaults of a one-level line and the layout cycle that subclasses plug into. A new
 * origin, a new direction and an explicit request all pass through layOut(), which has the
 * subclass place its items, announces the end of the outermost layout and then measures the
 * height.
 */
#include "StickyLine.h"

#include <QGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

StickyLine::StickyLine(QObject* parent)
    : QObject(parent)
{ }

bool StickyLine::isAcceptable(const QList<QGraphicsItem*>&) const
{
    return true;
}

StickyLine::StickyPoint StickyLine::itemPoint(QGraphicsItem* item)
{
    StickyPoint point;
    point.line = this;
    point.point = item->scenePos();
    const ConstIterator first = std::as_const(*this).begin();
    const ConstIterator last = std::as_const(*this).end();
    const ConstIterator found = std::find(first, last, item);
    point.index = found == last ? -1 : int(found - first);
    return point;
}

void StickyLine::itemResized(QGraphicsItem*) { }

int StickyLine::itemLevel(const QGraphicsItem*) const
{
    return 0;
}

double StickyLine::levelY(int) const
{
    return lineOrigin.y();
}

bool StickyLine::beginRun()
{
    return false;
}

void StickyLine::endRun() { }

void StickyLine::onDragStarted(const StickyPoint&) { }

void StickyLine::onDragFinished() { }

bool StickyLine::placeholderNeeded() const
{
    return true;
}

double StickyLine::height() const
{
    bool found = false;
    double farthest = 0;
    for (auto item = begin(); item != end(); ++item) {
        const QRectF bounds = (*item)->boundingRect();
        const double y
            = (*item)->mapToScene(direction == Down ? bounds.bottomLeft() : bounds.topLeft()).y() - lineOrigin.y();
        if (!found || std::abs(y) > std::abs(farthest)) {
            farthest = y;
            found = true;
        }
    }
    // Upward distances are negative in scene coordinates: with the origin at y 100 and the
    // farthest top edge at 40, -60 becomes a height of 60.
    return direction == Down ? farthest : -farthest;
}

void StickyLine::setVerticalDirection(VerticalDirection value)
{
    if (value == direction)
        return;
    direction = value;
    layOut(nullptr);
}

void StickyLine::setOrigin(const QPointF& point)
{
    const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-12; };
    if (same(point.x(), lineOrigin.x()) && same(point.y(), lineOrigin.y()))
        return;
    lineOrigin = point;
    layOut(nullptr);
}

void StickyLine::updateLayout(QGraphicsItem* item)
{
    layOut(item);
}

void StickyLine::layOut(QGraphicsItem* item)
{
    ++layouts;
    updateLayoutInner(item);
    // A layout started from within updateLayoutInner() raises the count to 2 and ends at 1, so
    // only the outer one emits.
    if (--layouts == 0)
        emit laidOut();
    // Measured after laidOut(), so the height includes what directly connected slots changed.
    refreshHeight();
}

void StickyLine::refreshHeight()
{
    if (!heightTracking)
        return;
    const double now = height();
    // qFuzzyCompare() is relative and unreliable near zero, so two heights near zero are matched
    // separately.
    const bool same = (qFuzzyIsNull(now) && qFuzzyIsNull(lastHeight)) || qFuzzyCompare(now, lastHeight);
    if (same)
        return;
    // Stored before the signal, so a slot that lays the line out again does not report the same
    // height twice.
    lastHeight = now;
    emit heightChanged(now);
}

#include "moc_StickyLine.cpp"
