/*
 * Compares items by scene position, so items with different parents can be ordered together, and
 * clips by the timing looked up in the timeline's map at each call.
 */
#include "ItemOrders.h"

#include <QGraphicsItem>

#include <functional>
#include <tuple>

bool XOrder::operator()(const QGraphicsItem* a, const QGraphicsItem* b) const
{
    return a->scenePos().x() < b->scenePos().x();
}

bool YOrder::operator()(const QGraphicsItem* a, const QGraphicsItem* b) const
{
    return a->scenePos().y() < b->scenePos().y();
}

bool YXOrder::operator()(const QGraphicsItem* a, const QGraphicsItem* b) const
{
    const QPointF pa = a->scenePos();
    const QPointF pb = b->scenePos();
    if (pa.y() < pb.y())
        return true;
    if (pb.y() < pa.y())
        return false;
    // Reached when neither y is smaller, so x decides only within one row.
    return pa.x() < pb.x();
}

bool ClipTimingOrder::operator()(const Timeline::ClipTiming& a, const Timeline::ClipTiming& b) const
{
    // The first difference decides: on one track, level 0 at 9000 goes before level 1 at 0.
    return std::make_tuple(static_cast<int>(a.track), a.trackLevel, a.timestamp)
        < std::make_tuple(static_cast<int>(b.track), b.trackLevel, b.timestamp);
}

bool ClipOrder::operator()(const Timeline::Clip* a, const Timeline::Clip* b) const
{
    const auto& clips = timeline->clips;
    const auto ta = clips.find(a);
    const auto tb = clips.find(b);
    const bool hasA = ta != clips.end();
    const bool hasB = tb != clips.end();
    if (hasA && hasB)
        return ClipTimingOrder()(ta->second, tb->second);
    if (hasA != hasB)
        return hasA;
    // std::less orders unrelated pointers consistently, which a plain < does not guarantee.
    return std::less<const Timeline::Clip*>()(a, b);
}
