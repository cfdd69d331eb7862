// The playhead on the timeline scene, the mouse anchors that moving edges snap to, and the scene's mouse handling:
// click on a clip to seek, rubber-band selection on empty space, and autoscroll while something is dragged near the
// edge of the visible area.
#include "ClipItem.h"
#include "ClipLinksSynchronizer.h"
#include "ClipMoveController.h"
#include "MarkerItem.h"
#include "PlaceholderLineItem.h"
#include "ResizeDecoration.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"

#include "Korrin/Util/ScopedFlagInvert.h"

#include "Composition/Marker.h"
#include "Composition/Object.h"
#include "Composition/Range.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// The anchor of `anchors` nearest to `time`, the earlier one on a tie; `time` itself when there is none.
qint64 nearestIn(const std::map<Timeline::TrackType, std::set<qint64>>& anchors, Timeline::TrackType track, qint64 time)
{
    const auto found = anchors.find(track);
    if (found == anchors.end() || found->second.empty())
        return time;
    const std::set<qint64>& times = found->second;
    auto after = times.lower_bound(time);
    if (after == times.end())
        return *times.rbegin();
    if (after == times.begin())
        return *after;
    const qint64 before = *std::prev(after);
    const auto squared = [time](qint64 t) { return double(t - time) * double(t - time); };
    return squared(*after) < squared(before) ? *after : before;
}

// Prefers the video track's anchor: on a tie, and when the own track offers none but the time itself.
qint64 chooseAnchor(qint64 own, qint64 video, qint64 time)
{
    const auto squared = [time](qint64 t) { return double(t - time) * double(t - time); };
    if (video != time && (own == time || squared(video) <= squared(own)))
        return video;
    return own;
}

} // namespace

const Composition::Marker* TimelineScene::observedMarker() const
{
    const auto& known = Message::View<Composition::Marker>::knownObjects();
    const Timeline::Object* shown = timeline();
    if (shown && shown->composition && shown->composition->marker && known.count(shown->composition->marker))
        return shown->composition->marker;
    return known.empty() ? nullptr : known.begin()->first;
}

void TimelineScene::markerAdded(const Composition::Marker*)
{
    marker->show();
}

void TimelineScene::markerRemoved(const Composition::Marker*)
{
    marker->hide();
}

void TimelineScene::markerChanged(const Composition::Marker* changed)
{
    const Timeline::Object* shown = timeline();
    if (!shown || !changed || changed->parent != shown->composition)
        return;
    marker->setTime(changed->position);
    // Within a pass that moves items the marks wait for its end, when the items stand where the pass leaves them: the
    // look-up of the clips under the position asks the scene's index, which Qt builds anew after the pass moved many
    // items or changed the scene's rectangle, and an edit's release moved the position midway (a rebuild then, and
    // another for the new scene rectangle of the edit's echo).
    if (movePasses > 0)
        highlightWanted = true;
    else
        updatePlaybackHighlight();
    if (view->horizontalScrollBar()->isSliderDown())
        return;
    if (changed->user)
        followMarker = true;
    const bool visible = !visibleArea(marker).isNull();
    if (visible)
        followMarker = true;
    if (editInProgress()) {
        followMarker = false;
        return;
    }
    if (followMarker && !visible)
        centerOn(marker);
}

