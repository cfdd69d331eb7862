/*
 * Holds a drag's starting point in an optional that onDragStarted() fills, findStickyPoint()
 * prefers to the free search and onDragFinished() empties; drags begun on other lines leave it
 * unset.
 */
#include "StickyLockedLine.h"

StickyLockedLine::StickyLockedLine(QObject* parent)
    : StickyFreeLine(parent)
{ }

void StickyLockedLine::onDragStarted(const StickyPoint& point)
{
    if (point.line == this)
        lockedPoint = point;
}

void StickyLockedLine::onDragFinished()
{
    lockedPoint.reset();
}

StickyLine::StickyPoint StickyLockedLine::findStickyPoint(const QPointF& scenePos, QGraphicsItem* item)
{
    if (lockedPoint)
        return *lockedPoint;
    return StickyFreeLine::findStickyPoint(scenePos, item);
}

#include "moc_StickyLockedLine.cpp"
