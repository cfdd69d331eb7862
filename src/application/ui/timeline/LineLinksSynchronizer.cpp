#include "LineLinksSynchronizer.h"

#include "StickyLine.h"
#include "StickyMoveController.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

LineLinksSynchronizer::LineLinksSynchronizer(QObject* parent)
    : QObject(parent)
{ }

void LineLinksSynchronizer::setMasterStickyLine(StickyLine* line)
{
    stickyLines.insert(line);
    standaloneLines.insert(line);
    masterLine = line;
    disconnect(masterLaidOut);
    masterLaidOut = connect(line, &StickyLine::laidOut, this, &LineLinksSynchronizer::restoreHeldSlaves);
}

void LineLinksSynchronizer::addStickyLine(StickyLine* line, bool standalone)
{
    stickyLines.insert(line);
    if (standalone)
        standaloneLines.insert(line);
}

void LineLinksSynchronizer::removeStickyLine(StickyLine* line)
{
    stickyLines.remove(line);
    standaloneLines.remove(line);
    if (lastFound == line)
        lastFound = nullptr;
    if (masterLine == line) {
        masterLine = nullptr;
        disconnect(masterLaidOut);
        heldMasters.clear();
        held.clear();
        waitingIndicators.clear();
    }
}

void LineLinksSynchronizer::connectItem(QGraphicsItem* item)
{
    connectedItems.insert(item);
}

namespace {

using SlaveLists = QHash<QGraphicsItem*, QSet<QGraphicsItem*>>;

// Takes the slave's link out of `links` and the slave out of its master's list.
void dropLinkIn(LineLinksSynchronizer::Links& links, SlaveLists& slavesOf, QGraphicsItem* slave)
{
    const auto found = links.find(slave);
    if (found == links.end())
        return;
    const auto master = slavesOf.find(found.value().master);
    if (master != slavesOf.end()) {
        master.value().remove(slave);
        if (master.value().isEmpty())
            slavesOf.erase(master);
    }
    links.erase(found);
}

// Takes the item's links out, as a master's and as a slave's.
void forgetIn(LineLinksSynchronizer::Links& links, SlaveLists& slavesOf, QGraphicsItem* item)
{
    const QSet<QGraphicsItem*> ownSlaves = slavesOf.take(item);
    for (QGraphicsItem* slave : ownSlaves) {
        if (links.value(slave).master == item)
            links.remove(slave);
    }
    dropLinkIn(links, slavesOf, item);
}

} // namespace

void LineLinksSynchronizer::disconnectItem(QGraphicsItem* item)
{
    connectedItems.remove(item);
    ignoredItems.remove(item);
    keptAside.remove(item);
    if (held.remove(item))
        heldMasters.removeOne(item);
    waitingIndicators.remove(item);
    forgetIn(links, slavesOf, item);
    // The links set aside lose it too: setLinks() takes them back whole when what is wanted is what stayed, which an
    // edit that removes clips and links nothing anew leaves.
    forgetIn(setAside, slavesAside, item);
    indicators.remove(item);
}

void LineLinksSynchronizer::dropLink(QGraphicsItem* slave)
{
    dropLinkIn(links, slavesOf, slave);
}

StickyLine* LineLinksSynchronizer::findLine(const QGraphicsItem* item) const
{
    // An item stands on one line at most, and the items asked about in a row mostly stand on the same one.
    if (lastFound && lastFound->contains(item))
        return lastFound;
    for (StickyLine* line : stickyLines) {
        if (line != lastFound && line->contains(item)) {
            lastFound = line;
            return line;
        }
    }
    return nullptr;
}

void LineLinksSynchronizer::updateLayout(QGraphicsItem* item)
{
    if (StickyLine* line = findLine(item))
        line->updateLayout(item);
}

void LineLinksSynchronizer::itemResized(QGraphicsItem* item)
{
    if (StickyLine* line = findLine(item))
        line->itemResized(item);
}

