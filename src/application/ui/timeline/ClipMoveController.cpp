#include "ClipMoveController.h"

#include "ClipItem.h"
#include "GraphicsItemLeveler.h"
#include "ItemOrders.h"
#include "LineLinksSynchronizer.h"
#include "PlaceholderItem.h"
#include "TimelineGraphicsView.h"

#include "Timeline/Clip.h"

#include <algorithm>
#include <map>

TimelineScene::ClipMoveController::ClipMoveController(TimelineScene* scene, QObject*)
    : StickyMoveController(nullptr)
    , scene(scene)
{
    // Made here, these run before the scene's own handlers of the two signals.
    connect(this, &StickyMoveController::dragStarted, this, [this] {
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
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void TimelineScene::ClipMoveController::alignDraggedItems(
    const QList<QGraphicsItem*>& items, QGraphicsItem* grabbed) const
{
    if (items.isEmpty() || !sourceLine)
        return;
    const Timeline::TrackType source = scene->tapeTrack(sourceLine);
    if (source == Timeline::VideoTrack) {
        const int i = items.indexOf(grabbed);
        if (i < 0)
            return; // the grabbed item is not among them: the items stay where they are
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
        return;
    }
    GraphicsItemLeveler::Levels levels;
    for (QGraphicsItem* item : items) {
        const Timeline::ClipTiming timing = modelTiming(item);
        if (timing.track == source)
            levels[timing.trackLevel].insert(item);
    }
    GraphicsItemLeveler::activate(levels, nullptr);
    auto grabbedLevel = levels.end();
    for (auto level = levels.begin(); level != levels.end(); ++level) {
        if (std::find(level->second.begin(), level->second.end(), grabbed) != level->second.end()) {
            grabbedLevel = level;
            break;
        }
    }
    if (grabbedLevel == levels.end())
        return; // the grabbed item is not among the levelled items: the items stay where they are
    const int g = grabbedLevel->first;
    const double y = grabbed->pos().y();
    const TimelineStyle* style = scene->timelineStyle();
    const double h = style ? style->multiTrackLevelHeight() : 0;
    const auto above = levels.upper_bound(g);
    const int a = above == levels.end() ? g + 1 : above->first;
    for (const auto& [k, onLevel] : levels) {
        double levelY = y;
        if (k < g)
            levelY = y - (g - k) * h;
        else if (k > g)
            levelY = y + (k + 1 - a) * h;
        for (QGraphicsItem* item : onLevel)
            item->setY(levelY);
    }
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
    const double limit = double(scene->videoDuration()) - dragSpan - Timeline::Clip::MIN_DURATION;
    return QPointF(std::min(pos.x(), limit), pos.y());
}

void TimelineScene::ClipMoveController::dropDraggedItems(
    const QList<QGraphicsItem*>& items, StickyLine::StickyPoint point)
{
    const Timeline::TrackType track = scene->tapeTrack(point.line);
    if (track == Timeline::VideoTrack) {
        StickyMoveController::dropDraggedItems(items, point);
        return;
    }
    if (track < Timeline::VideoAudioTrack || track > Timeline::FreeAudioTrack || items.isEmpty())
        return;
    const QPointF anchor((*std::min_element(items.begin(), items.end(), XOrder()))->scenePos().x(),
        (*std::min_element(items.begin(), items.end(), YOrder()))->scenePos().y());
    QList<QGraphicsItem*> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), YXOrder());
    for (QGraphicsItem* item : qAsConst(sorted)) {
        const QPointF q = item->scenePos() + point.point - anchor;
        StickyLine::StickyPoint at = point.line->findStickyPoint(q, item);
        if (track == Timeline::VideoAudioTrack)
            at.point = q;
        point.line->insertItem(at, item);
    }
}

void TimelineScene::ClipMoveController::startDrag(QGraphicsItem* item)
{
    StickyMoveController::startDrag(item);
    if (draggedItems.isEmpty())
        return;
    const auto [least, greatest] = std::minmax_element(draggedItems.begin(), draggedItems.end(), XOrder());
    dragSpan = (*greatest)->scenePos().x() - (*least)->scenePos().x();
}

void TimelineScene::ClipMoveController::finishDrag()
{
    StickyMoveController::finishDrag();
    dragSpan = 0;
}

#include "moc_ClipMoveController.cpp"
