/*
 * Adapts sticky dragging to the timeline's tracks: which clips move together, how they line up
 * under the pointer, where they may land and how they are inserted. startDrag() records the rows
 * and the span of the dragged group; searchPointCorrection() and the drop methods rely on these
 * values until finishDrag() clears them. A drop on the video track goes to the base class, one on
 * the lane it came from can keep its row pattern, and other accepted drops insert the items one by
 * one at their old distances.
 */
#include "ClipMoveController.h"

#include "ClipItem.h"
#include "ItemOrders.h"
#include "LineLinksSynchronizer.h"
#include "PlaceholderItem.h"
#include "StickyMultiLine.h"
#include "TimelineGraphicsView.h"

#include "Timeline/Clip.h"

#include <QPair>

#include <algorithm>
#include <cmath>
#include <limits>

TimelineScene::ClipMoveController::ClipMoveController(TimelineScene* scene, QObject*)
    : StickyMoveController(nullptr)
    , scene(scene)
{
    // Made here, these run before the scene's own handlers of the two signals.
    connect(this, &StickyMoveController::dragStarted, this, [this] {
        // Reached through this because the constructor's parameter of the same name hides the
        // member and is not captured.
        LineLinksSynchronizer* links = this->scene->linksSynchronizer();
        if (!links)
            return;
        for (QGraphicsItem* item : qAsConst(draggedItems))
            links->ignoreRestore(item);
        for (QGraphicsItem* item : followers.keys())
            links->ignoreRestore(item);
    });
    connect(this, &StickyMoveController::dragFinished, this, [this] {
        if (LineLinksSynchronizer* links = this->scene->linksSynchronizer())
            links->storeLinks();
    });
}

Timeline::TrackType TimelineScene::ClipMoveController::trackOf(QGraphicsItem* item) const
{
    return scene->tapeTrack(findLine(item));
}

Timeline::ClipTiming TimelineScene::ClipMoveController::modelTiming(QGraphicsItem* item) const
{
    const auto* clipItem = dynamic_cast<const ClipItem*>(item);
    if (!clipItem)
        return Timeline::ClipTiming();
    const Timeline::Object* timeline = scene->timeline();
    if (timeline && clipItem->clip()) {
        // The timeline's entry comes first because it does not depend on where a drag has put the
        // item; the scene's own reading serves clips the timeline does not hold.
        const auto found = timeline->clips.find(clipItem->clip());
        if (found != timeline->clips.end())
            return found->second;
    }
    return clipItem->timing();
}

QList<QGraphicsItem*> TimelineScene::ClipMoveController::itemsToMove(QGraphicsItem* item) const
{
    const QList<QGraphicsItem*> base = StickyMoveController::itemsToMove(item);
    if (base.isEmpty())
        return base;
    const Timeline::TrackType source = trackOf(item);
    LineLinksSynchronizer* links = scene->linksSynchronizer();
    QList<QGraphicsItem*> result;
    for (QGraphicsItem* member : base) {
        // The grabbed item's track decides. Video clips move only if a video clip was grabbed, and
        // then bring all their slaves; own audio in the selection moves by itself only if own
        // audio was grabbed. Grabbing a title with a video clip selected thus leaves the video
        // clip in place.
        switch (trackOf(member)) {
        case Timeline::VideoAudioTrack:
            if (source == Timeline::VideoAudioTrack)
                result << member;
            break;
        case Timeline::VideoTrack:
            if (source == Timeline::VideoTrack) {
                if (links) {
                    for (QGraphicsItem* slave : links->slaves(member)) {
                        if (!result.contains(slave))
                            result << slave;
                    }
                }
                result << member;
            }
            break;
        default:
            result << member;
            break;
        }
    }
    std::stable_sort(result.begin(), result.end(),
        ClipOrderT<QGraphicsItem*>([this](QGraphicsItem* const& member) { return modelTiming(member); }));
    // A selected clip that is also a slave of a selected video clip can be listed twice.
    // std::unique removes neighbouring repeats only, so it has to follow the sort.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void TimelineScene::ClipMoveController::alignDraggedItems(
    const QList<QGraphicsItem*>& items, QGraphicsItem* grabbed) const
{
    if (items.isEmpty() || !sourceLine)
        return;
    // On a lane of levels the dragged clips stay on their own rows: the group keeps its rows, gaps included, and the
    // drop gives it the rows it shows.
    if (scene->tapeTrack(sourceLine) != Timeline::VideoTrack)
        return;
    const int i = items.indexOf(grabbed);
    if (i < 0)
        return; // the grabbed item is not among them: the items stay where they are
    // Every other item gets the grabbed item's index plus its distance in the list: with the third
    // of four at index 5, the others go to 3, 4 and 6. The layout is updated once, after all have
    // their index.
    const StickyLine::StickyPoint p = sourceLine->itemPoint(grabbed);
    for (int k = i - 1; k >= 0; --k) {
        StickyLine::StickyPoint at = p;
        at.index = p.index - (i - k);
        sourceLine->moveItem(at, items[k]);
    }
    for (int k = i + 1; k < items.size(); ++k) {
        StickyLine::StickyPoint at = p;
        at.index = p.index + (k - i);
        sourceLine->moveItem(at, items[k]);
    }
    sourceLine->updateLayout(nullptr);
}