LineLinksSynchronizer::LinkDescription LineLinksSynchronizer::findBetterMaster(QGraphicsItem* item) const
{
    if (!masterLine)
        return {};
    // The master line is asked first: it holds half the items of a timeline and stands alone.
    if (masterLine->contains(item))
        return {};
    if (StickyLine* line = findLine(item)) {
        if (standaloneLines.contains(line))
            return {};
    } else if (moveController && standaloneLines.contains(moveController->currentDropPoint().line)) {
        return {};
    }
    const QPointF topLeft = item->mapRectToScene(item->boundingRect()).topLeft();
    QGraphicsItem* master = masterLine->itemAt(masterLine->findStickyPoint(topLeft, nullptr));
    if (!master || master == item)
        return {};
    return { master, topLeft - master->mapRectToScene(master->boundingRect()).topLeft() };
}

void LineLinksSynchronizer::storeLinks()
{
    const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-12; };
    for (QGraphicsItem* item : qAsConst(connectedItems)) {
        const LinkDescription old = links.value(item);
        const LinkDescription better = findBetterMaster(item);
        if (better.master == old.master && same(better.offset.x(), old.offset.x())
            && same(better.offset.y(), old.offset.y()))
            continue;
        dropLink(item);
        if (!better.master)
            continue;
        if (findLine(better.master) == findLine(item))
            continue;
        item->setVisible(true);
        slavesOf[better.master].insert(item);
        links.insert(item, better);
    }
}

void LineLinksSynchronizer::restoreSlaves(QGraphicsItem* master, OffsetFunction offsetFunction)
{
    if (offsetFunction.empty() && masterLine && masterLine->layingOut()) {
        if (slavesOf.contains(master) && !held.contains(master)) {
            held.insert(master);
            heldMasters << master;
        }
        return;
    }
    restoreSlaves(master, offsetFunction, {});
}

void LineLinksSynchronizer::restoreHeldSlaves()
{
    if (heldMasters.isEmpty() && waitingIndicators.isEmpty())
        return;
    const QList<QGraphicsItem*> masters = std::exchange(heldMasters, {});
    held.clear();
    QSet<StickyLine*> running;
    for (StickyLine* line : qAsConst(stickyLines)) {
        if (line->beginRun())
            running.insert(line);
    }
    for (QGraphicsItem* master : masters)
        restoreSlaves(master, {}, running);
    for (StickyLine* line : qAsConst(running))
        line->endRun();
    // The slaves that stayed where they stood: their masters moved.
    for (QGraphicsItem* slave : std::exchange(waitingIndicators, {}))
        placeIndicatorOf(slave);
}

void LineLinksSynchronizer::restoreSlaves(
    QGraphicsItem* master, const OffsetFunction& offsetFunction, const QSet<StickyLine*>& running)
{
    const auto found = slavesOf.constFind(master);
    if (found == slavesOf.constEnd() || ignoredItems.contains(master))
        return;
    // By line, each line's slaves by level; a master has few slaves, which stay off the heap (a layout of a long
    // master line puts back those of thousands of masters).
    struct Slave
    {
        StickyLine* line;
        int level;
        QGraphicsItem* item;
    };
    QVarLengthArray<Slave, 4> slaves;
    for (QGraphicsItem* slave : found.value()) {
        if (ignoredItems.contains(slave))
            continue;
        if (StickyLine* line = findLine(slave))
            slaves.append({ line, line->itemLevel(slave), slave });
    }
    // Most masters have one slave, which a sort would still give a buffer from the heap.
    if (slaves.size() > 1) {
        std::stable_sort(slaves.begin(), slaves.end(), [](const Slave& a, const Slave& b) {
            return a.line != b.line ? std::less<StickyLine*>()(a.line, b.line) : a.level < b.level;
        });
    }
    const double masterLeft = master->mapRectToScene(master->boundingRect()).left();
    for (auto slave = slaves.cbegin(); slave != slaves.cend(); ++slave) {
        StickyLine* line = slave->line;
        LinkDescription& link = links[slave->item];
        QPointF offset = link.offset;
        if (!offsetFunction.empty()) {
            offset = offsetFunction(slave->item, offset);
            link.offset = offset;
        }
        const QPointF target(masterLeft + offset.x() - slave->item->boundingRect().x(), slave->item->scenePos().y());
        const StickyLine::StickyPoint point = line->findStickyPoint(target, slave->item);
        const bool visible = shownAt(offset, master);
        slave->item->setVisible(visible);
        const auto indicator = indicators.constFind(slave->item);
        if (indicator != indicators.cend() && indicator.value())
            indicator.value()->setVisible(visible);
        line->moveItem(point, slave->item);
        // The line's last slave: the line lays out, unless it holds a run.
        if ((slave + 1 == slaves.cend() || (slave + 1)->line != line) && !running.contains(line))
            line->updateLayout(nullptr);
    }
}

