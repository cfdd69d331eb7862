// The geometry of the timeline scene: milliseconds to view pixels, the scene rectangle, which lanes show and where
// they stack, and the places of the fixed items. Scene x is milliseconds; the view scales it by 1 / scale factor and
// leaves y alone, so scene y is in pixels.
#include "ClipItem.h"
#include "MarkerItem.h"
#include "PixelSizeItem.h"
#include "TapeIndicator.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TrackHeaderItem.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Where the video lane stands in s_viewTrackOrder: the lanes before it stack upward, the rest downward.
constexpr int videoOrderIndex = 1;

} // namespace

qint64 TimelineScene::TrackEngine::duration() const
{
    if (!tape || tape->begin() == tape->end())
        return 0;
    double farthest = 0;
    bool found = false;
    for (auto item = tape->begin(); item != tape->end(); ++item) {
        const QRectF r = (*item)->boundingRect();
        const double right = (*item)->mapToScene(QPointF(r.x() + r.width(), r.y())).x();
        if (!found || right > farthest) {
            farthest = right;
            found = true;
        }
    }
    return static_cast<qint64>(farthest);
}

void TimelineScene::itemGeometryChanged(const QGraphicsItem* item)
{
    // Once the kept duration is stale, a further change cannot make it more so: the layout of a long video lane moves
    // thousands of items, and each one was looked for on the lane.
    if (videoDurationGeneration == geometryGeneration) {
        const StickyLine* video = trackEngines.value(Timeline::VideoTrack).tape;
        if (video && video->contains(item))
            ++geometryGeneration;
    }
    if (movePasses == 0 || ++movedInPass != std::max(64, int(clipItems.size() / 8)))
        return;
    // A new depth, then the old one again, has Qt let go of its index and index every item anew when next asked.
    const int depth = bspTreeDepth();
    setBspTreeDepth(depth + 1);
    setBspTreeDepth(depth);
    ++droppedIndexes;
}

TimelineScene::MovePass::MovePass(TimelineScene* scene)
    : scene(scene)
{
    if (scene->movePasses++ == 0)
        scene->movedInPass = 0;
}

TimelineScene::MovePass::~MovePass()
{
    if (--scene->movePasses == 0 && std::exchange(scene->highlightWanted, false))
        scene->updatePlaybackHighlight();
}

qint64 TimelineScene::videoDuration() const
{
    if (videoDurationGeneration != geometryGeneration) {
        keptVideoDuration = trackInfo(Timeline::VideoTrack).duration();
        videoDurationGeneration = geometryGeneration;
    }
    return keptVideoDuration;
}

qint64 TimelineScene::duration() const
{
    qint64 longest = 0;
    for (const TrackEngine& engine : trackEngines)
        longest = std::max(longest, engine.duration());
    return longest;
}

void TimelineScene::setScaleFactor(double msPerPixel)
{
    scale = msPerPixel;
    rescale();
    centerOn(marker);
}

void TimelineScene::centerOn(QGraphicsItem* item)
{
    QScrollBar* vertical = view->verticalScrollBar();
    const int value = vertical->value();
    view->centerOn(item);
    vertical->setValue(value);
}

void TimelineScene::setLeftHeaderSpace(int pixels)
{
    headerSpace = pixels;
    rescale();
}

void TimelineScene::setFreeSpace(int pixels)
{
    freeMargin = pixels;
    rescale();
}

namespace {

// The part of the view's viewport geometry (in view coordinates) that the scroll bars leave free.
QRect withoutScrollBars(const QGraphicsView* view)
{
    QRect area = view->viewport()->geometry();
    const QScrollBar* vertical = view->verticalScrollBar();
    const QScrollBar* horizontal = view->horizontalScrollBar();
    if (vertical->isVisibleTo(view))
        area.setRight(area.right() - vertical->width());
    if (horizontal->isVisibleTo(view))
        area.setBottom(area.bottom() - horizontal->height());
    return area;
}

} // namespace

QRectF TimelineScene::viewportArea() const
{
    return view->mapToScene(view->viewport()->geometry()).boundingRect();
}

QRectF TimelineScene::viewArea() const
{
    return view->mapToScene(withoutScrollBars(view)).boundingRect();
}

QRectF TimelineScene::visibleClipsArea() const
{
    QRect area = withoutScrollBars(view);
    area.setLeft(area.left() + headerSpace);
    return view->mapToScene(area).boundingRect();
}

void TimelineScene::rescale()
{
    fitSceneRect();
    for (ClipItem* item : qAsConst(clipItems))
        item->updateContent();
    // The link bars keep their pixel size (the clips' indications do with their content).
    if (linkLayer) {
        for (QGraphicsItem* bar : linkLayer->childItems()) {
            if (auto* pixels = dynamic_cast<PixelSizeItem*>(bar))
                pixels->fitToView();
        }
    }
}

