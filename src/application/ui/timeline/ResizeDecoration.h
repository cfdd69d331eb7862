// TimelineScene::ResizeDecoration: the trim handles of the edited clip. Two pixmap items, one on each painted edge of
// the clip item, are its own items in the scene; the decoration, invisible itself, filters their mouse events. A left
// press on a handle starts a trim of that edge, every move proposes a new placement within the clip's limits
// (ClipItem::prepareResize) and shows it, the release ends it; the scene hears of the start, every step and the end,
// and writes the result to the model at the end. While the track cannot show the new length in place (the video
// track's start, or a lane that would move the clip) the item keeps a fixed geometry and shows the difference as a
// spacer. While a trim runs the application's cursor is the horizontal-resize cursor.
// Owns its handles and the cursor override; never the clip item. GUI thread only.
#pragma once

#include "BaseItem.h"
#include "ClipItem.h"

#include <QGraphicsItem>

#include <memory>

class QGraphicsPixmapItem;

class TimelineScene::ResizeDecoration : public QGraphicsItem,
                                        public TimelineScene::BaseItem<TimelineScene::ResizeDecoration>
{
public:
    explicit ResizeDecoration(LineLinksSynchronizer* synchronizer);
    ~ResizeDecoration() override;

    // Puts the handles on another clip item (null: hides them); ignored while a trim runs.
    void enableResize(ClipItem* item);
    ClipItem* clipItem() const { return clip; }
    bool resizeInProgress() const { return clip && current.border != ClipItem::NoBorder; }
    void updateDecoration();
    // The scene time of the edge being dragged (of the right edge while idle).
    qint64 resizeTimestamp() const;
    void resizeStart(const QGraphicsItem* handle, qint64 x);
    void resizeProcess(qint64 x);
    void resizeFinish();
    // Ends a running trim where it stands, without telling the scene: the scene reconciles the item from the model.
    void cancelResize();
    // A running trim across a change of the timeline: before the scene lays out the change, the trimmed item and its
    // own audio drop the trim's spacer, so that they take the model's placement like any other item; afterwards the
    // trim is shown again from that placement, as the last move showed it.
    void suspendResize();
    void resumeResize();
    ClipItem::ResizeContext clipContext() const;
    void updateSpacing();
    bool spacerMode() const { return spacer; }
    QGraphicsPixmapItem* leftHandle() const { return left.get(); }
    QGraphicsPixmapItem* rightHandle() const { return right.get(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // The application's override cursor for as long as it lives.
    class CursorOverride;

    // The time of the dragged edge in the clip's present context.
    qint64 edgeTime() const;

    LineLinksSynchronizer* synchronizer;
    std::unique_ptr<QGraphicsPixmapItem> left;
    std::unique_ptr<QGraphicsPixmapItem> right;
    std::unique_ptr<CursorOverride> cursorOverride;
    qint64 grabOffset = 0;
    ClipItem* clip = nullptr;
    ClipItem::ResizeContext start;
    ClipItem::ResizeContext current;
    bool spacer = false;
};
