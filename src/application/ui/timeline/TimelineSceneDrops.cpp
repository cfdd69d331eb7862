// Drops onto the timeline scene: a transition or a title preset dragged from a collection panel, shown by the drop
// line while it moves, and files and folders dragged in from outside, which move the playhead. A drop becomes requests
// to the timeline's owner; the scene never edits the timeline here, it redraws from the change that comes back.
#include "ClipItem.h"
#include "MarkerItem.h"
#include "PlaceholderLineItem.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TimelineStyle.h"
#include "TimelineUtils.h"
#include "TrackHeaderItem.h"

#include "Composition/Marker.h"
#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Model/DragData.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"
#include "Types/String.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QPen>

#include <algorithm>

// Sorts a drag by its MIME data. The tests run in order, so data carrying several formats takes
// the first match: transition, then title, then files. source() is null for a drag from another
// program, which can therefore only count as Files or None.
TimelineScene::DragKind TimelineScene::dragKind(const QGraphicsSceneDragDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    if (!data)
        return DragKind::None;
    // Any program may offer the archive formats; only the collection panels of this one are believed.
    const bool ours = event->source() != nullptr;
    if (ours && data->hasFormat(Transition::Object::mimeType))
        return DragKind::Transition;
    if (ours && data->hasFormat(Overlay::Preset::mimeType))
        return DragKind::Title;
    if (data->hasUrls())
        return DragKind::Files;
    return DragKind::None;
}

// Gives a lane's rectangle in scene coordinates, taken from its track header. A lane with no
// engine, no header or a hidden header gives a null rectangle, which callers test with isNull() to
// skip it.
QRectF TimelineScene::laneSpan(Timeline::TrackType track) const
{
    const auto engine = trackEngines.find(track);
    if (engine == trackEngines.end() || !engine.value().header || !engine.value().header->isVisible())
        return QRectF();
    return engine.value().header->sceneBoundingRect();
}

qint64 TimelineScene::videoEnd() const
{
    const Timeline::Object* shown = timeline();
    return shown ? shown->trackDuration(shown->trackTiming(Timeline::VideoTrack)) : 0;
}

