// TimelineScene::ClipMoveController: the drag controller of the timeline scene, the sticky move protocol specialised
// for clips on the scene's lanes. It decides which clips travel together by the lane the drag starts from, lines the
// dragged clips up around the grabbed one before they are lifted, sizes the placeholder from their extent, measures
// candidate drop points in view pixels (a vertical pixel weighs as much as about 14 horizontal ones), keeps clips of
// the lanes that follow the video from starting beyond the video's end, drops per kind of lane and tells the scene's
// links synchronizer when a drag starts and ends. Never owns the scene or its items. GUI thread only.
#pragma once

#include "StickyMoveController.h"
#include "TimelineScene.h"

#include "Timeline/ClipTiming.h"

#include <QMap>

class StickyMultiLine;

class TimelineScene::ClipMoveController : public StickyMoveController
{
    Q_OBJECT

public:
    // The second argument is not used: the scene adds the controller to itself as an item.
    ClipMoveController(TimelineScene* scene, QObject* parent);

protected:
    QGraphicsItem* createPlaceholder(QGraphicsItem* parent, const QList<QGraphicsItem*>& items) const override;
    QList<QGraphicsItem*> itemsToMove(QGraphicsItem* item) const override;
    void alignDraggedItems(const QList<QGraphicsItem*>& items, QGraphicsItem* grabbed) const override;
    void dropDraggedItems(const QList<QGraphicsItem*>& items, StickyLine::StickyPoint point) override;
    bool pointCompare(const QPointF& reference, const QPointF& a, const QPointF& b) const override;
    QPointF searchPointCorrection(StickyLine* line, const QPointF& pos) const override;
    void startDrag(QGraphicsItem* item) override;
    void finishDrag() override;

    // pointCompare in scene coordinates.
    bool pointCompareInner(const QPointF& reference, const QPointF& a, const QPointF& b) const;

private:
    Timeline::TrackType trackOf(QGraphicsItem* item) const;
    // The placement the model holds for the item's clip; the item's own timing when the model has none.
    Timeline::ClipTiming modelTiming(QGraphicsItem* item) const;
    // Drops the items back on the lane of levels they were dragged from, `offset` along: each on the row it had,
    // shifted by the rows the pointer moved, and every clip that stayed on the row it had, before the lane is levelled
    // once. A move in time so changes no row that no overlap forces.
    void dropOnRows(StickyMultiLine& lane, const QList<QGraphicsItem*>& items, const QPointF& offset);

    TimelineScene* scene;
    double dragSpan = 0;
    QMap<QGraphicsItem*, int> rowsAtStart; // the source lane's rows when a drag from a lane of levels began
    double grabbedFrom = 0; // the grabbed item's y then
};
