// TimelineScene::TitleClipItem: a title clip (type 4). It shows the plain text of its title's rich-text items, or
// "Enter text here..." for a title without text; it has no picture. Its whole rectangle takes the mouse.
#pragma once

#include "ClipItem.h"

class TimelineScene::TitleClipItem : public TimelineScene::ClipItem
{
public:
    TitleClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip);

    void updateContent() override;
    QPixmap leftResizeHandler() const override;
    QPixmap rightResizeHandler() const override;
    QColor normalBgColor() const override;
    QColor hoverBgColor() const override;
    QColor pressedBgColor() const override;
    QColor selectedBgColor() const override;
    int height() const override { return 24; }

    QPainterPath shape() const override;
};