QGraphicsItem* TimelineScene::ClipMoveController::createPlaceholder(
    QGraphicsItem* parent, const QList<QGraphicsItem*>& items) const
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    if (!items.isEmpty()) {
        const auto* first = dynamic_cast<const ClipItem*>(items.front());
        // The rectangle spans the whole group, gaps included: items covering 1000 to 3000 and 3500
        // to 4500 give a width of 3500. An empty list gives a placeholder of size zero.
        left = first ? double(first->timing().timestamp) : items.front()->scenePos().x();
        top = items.front()->scenePos().y();
        for (QGraphicsItem* item : items) {
            const QRectF bounds = item->boundingRect();
            left = std::min(left, item->scenePos().x());
            top = std::min(top, item->scenePos().y());
            right = std::max(right, item->mapToScene(bounds.topRight()).x());
            bottom = std::max(bottom, item->mapToScene(bounds.bottomRight()).y());
        }
    }
    return new PlaceholderItem(QRectF(0, 0, right - left, bottom - top), parent);
}

bool TimelineScene::ClipMoveController::pointCompare(const QPointF& reference, const QPointF& a, const QPointF& b) const
{
    const TimelineGraphicsView* view = scene ? scene->graphicsView() : nullptr;
    if (!view)
        return pointCompareInner(reference, a, b);
    // Compared in viewport pixels, so the choice follows what is seen at the current zoom. The
    // factor 200 makes rows count far more than time: 10 pixels down weigh 20000, about as much as
    // 141 pixels sideways.
    const QPoint r = view->mapFromScene(reference);
    const auto measure = [&r](const QPoint& p) {
        const double dx = p.x() - r.x();
        const double dy = p.y() - r.y();
        return dx * dx + 200.0 * dy * dy;
    };
    return measure(view->mapFromScene(a)) < measure(view->mapFromScene(b));
}

bool TimelineScene::ClipMoveController::pointCompareInner(
    const QPointF& reference, const QPointF& a, const QPointF& b) const
{
    const auto measure = [&reference](const QPointF& p) {
        const double dx = p.x() - reference.x();
        const double dy = p.y() - reference.y();
        return dx * dx + 200.0 * dy * dy;
    };
    return measure(a) < measure(b);
}

QPointF TimelineScene::ClipMoveController::searchPointCorrection(StickyLine* line, const QPointF& pos) const
{
    const Timeline::TrackType track = scene ? scene->tapeTrack(line) : Timeline::NoTrack;
    if (!scene || track == Timeline::VideoTrack || track == Timeline::FreeAudioTrack)
        return pos;
    // dragSpan reaches from the first to the last start in the group, so a first item kept at this
    // limit leaves the last one starting MIN_DURATION before the video's end. A group wider than
    // the video makes the limit negative. The video and free-audio tracks have no such limit.
    const double limit = double(scene->videoDuration()) - dragSpan - Timeline::Clip::MIN_DURATION;
    return QPointF(std::min(pos.x(), limit), pos.y());
}