// Picks the lane under the pointer from those listed in modes, then the time: a Free lane takes
// the pointer's x as it is, an Anchored one snaps to the nearest anchor. The result is capped at
// limit: in a Free lane with limit 1000, x 1200.7 ends at 1000 and x 640.7 at 640. There is no
// lower bound here, so dropTitle() applies its own.
void TimelineScene::updatePlaceholderLine(
    QMap<Timeline::TrackType, PlaceholderLineMode> modes, QPointF scenePos, qint64 limit)
{
    // The video lane is the fallback when the pointer is over none of the allowed lanes, so the
    // line always has a lane to sit in.
    Timeline::TrackType lane = Timeline::VideoTrack;
    // Walks the enum by number, so the lanes must keep consecutive values from VideoTrack to
    // FreeAudioTrack. Where two spans share an edge, the lower value wins, because both ends are
    // inclusive.
    for (int track = Timeline::VideoTrack; track <= Timeline::FreeAudioTrack; ++track) {
        const auto type = static_cast<Timeline::TrackType>(track);
        const QRectF span = laneSpan(type);
        if (modes.contains(type) && !span.isNull() && span.top() <= scenePos.y() && scenePos.y() <= span.bottom()) {
            lane = type;
            break;
        }
    }
    const double time = modes.value(lane, Anchored) == Free
        ? scenePos.x()
        : double(findNearestAnchor(lane, static_cast<qint64>(scenePos.x())));

    const TimelineStyle* style = timelineStyle();
    placeholderLine->show();
    // Without a style the width is 0, which Qt draws as a cosmetic line one pixel wide at any
    // zoom.
    placeholderLine->setPen(QPen(QBrush(style ? style->placeholderLineColor() : QColor(), Qt::SolidPattern),
        style ? style->placeholderLineWidth() : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRectF span = laneSpan(lane);
    // The line's own x is 0 at both ends; its place in time comes from setPosition() alone.
    // Position and track are also what the drop reads back later, so they carry the result as well
    // as the picture.
    placeholderLine->setLine(0, span.top(), 0, span.top() + span.height());
    placeholderLine->setPosition(std::min(static_cast<qint64>(time), limit));
    placeholderLine->setTrack(lane);

    applyAutoscroll(scenePos, autoscrollDropMargins());
}

// Publishes one request per path, in list order. Focus is requested even when there is no timeline
// or the list is empty.
void TimelineScene::addFiles(QStringList paths)
{
    if (const Timeline::Object* shown = timeline()) {
        for (const QString& path : qAsConst(paths)) {
            const Types::String text(path);
            Timeline::View::publish(Timeline::FileAddRequest(shown, &text, -1));
        }
    }
    emit focusRequested();
}

void TimelineScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    emit focusRequested();
    // Starts as refused, and each branch has to accept explicitly; the isAccepted() test at the
    // end relies on this to tell whether the drag was taken.
    event->ignore();
    acceptedDrag = DragKind::None;
    if (!timeline())
        return;
    const DragKind kind = dragKind(event);
    switch (kind) {
    case DragKind::Transition: {
        // A transition needs a video clip to attach to. Without one the drag stays ignored and
        // acceptedDrag stays None, which later makes dragMoveEvent() and dropEvent() pass over it.
        const bool videoClip = std::any_of(clipItems.cbegin(), clipItems.cend(),
            [](const ClipItem* item) { return item->timing().track == Timeline::VideoTrack; });
        if (!videoClip)
            break;
        // The joints of the video clips, where a transition begins.
        updateMouseAnchors(4, [](const Timeline::Clip* clip) { return clip->type != Timeline::VideoTrack; });
        event->accept();
        break;
    }
    case DragKind::Title:
        updateMouseAnchors(8, {});
        event->accept();
        titleDragged = true;
        rescale();
        break;
    case DragKind::Files:
        if (TimelineUtils::isMimeDataContainsSupportedFile(event->mimeData(), supportedExtensions))
            event->accept();
        break;
    case DragKind::None:
        break;
    }
    if (event->isAccepted()) {
        // Recorded only for an accepted drag, so the move and drop handlers can tell a transition
        // that was taken here from one that was turned away.
        acceptedDrag = kind;
        event->setDropAction(Qt::CopyAction);
    }
}

// Classifies the data afresh on each move. Transitions and titles move the drop line, while files
// move the playhead and leave the line alone.
void TimelineScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->ignore();
    const Timeline::Object* shown = timeline();
    if (!shown)
        return;
    switch (dragKind(event)) {
    case DragKind::Transition:
        // A transition that found no video clip at the entry has no place to go.
        if (acceptedDrag != DragKind::Transition)
            return;
        event->accept();
        updatePlaceholderLine({ { Timeline::VideoTrack, Anchored } }, event->scenePos(), videoEnd());
        break;
    case DragKind::Title:
        event->accept();
        // Over the video lane a title snaps to anchors, over the title lane it follows the pointer
        // freely. Both stop at the end of the video track.
        updatePlaceholderLine(
            { { Timeline::VideoTrack, Anchored }, { Timeline::TitleTrack, Free } }, event->scenePos(), videoEnd());
        break;
    case DragKind::Files: {
        if (!TimelineUtils::isMimeDataContainsSupportedFile(event->mimeData(), supportedExtensions))
            return;
        event->accept();
        const Composition::Marker* current = observedMarker();
        if (!current)
            return;
        qint64 time = static_cast<qint64>(event->scenePos().x());
        // The playhead stays within the composition, whose start wins over its end.
        const Composition::Range* range = shown->composition ? shown->composition->range : nullptr;
        // With a range of 100 to 500, x 700 gives 500 and x 20 gives 100. The maximum is taken
        // last, so if the range were 300 to 200, the result would be 300.
        if (range)
            time = std::max<qint64>(std::min<qint64>(time, range->to), range->from);
        markerUserChange(time);
        break;
    }
    case DragKind::None:
        break;
    }
}

// Undoes what entering and moving set up: the recorded kind, the line, the title flag and the
// mouse anchors. The flag is cleared before rescale(), as in endDrop().
void TimelineScene::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->accept();
    acceptedDrag = DragKind::None;
    placeholderLine->hide();
    titleDragged = false;
    updateMouseAnchors(3, {});
    rescale();
}

