/*
 * Trims a clip by two handles laid on its edges. enableResize() chooses the clip; the scene event
 * filter on the handles then turns a left press, moves and the release into resizeStart(),
 * resizeProcess() and resizeFinish(). Through a drag, `start` holds the context to compare with,
 * `current` the trim reached so far, and `spacer` whether the difference is shown as a gap in the
 * clip. clipContext() combines the three into what the clip shows, and the scene is told of each
 * stage.
 */
#include "ResizeDecoration.h"

#include "LineLinksSynchronizer.h"
#include "StickyLine.h"
#include "TimelineGraphicsView.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

class TimelineScene::ResizeDecoration::CursorOverride
{
public:
    CursorOverride() { QApplication::setOverrideCursor(Qt::SizeHorCursor); }
    ~CursorOverride() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice and take someone else's override off the application's
    // stack.
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

namespace {

QGraphicsPixmapItem* makeHandle()
{
    auto* handle = new QGraphicsPixmapItem();
    handle->setAcceptHoverEvents(true);
    handle->setFlag(QGraphicsItem::ItemIsSelectable, false);
    handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    // The whole rectangle takes the mouse, transparent pixels of the pixmap included.
    handle->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    handle->hide();
    return handle;
}

} // namespace

TimelineScene::ResizeDecoration::ResizeDecoration(LineLinksSynchronizer* synchronizer)
    : synchronizer(synchronizer)
    , left(makeHandle())
    , right(makeHandle())
{
    setFlag(ItemHasNoContents);
}

TimelineScene::ResizeDecoration::~ResizeDecoration()
{
    cursorOverride.reset();
    right.reset();
    left.reset();
}

QRectF TimelineScene::ResizeDecoration::boundingRect() const
{
    return QRectF();
}

void TimelineScene::ResizeDecoration::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

void TimelineScene::ResizeDecoration::enableResize(ClipItem* item)
{
    // During a resize the clip stays the same, so passing over another clip, or none, cannot
    // redirect the drag.
    if (item == clip || (clip && resizeInProgress()))
        return;
    clip = item;
    updateDecoration();
}

void TimelineScene::ResizeDecoration::updateDecoration()
{
    const bool shown = clip != nullptr;
    for (QGraphicsPixmapItem* handle : { left.get(), right.get() }) {
        handle->setVisible(shown);
        handle->setCursor(shown ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    if (!clip)
        return;
    left->setZValue(clip->zValue() + 40);
    right->setZValue(clip->zValue() + 40);
    left->setPixmap(clip->leftResizeHandler());
    right->setPixmap(clip->rightResizeHandler());

    // The painted part of the clip, out to the clip's own edges: the style's indent of the painting is no gap between
    // a handle and the edge it trims.
    const QRectF whole = clip->boundingRect();
    const QRectF area = clip->marginArea();
    const QRectF painted = clip->mapRectToScene(
        clip->paintedRect().adjusted(whole.left() - area.left(), 0, whole.right() - area.right(), 0));
    double leftX = painted.x();
    double rightX = painted.x() + painted.width();
    // When the clip has grown and shows a spacer, the handle goes to the clip's outer edge if the
    // painted part stops short of it.
    if (spacer && current.timing.duration > start.timing.duration) {
        if (current.border == ClipItem::RightBorder)
            rightX = std::max(clip->sceneBoundingRect().right(), rightX);
        else if (current.border == ClipItem::LeftBorder)
            leftX = std::min(leftX, clip->scenePos().x());
    }
    // Each handle lies inside the clip against its edge. Were it centred on the edge, its outer half would cover the
    // edge of the neighbouring clip, which would show the resize cursor there and trim this clip on a press.
    double w = right->boundingRect().width();
    // The handles ignore the view's transformation, so their width is in pixels and has to be
    // converted: 10 pixels at a scale of 0.1 take up 100 scene units. The pixmaps are set before
    // this, as the width comes from them.
    if (const TimelineGraphicsView* view = timelineView())
        w = view->viewportTransform().inverted().mapRect(QRectF(0, 0, w, 1)).width();
    left->setPos(leftX, painted.y());
    right->setPos(rightX - w, painted.y());
}

// Reads the trimmed edge back from the clip, leaving the spacer out: a clip at 1000 lasting 500
// with a spacing of 100 gives 1100 for the left border and 1400 for the right.
qint64 TimelineScene::ResizeDecoration::edgeTime() const
{
    const ClipItem::ResizeContext c = clip->currentContext();
    if (current.border == ClipItem::LeftBorder)
        return c.timing.timestamp + c.spacing;
    return c.timing.timestamp + c.timing.duration - c.spacing;
}

qint64 TimelineScene::ResizeDecoration::resizeTimestamp() const
{
    return clip ? edgeTime() : 0;
}

void TimelineScene::ResizeDecoration::resizeStart(const QGraphicsItem* handle, qint64 x)
{
    if (!clip)
        return;
    start = clip->currentContext();
    if (handle == left.get()) {
        start.border = ClipItem::LeftBorder;
        // The distance from the pointer to the edge, added to each later position so that the edge
        // does not jump to the pointer. An edge at 5000 grabbed at 5010 gives -10, and a move to
        // 5110 asks for 5100.
        grabOffset = start.timing.timestamp - x;
    } else {
        start.border = ClipItem::RightBorder;
        grabOffset = start.timing.timestamp + start.timing.duration - x;
    }
    current = start;
    // Marks the clip as being resized until resizeFinish() or cancelResize() clears the mark.
    clip->setData(1, true);
    if (TimelineScene* scene = timelineScene())
        scene->onResizeStarted();
}

void TimelineScene::ResizeDecoration::resizeProcess(qint64 x)
{
    if (!resizeInProgress())
        return;
    current = clip->prepareResize(current, current.border, x + grabOffset);
    // Comes before clipContext(), which depends on the spacer and on `start`, both of which this
    // may change. The handles follow last, since they are placed by the clip's new geometry.
    updateSpacing();
    clip->applyResize(clipContext());
    updateDecoration();
    if (TimelineScene* scene = timelineScene())
        scene->onResizeProgress(edgeTime());
}

// Decides whether the trim is shown with a spacer. On the video track a left trim has one
// throughout, a right trim only while the clip is shorter than at the start. On other tracks it
// appears when the line's sticky point differs from the clip's current timestamp; without a line
// the last decision stands.
void TimelineScene::ResizeDecoration::updateSpacing()
{
    if (!clip)
        return;
    if (clip->timing().track == Timeline::VideoTrack) {
        if (current.border == ClipItem::LeftBorder)
            spacer = true;
        else if (current.border == ClipItem::RightBorder)
            spacer = current.timing.duration < start.timing.duration;
        else
            spacer = false;
        return;
    }
    StickyLine* line = synchronizer ? synchronizer->findLine(clip) : nullptr;
    if (!line)
        return;
    const StickyLine::StickyPoint p
        = line->findStickyPoint(QPointF(current.timing.timestamp, clip->scenePos().y()), clip);
    const qint64 px = static_cast<qint64>(p.point.x());
    // As the spacer appears, `start` is rebuilt from the sticky position, so the spacing is
    // measured from there and not from where the drag began.
    if (!spacer && px != current.timing.timestamp)
        start = clip->prepareResize(start, current.border, px);
    spacer = px != current.timing.timestamp;
}

TimelineScene::ClipItem::ResizeContext TimelineScene::ResizeDecoration::clipContext() const
{
    if (!spacer)
        return current;
    // The longer of the two timings is shown and the difference becomes the spacing. Trimming 500
    // to 400 keeps the clip at 500 with a gap of 100; growing it to 600 shows 600, also with a gap
    // of 100.
    const ClipItem::ResizeContext& base = current.timing.duration < start.timing.duration ? start : current;
    ClipItem::ResizeContext result;
    result.border = base.border;
    result.timing = base.timing;
    result.spacing = std::abs(current.timing.duration - start.timing.duration);
    return result;
}

void TimelineScene::ResizeDecoration::resizeFinish()
{
    if (!clip)
        return;
    // Replaces the gap shown during the drag with the trim itself.
    if (spacer)
        clip->applyResize(current);
    // Read before the border is reset, because edgeTime() would otherwise take the right edge for
    // a left trim.
    const qint64 edge = edgeTime();
    spacer = false;
    current.border = ClipItem::NoBorder;
    grabOffset = 0;
    clip->setData(1, false);
    if (TimelineScene* scene = timelineScene())
        scene->onResizeFinished(edge);
    updateDecoration();
}

void TimelineScene::ResizeDecoration::cancelResize()
{
    // Released before the check, so that the cursor is restored even when no resize is running.
    cursorOverride.reset();
    if (!resizeInProgress())
        return;
    spacer = false;
    current.border = ClipItem::NoBorder;
    grabOffset = 0;
    clip->setData(1, false);
    // The item shows no spacer any more; its placement comes from the model again.
    clip->setResizeBorder(ClipItem::NoBorder);
    clip->setSpacing(0);
    clip->update();
    updateDecoration();
}

// Takes the border and spacing off the clip and its slaves on the video's audio track, but keeps
// `start`, `current`, `spacer` and the grab offset, from which resumeResize() shows the trim
// again.
void TimelineScene::ResizeDecoration::suspendResize()
{
    if (!resizeInProgress())
        return;
    QList<ClipItem*> items { clip };
    if (synchronizer) {
        for (QGraphicsItem* slave : synchronizer->slaves(clip)) {
            auto* audio = dynamic_cast<ClipItem*>(slave);
            if (audio && audio->timing().track == Timeline::VideoAudioTrack)
                items << audio;
        }
    }
    for (ClipItem* item : qAsConst(items)) {
        item->setResizeBorder(ClipItem::NoBorder);
        item->setSpacing(0);
    }
}

void TimelineScene::ResizeDecoration::resumeResize()
{
    if (!resizeInProgress())
        return;
    clip->applyResize(clipContext());
    updateDecoration();
}

bool TimelineScene::ResizeDecoration::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (!clip)
        return false;
    // Null for events of other kinds; only the mouse cases below use it.
    auto* mouse = dynamic_cast<QGraphicsSceneMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        resizeStart(watched, static_cast<qint64>(mouse->scenePos().x()));
        if (resizeInProgress()) {
            cursorOverride.reset();
            cursorOverride = std::make_unique<CursorOverride>();
            // Consuming the press keeps the handle as mouse grabber. The default handler would
            // ignore it, as the handle is not selectable, and the moves and release would not
            // arrive.
            return true;
        }
        return false;
    case QEvent::GraphicsSceneMouseMove:
        if (resizeInProgress())
            resizeProcess(static_cast<qint64>(mouse->scenePos().x()));
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        if (resizeInProgress()) {
            cursorOverride.reset();
            resizeFinish();
        }
        return false;
    default:
        return false;
    }
}

QVariant TimelineScene::ResizeDecoration::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The handles are not children, so they are moved between scenes by hand. At this point
    // scene() is still the old scene, and the filter is removed while both items are in it.
    if (change == ItemSceneChange && scene()) {
        for (QGraphicsPixmapItem* handle : { left.get(), right.get() }) {
            handle->removeSceneEventFilter(this);
            scene()->removeItem(handle);
        }
    } else if (change == ItemSceneHasChanged && scene()) {
        for (QGraphicsPixmapItem* handle : { left.get(), right.get() }) {
            // The handle is added first, since a scene event filter needs both items in the same
            // scene.
            scene()->addItem(handle);
            handle->installSceneEventFilter(this);
        }
    }
    return QGraphicsItem::itemChange(change, value);
}
