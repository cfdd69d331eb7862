// StickyLine: one horizontal row of graphics items of a scene, as the drag machinery sees it. It answers where an item
// released at a scene position would land (a StickyPoint), which item stands at such a point, and lays its items out
// from its origin. It keeps pointers to items that belong to the scene and never owns them. With height tracking on,
// every layout measures the line and reports a new height through heightChanged. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>

class QGraphicsItem;

class StickyLine : public QObject
{
    Q_OBJECT

public:
    // A landing place on a line: the position an item gets there, its row and its place in the line's order.
    struct StickyPoint
    {
        StickyLine* line = nullptr;
        QPointF point;
        int level = 0;
        int index = -1;
    };

    enum VerticalDirection { Down = 1, Up = -1 };

    using Iterator = QList<QGraphicsItem*>::iterator;
    using ConstIterator = QList<QGraphicsItem*>::const_iterator;

    explicit StickyLine(QObject* parent);

    virtual bool isAcceptable(const QList<QGraphicsItem*>& items) const;
    virtual bool contains(const QGraphicsItem* item) const = 0;
    virtual Iterator begin() = 0;
    virtual Iterator end() = 0;
    virtual ConstIterator begin() const = 0;
    virtual ConstIterator end() const = 0;
    virtual StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) = 0;
    // Where an item stands: its scene position and its place in the line's order (-1 for an item not in the line).
    virtual StickyPoint itemPoint(QGraphicsItem* item);
    virtual QGraphicsItem* itemAt(const StickyPoint& point) = 0;
    virtual void insertItem(const StickyPoint& point, QGraphicsItem* item) = 0;
    virtual void moveItem(const StickyPoint& point, QGraphicsItem* item) = 0;
    // Takes the items out of the line in one pass over it, passing over those it does not hold: items taken out one
    // at a time cost a pass over the line each, which made a close of many clips quadratic.
    virtual void removeItems(const QSet<QGraphicsItem*>& gone) = 0;
    void removeItem(QGraphicsItem* item) { removeItems({ item }); }
    // The level of an item of the line; 0 on a line of one level, and for any other item.
    virtual int itemLevel(const QGraphicsItem* item) const;
    // The y a layout gives the items of a level: the origin's on a line of one level.
    virtual double levelY(int level) const;
    // A run of moves and inserts whose places do not depend on one another, as a reload or a restore of many slaves
    // makes: a line that allows it (a free line) puts each item where it goes and leaves the order and the layout to
    // the end of the run, which sorts and lays the line out once if anything moved, where a layout after each master's
    // slaves made the run quadratic. beginRun() says whether the line holds; each beginRun() that did is matched by
    // one endRun(). Runs nest; the outermost end lays out. Lines whose items' places depend on the order of the moves
    // (the levels of a multi-level line, the packing of a magnetic one) never hold.
    virtual bool beginRun();
    virtual void endRun();
    // The item's width, or whatever else the line measures it by, has changed; lines that keep measures call it so.
    virtual void itemResized(QGraphicsItem* item);
    virtual void onDragStarted(const StickyPoint& point);
    virtual void onDragFinished();
    virtual bool placeholderNeeded() const;

    QPointF origin() const { return lineOrigin; }
    // The distance from the origin to the item edge farthest from it in the line's direction; 0 without items.
    double height() const;
    VerticalDirection verticalDirection() const { return direction; }
    void setVerticalDirection(VerticalDirection direction);
    void setHeightTracking(bool on) { heightTracking = on; }
    // True while the line positions its items: in a layout, or for a new origin or direction.
    bool layingOut() const { return layouts > 0; }

public slots:
    void setOrigin(const QPointF& point);
    void updateLayout(QGraphicsItem* item = nullptr);

signals:
    void heightChanged(double height);
    // The outermost layout ended: every item stands where the line puts it.
    void laidOut();

protected:
    // Positions the items; `item` is the one that changed last, or null.
    virtual void updateLayoutInner(QGraphicsItem* item) = 0;

private:
    // updateLayoutInner() within the count of layouts, then laidOut() and the height.
    void layOut(QGraphicsItem* item);
    void refreshHeight();

    QPointF lineOrigin;
    VerticalDirection direction = Down;
    bool heightTracking = false;
    double lastHeight = 0;
    int layouts = 0; // the layouts running, nested ones included
};

Q_DECLARE_METATYPE(StickyLine::StickyPoint)