void TimelineScene::updatePlaybackHighlight()
{
    const Composition::Marker* current = observedMarker();
    if (!current)
        return;
    const qint64 position = current->position;
    // Every item the position falls on that the index sees: a clip's time and length are its item's x and width cut
    // to whole milliseconds, which lie within a millisecond of its edges.
    QSet<ClipItem*> candidates = playbackHighlighted + unseenClips;
    const QRectF column(double(position) - 2, -1e9, 4, 2e9);
    for (QGraphicsItem* found : items(column, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        auto* item = dynamic_cast<ClipItem*>(found);
        if (item && clipItems.value(item->clip()) == item)
            candidates.insert(item);
    }
    for (ClipItem* item : qAsConst(candidates)) {
        ++highlightChecks;
        const Timeline::ClipTiming t = item->timing();
        const bool under = t.duration > 0 && position >= t.timestamp && position <= t.timestamp + t.duration;
        const int bits = under ? item->highlight() | ClipItem::PlaybackHighlight
                               : item->highlight() & ~ClipItem::PlaybackHighlight;
        if (under)
            playbackHighlighted.insert(item);
        else
            playbackHighlighted.remove(item);
        if (bits != item->highlight())
            item->setHighlight(bits);
    }
}

void TimelineScene::clipItemSeenChanged(ClipItem* item)
{
    // Items that leave (or never were in) the scene's list of clips are no concern of it.
    if (!item->clip() || clipItems.value(item->clip()) != item)
        return;
    if (!item->isVisible() || item->opacity() < 1)
        unseenClips.insert(item);
    else
        unseenClips.remove(item);
}

QRectF TimelineScene::visibleArea(const QGraphicsItem* item) const
{
    return item->mapRectFromScene(visibleClipsArea()).intersected(item->boundingRect());
}

void TimelineScene::markerUserChange(qint64 time)
{
    time = std::max<qint64>(0, time);
    const Composition::Marker* current = observedMarker();
    if (!current || time == current->position)
        return;
    auto chain = markerChange(current);
    chain.value->position = time;
    chain.value->user = true;
}

void TimelineScene::updateMouseAnchors(int kinds, boost::function<bool(const Timeline::Clip*)> filter)
{
    anchorsStale = false;
    gatherMouseAnchors(kinds, filter);
}

void TimelineScene::mouseAnchorsChanged()
{
    // A running gesture snaps with what its start left out: it takes the anchors at once. Off a gesture they are
    // gathered when first asked for (a gesture's start gathers its own), as they would be now: an edit of a long
    // timeline gathered them for every change.
    if (mover->dragInProgress() || resizer->resizeInProgress())
        updateMouseAnchors(3, {});
    else
        anchorsStale = true;
}

const std::map<Timeline::TrackType, std::set<qint64>>& TimelineScene::mouseAnchorMap() const
{
    if (anchorsStale) {
        anchorsStale = false;
        gatherMouseAnchors(3, {});
    }
    return mouseAnchors;
}

void TimelineScene::gatherMouseAnchors(int kinds, const boost::function<bool(const Timeline::Clip*)>& filter) const
{
    mouseAnchors.clear();
    const Timeline::Object* shown = timeline();
    if (!shown)
        return;
    std::set<const Timeline::Clip*> excluded;
    if (mover->dragInProgress()) {
        for (QGraphicsItem* item : mover->currentDraggedItems()) {
            if (const auto* clipItem = dynamic_cast<const ClipItem*>(item))
                excluded.insert(clipItem->clip());
        }
    }
    if (resizer->resizeInProgress())
        excluded.insert(resizer->clipItem()->clip());
    // Gathered by track, sorted and then put in the sets in order: a set takes a sorted run in one pass, where an
    // insert of each anchor searched its tree.
    std::map<Timeline::TrackType, std::vector<qint64>> gathered;
    for (const auto& [clip, t] : shown->clips) {
        if (excluded.count(clip) || (!filter.empty() && filter(clip)))
            continue;
        std::vector<qint64>& anchors = gathered[t.track];
        const qint64 joint = t.timestamp + t.duration - t.transitionDuration;
        if (kinds & 1)
            anchors.push_back(t.timestamp);
        if (kinds & 2)
            anchors.push_back(t.timestamp + t.duration);
        if (kinds & 4)
            anchors.push_back(joint);
        if (kinds & 8) {
            anchors.push_back(t.timestamp);
            anchors.push_back(joint);
        }
    }
    for (auto& [track, anchors] : gathered) {
        std::sort(anchors.begin(), anchors.end());
        mouseAnchors[track] = std::set<qint64>(anchors.begin(), std::unique(anchors.begin(), anchors.end()));
    }
}

qint64 TimelineScene::findNearestAnchor(Timeline::TrackType track, qint64 time) const
{
    const auto& anchors = mouseAnchorMap();
    return chooseAnchor(nearestIn(anchors, track, time), nearestIn(anchors, Timeline::VideoTrack, time), time);
}

Timeline::TrackType TimelineScene::currentAnchorTrack() const
{
    Timeline::TrackType track = Timeline::NoTrack;
    if (mover->dragInProgress())
        track = tapeTrack(mover->currentDropPoint().line);
    else if (resizer->resizeInProgress())
        track = tapeTrack(links->findLine(resizer->clipItem()));
    // Items on the video lane never snap.
    return track == Timeline::VideoTrack ? Timeline::NoTrack : track;
}

void TimelineScene::applyMouseAnchors(QGraphicsSceneMouseEvent* event) const
{
    const Timeline::TrackType track = currentAnchorTrack();
    if (!mouseGrabberItem() || event->type() != QEvent::GraphicsSceneMouseMove || track == Timeline::NoTrack)
        return;
    const qint64 edge = static_cast<qint64>(event->scenePos().x()) - pressOffset;
    const qint64 target = findNearestAnchor(track, edge);
    const TimelineStyle* style = timelineStyle();
    const double pixel = view->viewportTransform().inverted().mapRect(QRectF(0, 0, 1, 1)).width();
    const double area = (style ? style->mouseAnchorArea() : 0) * pixel;
    if (std::abs(double(edge - target)) <= area)
        event->setScenePos(QPointF(double(target + pressOffset), event->scenePos().y()));
}

void TimelineScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    selectionArea->hide();
    selectionArea->setRect(QRectF());
    if (event->button() == Qt::RightButton)
        return;
    const MovePass pass(this);
    QGraphicsScene::mousePressEvent(event);
    if (QGraphicsItem* grabber = mouseGrabberItem()) {
        if (resizer->resizeInProgress())
            pressOffset = static_cast<qint64>(event->scenePos().x()) - resizer->resizeTimestamp();
        else
            pressOffset = static_cast<qint64>(grabber->mapFromScene(event->scenePos()).x());
    }
    if (event->button() != Qt::LeftButton)
        return;
    QGraphicsItem* hit = itemAt(event->scenePos(), view->transform());
    ClipItem* clipHit = dynamic_cast<ClipItem*>(hit);
    if (!clipHit && hit)
        clipHit = dynamic_cast<ClipItem*>(hit->parentItem());
    const Timeline::Object* shown = timeline();
    const Composition::Object* composition = shown ? shown->composition : nullptr;
    if (event->modifiers() == Qt::NoModifier && clipHit && composition && composition->range && observedMarker()) {
        const qint64 x = static_cast<qint64>(event->scenePos().x());
        if (x >= 0 && x <= composition->range->to - composition->range->from)
            markerUserChange(x);
    }
    if (!clipItems.isEmpty() && !event->isAccepted()) {
        const TimelineStyle* style = timelineStyle();
        selectionArea->setBrush(QBrush(style ? style->rectangleSelectionAreaColor() : QColor()));
        selectionArea->setRect(QRectF());
        selectionArea->show();
    }
}

void TimelineScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (mouseMoveGuard)
        return;
    Korrin::Util::ScopedFlagInvert guard(mouseMoveGuard);
    const MovePass pass(this);
    if (!selectedClips().isEmpty())
        updatePlaybackHighlight();
    const QPointF remembered = event->scenePos();
    applyMouseAnchors(event);
    QGraphicsScene::mouseMoveEvent(event);
    if (selectionArea->isVisible()) {
        const QRectF band(event->buttonDownScenePos(Qt::LeftButton), event->scenePos());
        QPainterPath path;
        path.addRect(band);
        setSelectionArea(path, Qt::ReplaceSelection, Qt::IntersectsItemShape, QTransform());
        selectionArea->setRect(band.normalized());
    }
    if (mouseGrabberItem())
        resizer->updateDecoration();
    applyAutoscroll(remembered, autoscrollMargins());
}

void TimelineScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    selectionArea->hide();
    selectionArea->setRect(QRectF());
    const MovePass pass(this);
    QGraphicsScene::mouseReleaseEvent(event);
}

double TimelineScene::autoscrollSpeed() const
{
    const TimelineStyle* style = timelineStyle();
    const QPointF speed = view->transform().inverted().map(QPointF(style ? style->autoscrollSpeed() : 0, 0));
    return std::round(speed.x());
}

QMarginsF TimelineScene::autoscrollMargins() const
{
    const TimelineStyle* style = timelineStyle();
    const int margin = style ? style->autoscrollMargin() : 0;
    const QPointF m = view->transform().inverted().map(QPointF(margin, margin));
    const double mx = std::round(m.x());
    const double my = std::round(m.y());
    return QMarginsF(mx, my, mx, my);
}

QMarginsF TimelineScene::autoscrollDropMargins() const
{
    QMarginsF margins = autoscrollMargins();
    const TimelineStyle* style = timelineStyle();
    const QPointF right = view->transform().inverted().map(QPointF(style ? style->autoscrollDropMargin() : 0, 0));
    margins.setRight(std::round(right.x()));
    return margins;
}

void TimelineScene::applyAutoscroll(const QPointF& pos, const QMarginsF& margins)
{
    const QRectF clips = visibleClipsArea();
    if (clips.marginsRemoved(margins).contains(pos))
        return;
    const bool dragging
        = mouseGrabberItem() || placeholderLine->isVisible() || selectionArea->isVisible() || editInProgress();
    if (!dragging)
        return;
    double x = pos.x();
    if (pos.x() <= clips.left() + margins.left())
        x = viewArea().left() - autoscrollSpeed();
    else if (pos.x() >= clips.right() - margins.right())
        x = viewArea().right() + autoscrollSpeed();
    rescale();
    view->ensureVisible(QRectF(x - margins.left(), pos.y() - margins.top(), margins.left() + margins.right(),
                            margins.top() + margins.bottom()),
        0, 0);
}