void TimelineScene::ClipMoveController::dropDraggedItems(
    const QList<QGraphicsItem*>& items, StickyLine::StickyPoint point)
{
    const Timeline::TrackType track = scene->tapeTrack(point.line);
    if (track == Timeline::VideoTrack) {
        // The placeholder holds the dropped items' room: it leaves first, so that the layout that places them moves
        // no item after them. The slots left of the drop stay as they are, so the items land where they would beside
        // it; with it still there every later item moved on by their room and back, each taking its slaves along.
        if (placeholder && point.line->contains(placeholder))
            point.line->removeItem(placeholder);
        StickyMoveController::dropDraggedItems(items, point);
        return;
    }
    if (track < Timeline::VideoAudioTrack || track > Timeline::FreeAudioTrack || items.isEmpty())
        return;
    // The group's top left corner, perhaps from two different items. It is taken once before any
    // insertion, and each item keeps its distance to it: starts of 1000 and 3000 dropped at 5000
    // become 5000 and 7000.
    const QPointF anchor((*std::min_element(items.begin(), items.end(), XOrder()))->scenePos().x(),
        (*std::min_element(items.begin(), items.end(), YOrder()))->scenePos().y());
    QList<QGraphicsItem*> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), YXOrder());
    auto* levels = dynamic_cast<StickyMultiLine*>(point.line);
    if (levels && point.line == sourceLine && grabbedItem && rowsAtStart.contains(grabbedItem)) {
        dropOnRows(*levels, sorted, point.point - anchor);
        return;
    }
    for (QGraphicsItem* item : qAsConst(sorted)) {
        const QPointF q = item->scenePos() + point.point - anchor;
        StickyLine::StickyPoint at = point.line->findStickyPoint(q, item);
        // Own audio keeps the exact point computed for it rather than the one the line suggests.
        if (track == Timeline::VideoAudioTrack)
            at.point = q;
        point.line->insertItem(at, item);
    }
}

void TimelineScene::ClipMoveController::dropOnRows(
    StickyMultiLine& lane, const QList<QGraphicsItem*>& items, const QPointF& offset)
{
    // As many rows as the pointer went up or down, never below the lowest row.
    const double step = lane.levelY(1) - lane.levelY(0);
    // Rounded to the nearest row, and dividing by the signed step works whichever way rows are
    // stacked: with a step of -30, a move of -60 gives 2 rows and one of -40 gives 1.
    int shift = step != 0 ? int(std::lround((grabbedItem->scenePos().y() - grabbedFrom) / step)) : 0;
    int lowest = std::numeric_limits<int>::max();
    for (QGraphicsItem* item : items)
        lowest = std::min(lowest, rowsAtStart.value(item, 0));
    // With the lowest dragged clip on row 1, a shift of -3 becomes -1, so the group stops at row 0
    // with its pattern intact.
    shift = std::max(shift, -lowest);
    QList<QPair<StickyLine::StickyPoint, QGraphicsItem*>> dropped;
    for (QGraphicsItem* item : items) {
        StickyLine::StickyPoint at = lane.findStickyPoint(item->scenePos() + offset, item);
        // The line's suggestion is kept for everything but the row, which comes from the start of
        // the drag; y must then be set to match that row.
        at.level = rowsAtStart.value(item, 0) + shift;
        at.point.setY(lane.levelY(at.level));
        dropped.append({ at, item });
    }
    // Handed over in one call together with the old rows, so the lane can settle all of them at
    // once.
    lane.insertItems(dropped, rowsAtStart);
}

void TimelineScene::ClipMoveController::startDrag(QGraphicsItem* item)
{
    // The rows of a lane of levels before the dragged clips leave it: the clips that stay close up behind them while
    // the drag runs, and take their rows back when the drag ends on this lane.
    rowsAtStart.clear();
    if (dynamic_cast<StickyMultiLine*>(sourceLine)) {
        for (QGraphicsItem* member : *sourceLine)
            rowsAtStart.insert(member, sourceLine->itemLevel(member));
        grabbedFrom = item->scenePos().y();
    }
    StickyMoveController::startDrag(item);
    if (draggedItems.isEmpty())
        return;
    // Measured between starts, so the length of the last clip does not count; a single dragged
    // item gives 0.
    const auto [least, greatest] = std::minmax_element(draggedItems.begin(), draggedItems.end(), XOrder());
    dragSpan = (*greatest)->scenePos().x() - (*least)->scenePos().x();
}

void TimelineScene::ClipMoveController::finishDrag()
{
    // The recorded rows and span are read by the drop and search methods, so they are reset after
    // the base class has finished.
    StickyMoveController::finishDrag();
    dragSpan = 0;
    rowsAtStart.clear();
}

#include "moc_ClipMoveController.cpp"
