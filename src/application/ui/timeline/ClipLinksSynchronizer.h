// TimelineScene::ClipLinksSynchronizer: the links synchronizer of the timeline scene, whose link indicators are the
// scene's link bars (TimelineScene::LinkItem).
#pragma once

#include "LineLinksSynchronizer.h"
#include "TimelineScene.h"

class TimelineScene::ClipLinksSynchronizer : public LineLinksSynchronizer
{
    Q_OBJECT

public:
    using LineLinksSynchronizer::LineLinksSynchronizer;

protected:
    void placeIndicator(QGraphicsItem* indicator, QGraphicsItem* slave) override;
    QGraphicsItem* createLinkIndicator(QGraphicsItem* master, QGraphicsItem* slave) override;
    void updateLinkIndicator(QGraphicsItem* indicator, QGraphicsItem* master, QGraphicsItem* slave) override;
};