void TimelineScene::fitSceneRect()
{
    view->setTransform(QTransform().scale(1 / scale, 1.0));
    // Pixels to milliseconds; mapping whole pixels rounds to whole milliseconds.
    const QTransform toScene = view->transform().inverted();
    const qint64 leftMargin = toScene.map(QPoint(view->sceneBeginPadding() + headerSpace, 0)).x();
    const qint64 rightMargin = toScene.map(QPoint(freeMargin, 0)).x();
    const qint64 length = duration();

    QRectF rect = sceneRect();
    rect.moveLeft(-leftMargin);
    const qreal width = leftMargin + length + rightMargin;
    // The scene never shrinks under a gesture: a drag beyond the end keeps its room until the edit is done.
    if (!editInProgress() || width > rect.width())
        rect.setWidth(width);
    if (rect != sceneRect())
        setSceneRect(rect);
    updateStaticContent();
}

void TimelineScene::updateStaticContent()
{
    const qreal headersX = viewArea().left();
    const bool videoHasClips = videoTrackHasClips();

    for (auto engine = trackEngines.begin(); engine != trackEngines.end(); ++engine) {
        bool visible = false;
        switch (engine.key()) {
        case Timeline::VideoTrack:
        case Timeline::FreeAudioTrack:
            visible = true;
            break;
        case Timeline::LinkedAudioTrack:
        case Timeline::TitleTrack:
            // Gestures that would show an empty lane that accepts the dragged clips come with the drag controller.
            if (engine.value().tape->begin() != engine.value().tape->end())
                visible = true;
            else
                visible = engine.key() == Timeline::TitleTrack && titleDragged && videoHasClips;
            break;
        default:
            break;
        }
        engine.value().header->setVisible(visible);
        engine.value().indicator->setVisible(visible);
    }

    // Titles stack upward from the video lane's top; video, its own audio, linked and free audio downward. Only
    // lanes whose header shows take room, so the own audio of the video clips never does.
    const auto stacked = [this](Timeline::TrackType track) {
        const auto found = trackEngines.find(track);
        return found != trackEngines.end() && found.value().header->isVisible();
    };
    const auto place = [this, headersX](const TrackEngine& engine, qreal headerTop) {
        engine.header->setPos(headersX, headerTop);
        engine.header->resize(QSizeF(headerSpace, engine.header->boundingRect().height()));
        const bool up = engine.tape->verticalDirection() == StickyLine::Up;
        engine.tape->setOrigin(QPointF(0, up ? headerTop + engine.tape->height() : headerTop));
    };
    qreal top = 0;
    for (int i = videoOrderIndex - 1; i >= 0; --i) {
        if (!stacked(s_viewTrackOrder[i]))
            continue;
        const TrackEngine& engine = trackEngines.find(s_viewTrackOrder[i]).value();
        top -= engine.header->boundingRect().height();
        place(engine, top);
        const qreal y = engine.header->sceneBoundingRect().bottom();
        engine.indicator->setLine(QPointF(0, y), QPointF(sceneRect().width(), y));
    }
    qreal bottom = 0;
    for (int i = videoOrderIndex; i < 5; ++i) {
        if (!stacked(s_viewTrackOrder[i]))
            continue;
        const TrackEngine& engine = trackEngines.find(s_viewTrackOrder[i]).value();
        place(engine, bottom);
        const qreal y = engine.header->sceneBoundingRect().top();
        engine.indicator->setLine(QPointF(0, y), QPointF(sceneRect().width(), y));
        bottom += engine.header->boundingRect().height();
    }

    // The own audio of the video clips lies inside the bottom of the video lane.
    const auto video = trackEngines.find(Timeline::VideoTrack);
    const auto ownAudio = trackEngines.find(Timeline::VideoAudioTrack);
    if (video != trackEngines.end() && ownAudio != trackEngines.end()) {
        const qreal videoBottom = video.value().header->sceneBoundingRect().bottom();
        ownAudio.value().tape->setOrigin(QPointF(0, videoBottom - ownAudio.value().tape->height()));
    }

    QRectF rect = sceneRect();
    if (!editInProgress() || rect.height() < bottom - top) {
        rect.setTop(top);
        rect.setBottom(bottom);
        setSceneRect(rect);
    }
    const qreal height = std::max(rect.height(), viewportArea().height());

    marker->setY(rect.top());
    marker->setHeight(height - 5);

    const TimelineStyle* style = timelineStyle();
    headerBackgroundItem->setPos(headersX, 0);
    headerBackgroundItem->setRect(0, sceneRect().top(), headerSpace, height);
    headerBackgroundItem->setBrush(style ? style->sceneBackground() : QColor());

    verticalDelimiterItem->setPen(QPen(style ? style->vDelimiterLineColor() : QColor()));
    verticalDelimiterItem->setLine(0, 0, 0, height);
    verticalDelimiterItem->setPos(visibleClipsArea().topLeft());

    updateInvitationItem();
}

void TimelineScene::updateInvitationItem()
{
    const bool empty = clipItems.isEmpty() && !recording;
    invitation->setVisible(empty);
    if (!empty)
        return;
    invitation->setPixmap(view->invitationPixmap());
    const QRectF clips = visibleClipsArea();
    QPointF anchor = clips.topLeft();
    const auto video = trackEngines.find(Timeline::VideoTrack);
    if (video != trackEngines.end())
        anchor.setY(video.value().header->scenePos().y());
    const int indent = view->invitationIndent();
    invitation->setPos(view->mapToScene(view->mapFromScene(anchor) + QPoint(indent, indent)));
}
