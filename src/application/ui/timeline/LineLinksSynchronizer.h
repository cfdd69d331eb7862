// LineLinksSynchronizer: keeps slave items attached to master items. The masters stand on one master line, the slaves
// on other lines; a link records a slave's master and its offset from it (the slave's scene top-left minus the
// master's). When a master moves or is resized its slaves are put back on their lines at their offsets, and a slave
// whose offset leaves its master hides. storeLinks() derives the links anew from where the items stand: each slave
// belongs to the master under its left edge. Every slave has a link indicator item, which the subclass may replace.
// While the master line lays its items out, the masters it moves have their slaves put back only once it is done,
// all of them in one run of the lines that hold runs: a layout after a trim or a move near the start moves every
// master after it, and putting each one's slaves back at once laid a slave line out once per master.
// Never owns items or lines; owns the indicators. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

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
    using Links = QHash<QGraphicsItem*, LinkDescription>;
    // Links to record, by slave; a vector, since a reload of a long timeline wants thousands.
    using WantedLinks = QVector<QPair<QGraphicsItem*, LinkDescription>>;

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
    // Puts the master's slaves back at their offsets; while the master line lays out, once it is done (an offset
    // function is applied at once all the same).
    void restoreSlaves(QGraphicsItem* master, OffsetFunction offsetFunction = OffsetFunction());
    // Records the link (replacing any the slave had) and puts the master's slaves in place.
    void addLink(QGraphicsItem* slave, QGraphicsItem* master, const QPointF& offset);
    // Brings the link indicators of the item and of its slaves up to where they stand. Those of the slaves of a master
    // that the master line's running layout moved wait for the slaves to be put back after it: each slave that moves
    // then brings its own up to date, and the others are brought up to date at the end.
    void updateIndicator(QGraphicsItem* item);
    // How many times an indicator was placed for a link (made or brought up to date), for tests.
    int indicatorPlacements() const { return placements; }
    void resetLinks();
    // The two halves of a reload that costs what differs, and ends as resetLinks() followed by addLink() for each
    // wanted link in order would. putLinksAside() leaves the items without links and without restoring, as
    // resetLinks() does, but keeps the indicators of the items that are to be slaves. setLinks() then records the
    // wanted links: one whose master and x offset are those it had before is kept (taking the wanted offset, its
    // indicator brought up to date), others get their slave's indicator as a new one would be, or a new one where the
    // slave has none (a bar is updated rather than replaced: over a large timeline each replacement costs the
    // scene's index a walk of its items); only the masters with a new link or with a slave away from its place (or
    // shown as it should not be) have their slaves restored. The indicators let go of are handed back: the caller
    // decides when they leave the scene (each item that leaves costs the scene a walk of the filters it holds).
    // `wanted` names each slave once; when it is the links set aside, each as it was (less those of the items
    // disconnected meanwhile), they are taken back whole.
    QList<QSharedPointer<QGraphicsItem>> putLinksAside(const QSet<QGraphicsItem*>& slavesToBe);
    void setLinks(const WantedLinks& wanted);

protected:
    // Puts an indicator in the scene of its slave, if the slave is in one.
    virtual void placeIndicator(QGraphicsItem* indicator, QGraphicsItem* slave);
    virtual QGraphicsItem* createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave);
    virtual void updateLinkIndicator(QGraphicsItem* indicator, QGraphicsItem* master, QGraphicsItem* slave);

private:
    void dropLink(QGraphicsItem* slave);
    // Puts back the slaves of the masters the master line moved while it laid out, in the order they moved.
    void restoreHeldSlaves();
    // restoreSlaves() that leaves the layout of the lines in `running` (lines in a run) to the run's end.
    void restoreSlaves(QGraphicsItem* master, const OffsetFunction& offsetFunction, const QSet<StickyLine*>& running);
    // Places the item's indicator for the link it would get where it stands, or drops it when it would get none.
    void placeIndicatorOf(QGraphicsItem* item);
    // Whether restoreSlaves() would leave the slave, which stands on `line` (null: on none), where it stands, as it
    // is shown.
    bool inPlace(QGraphicsItem* slave, const StickyLine* line, const LinkDescription& link) const;
    // A slave is shown while its offset lies within its master.
    static bool shownAt(const QPointF& offset, const QGraphicsItem* master);

    QSet<StickyLine*> stickyLines;
    QSet<StickyLine*> standaloneLines;
    StickyLine* masterLine = nullptr;
    StickyMoveController* moveController = nullptr;
    // By item: an edit near the start of a long timeline looks up every master and slave several times, and a tree of
    // thousands of items cost each look-up a dozen steps from node to node.
    Links links;
    QSet<QGraphicsItem*> connectedItems;
    QHash<QGraphicsItem*, QSet<QGraphicsItem*>> slavesOf;
    QHash<QGraphicsItem*, QSharedPointer<QGraphicsItem>> indicators;
    QSet<QGraphicsItem*> ignoredItems;
    Links setAside; // the links before a reload, between putLinksAside() and setLinks()
    QSet<QGraphicsItem*> keptAside; // the slaves-to-be whose indicators are kept, for the same time
    QHash<QGraphicsItem*, QSet<QGraphicsItem*>> slavesAside; // their masters' slaves, for the same time
    QMetaObject::Connection masterLaidOut;
    QList<QGraphicsItem*> heldMasters; // masters moved in the running layout of the master line, in order
    QSet<QGraphicsItem*> held; // the same, to look up
    QSet<QGraphicsItem*> waitingIndicators; // slaves of held masters whose indicators wait for their restore
    int placements = 0; // see indicatorPlacements()
    mutable StickyLine* lastFound = nullptr; // the line findLine() found last, asked first
};