// Accepts the event by kind, publishes the requests, then calls endDrop(). The recorded kind is
// copied and reset first, so no early return can leave it behind for the next drag.
void TimelineScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    event->ignore();
    const DragKind entered = acceptedDrag;
    acceptedDrag = DragKind::None;
    const Timeline::Object* shown = timeline();
    if (!shown)
        return;
    const QMimeData* data = event->mimeData();
    const DragKind kind = dragKind(event);
    QStringList paths;
    switch (kind) {
    case DragKind::Transition:
    case DragKind::Title:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case DragKind::Files:
        event->setDropAction(Qt::CopyAction);
        if (TimelineUtils::isMimeDataContainsSupportedFile(data, supportedExtensions))
            event->accept();
        paths = TimelineUtils::droppedFiles(data, supportedExtensions);
        break;
    case DragKind::None:
        break;
    }
    if (!event->isAccepted())
        return;

    const double x = event->scenePos().x();
    // Left of the scene's origin counts as the start: x -5 gives 0, and x 12.9 gives 12. For
    // transitions and titles the path list is empty, so the loop below does nothing.
    const qint64 position = x > 0.0 ? static_cast<qint64>(x) : 0;
    for (const QString& path : qAsConst(paths)) {
        const Types::String text(path);
        Timeline::View::publish(Timeline::FileAddRequest(shown, &text, position));
    }

    bool refused = false;
    // Position and lane come from the visible line, not from the drop point, so the item lands
    // where the line was shown. With the line hidden, nothing is published for a transition or
    // title, yet the drop does not count as refused.
    if (placeholderLine->isVisible()) {
        if (kind == DragKind::Transition && entered == DragKind::Transition)
            refused = !dropTransition(data, shown);
        else if (kind == DragKind::Title)
            refused = !dropTitle(data, shown);
    }
    if (refused)
        event->ignore();
    else
        emit focusRequested();
    // Must follow the two drop helpers, because it hides the line whose visibility was tested and
    // whose position they read.
    endDrop();
}

// Returns false only when the dragged data cannot be read, which makes dropEvent() ignore the
// event. Having no clip before the line returns true.
bool TimelineScene::dropTransition(const QMimeData* data, const Timeline::Object* shown)
{
    // The last video clip that starts before the line: the clip left of the joint, or the last one at the lane's end.
    const Timeline::Object::Track video = shown->trackTiming(Timeline::VideoTrack);
    const qint64 line = placeholderLine->position();
    // lower_bound finds the first clip starting at or after the line, and the one before it is the
    // target. With clips at 0, 1000 and 2500, a line at 1000 picks the clip at 0, and a line at
    // 3000 picks the one at 2500. A line at 0 finds begin(), which has no predecessor, hence the
    // check before std::prev.
    const auto after = video.lower_bound(line);
    if (after == video.begin())
        return true; // no clip to take it: nothing to do
    const Timeline::Clip* target = std::prev(after)->second;
    std::unique_ptr<Transition::Object> transition = DragData::read<Transition::Object>(*data);
    if (!transition)
        return false;
    // release() gives up ownership of the transition, so this function no longer deletes it.
    Timeline::View::publish(Timeline::TransitionAddRequest(
        shown, target, transition.release(), Timeline::Clip::DEFAULT_TRANSITION_DURATION));
    return true;
}

// The preset is read before anything changes, so unreadable data leaves the playhead where it was.
// Otherwise the playhead moves to the title's start first, and the request follows with the lane
// the line was last placed in.
bool TimelineScene::dropTitle(const QMimeData* data, const Timeline::Object* shown)
{
    std::unique_ptr<Overlay::Preset> preset = DragData::read<Overlay::Preset>(*data);
    if (!preset)
        return false;
    // A title starts at 0 at the earliest.
    const qint64 position = std::max<qint64>(0, placeholderLine->position());
    markerUserChange(position);
    Timeline::View::publish(Timeline::TitleAddRequest(
        shown, preset.release(), position, Timeline::Clip::DEFAULT_OVERLAY_CLIP_DURATION, placeholderLine->track()));
    return true;
}

// Shared ending of a handled drop, whether its data was taken or refused. Unlike dragLeaveEvent(),
// it leaves the mouse anchors as they are.
void TimelineScene::endDrop()
{
    placeholderLine->hide();
    titleDragged = false;
    rescale();
}