void LineLinksSynchronizer::addLink(QGraphicsItem* slave, QGraphicsItem* master, const QPointF& offset)
{
    // A slave that had a link leaves its old master first: each slave has one master.
    dropLink(slave);
    links.insert(slave, { master, offset });
    slavesOf[master].insert(slave);
    indicators.insert(slave, QSharedPointer<QGraphicsItem>(createLinkIndicator(master, slave)));
    restoreSlaves(master);
}

void LineLinksSynchronizer::updateIndicator(QGraphicsItem* item)
{
    // A held master's slaves are put back after the layout: their indicators placed now, against where the slaves
    // stood before, would be placed again as each moves.
    const bool waits = held.contains(item);
    waitingIndicators.remove(item);
    // While the links are set aside, setLinks() brings the indicator kept for a slave-to-be up to its link: placing it
    // now, for the link the item would get where it stands midway through the reload, is work thrown away (an undo
    // near the start of a long timeline moves every item after it).
    if (!keptAside.contains(item) || !indicators.contains(item))
        placeIndicatorOf(item);
    // Placing an indicator touches no list of slaves: the item's own is read where it is kept.
    const auto own = slavesOf.constFind(item);
    if (own == slavesOf.cend())
        return;
    for (QGraphicsItem* slave : own.value()) {
        if (waits) {
            waitingIndicators.insert(slave);
        } else {
            waitingIndicators.remove(slave);
            placeIndicatorOf(slave);
        }
    }
}

void LineLinksSynchronizer::placeIndicatorOf(QGraphicsItem* item)
{
    const LinkDescription better = findBetterMaster(item);
    if (!better.master) {
        indicators.remove(item);
        return;
    }
    ++placements;
    const auto indicator = indicators.constFind(item);
    if (indicator != indicators.cend() && indicator.value())
        updateLinkIndicator(indicator.value().data(), better.master, item);
    else
        indicators.insert(item, QSharedPointer<QGraphicsItem>(createLinkIndicator(better.master, item)));
}

void LineLinksSynchronizer::resetLinks()
{
    slavesOf.clear();
    links.clear();
    indicators.clear();
    ignoredItems.clear();
}

QList<QSharedPointer<QGraphicsItem>> LineLinksSynchronizer::putLinksAside(const QSet<QGraphicsItem*>& slavesToBe)
{
    setAside = std::exchange(links, {});
    slavesAside = std::exchange(slavesOf, {});
    keptAside = slavesToBe;
    ignoredItems.clear();
    QList<QSharedPointer<QGraphicsItem>> dropped;
    for (auto indicator = indicators.begin(); indicator != indicators.end();) {
        if (slavesToBe.contains(indicator.key())) {
            ++indicator;
        } else {
            dropped.append(indicator.value());
            indicator = indicators.erase(indicator);
        }
    }
    return dropped;
}

