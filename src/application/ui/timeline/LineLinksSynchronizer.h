// LineLinksSynchronizer: keeps slave items attached to master items. The masters stand on one master line, the slaves
// on other lines; a link records a slave's master and its offset from it (the slave's scene top-left minus the
// master's). When a master moves or is resized its slaves are put back on their lines at their offsets, and a slave
// whose offset leaves its master hides. storeLinks() derives the links anew from where the items stand: each slave
// belongs to the master under its left edge. Every slave has a link indicator item, which the subclass may replace.
// Never owns items or lines; owns the indicators. GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSharedPointer>

#include <boost/function.hpp>

class QGraphicsItem;
class StickyLine;
class StickyMoveController;

class LineLinksSynchronizer : public QObject
{
    Q_OBJECT

public:
    struct LinkDescription
    {
        QGraphicsItem* master = nullptr; // null: no link
        QPointF offset;
    };
    using OffsetFunction = boost::function<QPointF(QGraphicsItem*, const QPointF&)>;
    using Links = QMap<QGraphicsItem*, LinkDescription>;

    explicit LineLinksSynchronizer(QObject* parent);

    void setMasterStickyLine(StickyLine* line);
    void setStickyMoveController(StickyMoveController* controller) { moveController = controller; }
    void addStickyLine(StickyLine* line, bool standalone);
    void removeStickyLine(StickyLine* line);
    void connectItem(QGraphicsItem* item);
    void disconnectItem(QGraphicsItem* item);
    StickyLine* findLine(const QGraphicsItem* item) const;
    void updateLayout(QGraphicsItem* item);
    // Tells the item's line that the item's width or transition changed.
    void itemResized(QGraphicsItem* item);
    void ignoreRestore(QGraphicsItem* item) { ignoredItems.insert(item); }
    QSet<QGraphicsItem*> slaves(QGraphicsItem* item) const { return slavesOf.value(item); }
    QSharedPointer<QGraphicsItem> slaveIndicator(QGraphicsItem* item) const { return indicators.value(item); }
    const Links& linkMap() const { return links; }
    // The link the item would get where it stands now.
    LinkDescription findBetterMaster(QGraphicsItem* item) const;
    void storeLinks();
    void restoreSlaves(QGraphicsItem* master, OffsetFunction offsetFunction = OffsetFunction());
    // Records the link (replacing any the slave had) and puts the master's slaves in place.
    void addLink(QGraphicsItem* slave, QGraphicsItem* master, const QPointF& offset);
    void updateIndicator(QGraphicsItem* item);
    void resetLinks();

protected:
    virtual QGraphicsItem* createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave);
    virtual void updateLinkIndicator(QGraphicsItem* indicator, QGraphicsItem* master, QGraphicsItem* slave);

private:
    void dropLink(QGraphicsItem* slave);

    QSet<StickyLine*> stickyLines;
    QSet<StickyLine*> standaloneLines;
    StickyLine* masterLine = nullptr;
    StickyMoveController* moveController = nullptr;
    QMap<QGraphicsItem*, LinkDescription> links;
    QSet<QGraphicsItem*> connectedItems;
    QMap<QGraphicsItem*, QSet<QGraphicsItem*>> slavesOf;
    QMap<QGraphicsItem*, QSharedPointer<QGraphicsItem>> indicators;
    QSet<QGraphicsItem*> ignoredItems;
};
