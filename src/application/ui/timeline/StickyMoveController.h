// StickyMoveController: the drag protocol of graphics items that live on sticky lines. It watches the mouse events of
// the items connected to it (as their scene event filter), holds every move back until the pointer has travelled the
// platform's drag distance, lifts the dragged items out of their line, keeps a placeholder on the best line and point
// while the pointer moves, moves the followers (items that travel along horizontally) and drops everything on the
// release. The graphics-view framework moves the dragged items themselves (they are movable items). dragStarted() and
// dragFinished() announce a drag; abortDrag() ends one without dragFinished().
// Knows no model types. Owns only its placeholder; lines and items belong to the scene. GUI thread only.
#pragma once

#include "StickyLine.h"

#include <QGraphicsObject>
#include <QList>
#include <QMap>
#include <QSet>

class StickyMoveController : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit StickyMoveController(QObject* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void connectStickyLine(StickyLine* line);
    void disconnectStickyLine(StickyLine* line);
    void connectItem(QGraphicsItem* item);
    void disconnectItem(QGraphicsItem* item);
    bool dragInProgress() const { return !draggedItems.isEmpty() && grabbedItem; }
    // The first connected line that holds the item; null for none.
    StickyLine* findLine(QGraphicsItem* item) const;
    // Ends a running drag as a release would, dropping at the current point, but without dragFinished().
    void abortDrag();
    // Whether the running drag moves the item, dragged or following.
    bool carries(QGraphicsItem* item) const;
    // Runs the last move of a drag again: after its lines changed under it, the placeholder, the drop point and the
    // followers are where that move puts them on the lines as they are now.
    void refreshDrag();

    // The items being dragged, in drag order; empty outside a drag.
    const QList<QGraphicsItem*>& currentDraggedItems() const { return draggedItems; }
    // Where the dragged items would land now.
    const StickyLine::StickyPoint& currentDropPoint() const { return currentPoint; }

signals:
    void dragStarted();
    void dragFinished(QList<QGraphicsItem*> items);

protected:
    virtual QGraphicsItem* createPlaceholder(QGraphicsItem* parent, const QList<QGraphicsItem*>& items) const;
    virtual QList<QGraphicsItem*> itemsToMove(QGraphicsItem* item) const;
    virtual void alignDraggedItems(const QList<QGraphicsItem*>& items, QGraphicsItem* grabbed) const;
    virtual void dropDraggedItems(const QList<QGraphicsItem*>& items, StickyLine::StickyPoint point);
    virtual void dropFollowedItems(const QMap<QGraphicsItem*, StickyLine::StickyPoint>& items, const QPointF& pos);
    // True when a is strictly nearer to the reference than b.
    virtual bool pointCompare(const QPointF& reference, const QPointF& a, const QPointF& b) const;
    virtual QPointF searchPointCorrection(StickyLine* line, const QPointF& pos) const;
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    virtual void startDrag(QGraphicsItem* item);
    virtual void dragProcess(const QPointF& pos);
    virtual void finishDrag();

    StickyLine::StickyPoint findBetterPlaceholder(QGraphicsItem* reference, const QPointF& pos) const;
    void moveFollowedItems(const QMap<QGraphicsItem*, StickyLine::StickyPoint>& items, const QPointF& pos);

    bool busy = false;
    QList<QGraphicsItem*> draggedItems;
    QGraphicsItem* grabbedItem = nullptr;
    QMap<QGraphicsItem*, StickyLine::StickyPoint> followers;
    QSet<QGraphicsItem*> unmovableItems;
    QGraphicsItem* placeholder = nullptr;
    StickyLine* sourceLine = nullptr;
    QPointF startPos;
    StickyLine::StickyPoint currentPoint;
    QList<StickyLine*> lines;
    QPointF grabOffset;
    // Where the last move put the dragged items' top left corner.
    QPointF lastPos;
    bool aborting = false;

private:
    // Makes, adds and inserts a placeholder for the dragged items at `point`.
    void putPlaceholder(QGraphicsItem* parent, QGraphicsScene* scene, const StickyLine::StickyPoint& point);
    void deletePlaceholder(QGraphicsScene* scene);
};
