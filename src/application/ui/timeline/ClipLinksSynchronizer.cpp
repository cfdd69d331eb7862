/*
 * Makes a link bar for a linked pair, hands it to the timeline scene and refreshes it from its
 * master.
 */
#include "ClipLinksSynchronizer.h"

#include "LinkItem.h"

#include <QGraphicsScene>

void TimelineScene::ClipLinksSynchronizer::placeIndicator(QGraphicsItem* indicator, QGraphicsItem* slave)
{
    // A slave outside a timeline scene falls back to the base class's placement.
    if (auto* scene = qobject_cast<TimelineScene*>(slave->scene()))
        scene->addLinkBar(indicator);
    else
        LineLinksSynchronizer::placeIndicator(indicator, slave);
}

QGraphicsItem* TimelineScene::ClipLinksSynchronizer::createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave)
{
    auto* link = new LinkItem(slave);
    placeIndicator(link, slave);
    // Placed first, so the bar is already in its scene when it is computed.
    link->updateLink(master);
    return link;
}

void TimelineScene::ClipLinksSynchronizer::updateLinkIndicator(
    QGraphicsItem* indicator, QGraphicsItem* master, QGraphicsItem* slave)
{
    if (!indicator || !master || !slave)
        return;
    if (auto* link = dynamic_cast<LinkItem*>(indicator))
        link->updateLink(master);
}

#include "moc_ClipLinksSynchronizer.cpp"