void LineLinksSynchronizer::setLinks(const WantedLinks& wanted)
{
    Links before = std::exchange(setAside, {});
    QHash<QGraphicsItem*, QSet<QGraphicsItem*>> slavesBefore = std::exchange(slavesAside, {});
    keptAside.clear();
    // The links set aside are taken back with their masters' lists of slaves, and only those that differ from the
    // wanted ones change: an edit of a large timeline links few clips anew, and recording every link again, or
    // copying the links taken back (which the first slave restored then copied whole), cost more than the rest of
    // the reload. Links made meanwhile leave those set aside to compare with, and the wanted ones recorded anew.
    const bool takeBack = links.isEmpty() && slavesOf.isEmpty();
    if (takeBack) {
        links = std::move(before);
        slavesOf = std::move(slavesBefore);
    }
    const Links& previous = takeBack ? links : before;
    // The masters whose slaves are to be put in place, in the order wanted.
    QList<QGraphicsItem*> masters;
    QSet<QGraphicsItem*> restored;
    for (const auto& [slave, link] : wanted) {
        const auto old = previous.constFind(slave);
        const bool kept = old != previous.cend() && old->master == link.master && old->offset.x() == link.offset.x();
        if (!takeBack || !kept || old->offset.y() != link.offset.y()) {
            dropLink(slave);
            links.insert(slave, link);
            slavesOf[link.master].insert(slave);
        }
        QSharedPointer<QGraphicsItem> indicator = indicators.value(slave);
        const StickyLine* line = findLine(slave);
        if (!indicator) {
            indicators.insert(slave, QSharedPointer<QGraphicsItem>(createLinkIndicator(link.master, slave)));
        } else if (!kept) {
            // The slave's bar (kept aside, or made as the slave moved) is brought up to what a new one would be, and
            // its master's slaves are restored below: deleting it and adding a new one to the scene would cost the
            // scene's index a walk of its items for each, which makes the reload of a large timeline quadratic.
            if (slave->scene() && indicator->scene() != slave->scene())
                placeIndicator(indicator.data(), slave);
            updateLinkIndicator(indicator.data(), link.master, slave);
            indicator->setOpacity(1.0);
            indicator->setVisible(true);
        } else {
            // As a new indicator would be.
            updateLinkIndicator(indicator.data(), link.master, slave);
            indicator->setOpacity(1.0);
            indicator->setVisible(!line || slave->isVisible());
        }
        if (kept && inPlace(slave, line, link))
            continue;
        if (!restored.contains(link.master)) {
            restored.insert(link.master);
            masters << link.master;
        }
    }
    // The links taken back that are not wanted go before any slave is put back.
    if (takeBack && links.size() > wanted.size()) {
        QSet<QGraphicsItem*> slaves;
        slaves.reserve(wanted.size());
        for (const auto& entry : wanted)
            slaves.insert(entry.first);
        QList<QGraphicsItem*> unwanted;
        for (auto link = links.cbegin(); link != links.cend(); ++link) {
            if (!slaves.contains(link.key()))
                unwanted << link.key();
        }
        for (QGraphicsItem* slave : qAsConst(unwanted))
            dropLink(slave);
    }
    // The slaves of a line that holds a run are placed master by master and the line is laid out once at the end,
    // which leaves them where a layout after each master would; the others are laid out after each master, as their
    // levels follow the order of the moves.
    QSet<StickyLine*> running;
    for (StickyLine* line : qAsConst(stickyLines)) {
        if (line->beginRun())
            running.insert(line);
    }
    for (QGraphicsItem* master : qAsConst(masters))
        restoreSlaves(master, {}, running);
    for (StickyLine* line : qAsConst(running))
        line->endRun();
}

bool LineLinksSynchronizer::inPlace(QGraphicsItem* slave, const StickyLine* line, const LinkDescription& link) const
{
    if (!line)
        return true;
    const double masterLeft = link.master->mapRectToScene(link.master->boundingRect()).left();
    return slave->scenePos().x() == masterLeft + link.offset.x() - slave->boundingRect().x()
        && slave->isVisible() == shownAt(link.offset, link.master);
}

bool LineLinksSynchronizer::shownAt(const QPointF& offset, const QGraphicsItem* master)
{
    return offset.x() >= 0 && offset.x() < master->boundingRect().width();
}

void LineLinksSynchronizer::placeIndicator(QGraphicsItem* indicator, QGraphicsItem* slave)
{
    if (slave->scene())
        slave->scene()->addItem(indicator);
}

QGraphicsItem* LineLinksSynchronizer::createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave)
{
    auto* line = new QGraphicsLineItem();
    placeIndicator(line, slave);
    updateLinkIndicator(line, master, slave);
    return line;
}

void LineLinksSynchronizer::updateLinkIndicator(QGraphicsItem* indicator, QGraphicsItem* master, QGraphicsItem* slave)
{
    auto* line = dynamic_cast<QGraphicsLineItem*>(indicator);
    if (!line || !master || !slave)
        return;
    line->setLine(QLineF(slave->scenePos(), QPointF(slave->scenePos().x(), master->scenePos().y())));
}

#include "moc_LineLinksSynchronizer.cpp"
