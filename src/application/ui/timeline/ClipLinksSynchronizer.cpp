#include "ClipLinksSynchronizer.h"

#include "LinkItem.h"

#include <QGraphicsScene>

QGraphicsItem* TimelineScene::ClipLinksSynchronizer::createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave)
{
    auto* link = new LinkItem(slave);
    if (slave->scene())
        slave->scene()->addItem(link);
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
