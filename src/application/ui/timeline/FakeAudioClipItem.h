// TimelineScene::FakeAudioClipItem: the growing clip that shows a voice-over while it records. It has no clip and no
// synchronizer, no picture and no resize handles, and draws the common layers in one colour.
#pragma once

#include "ClipItem.h"

class TimelineScene::FakeAudioClipItem : public TimelineScene::ClipItem
{
public:
    FakeAudioClipItem();

    QPixmap leftResizeHandler() const override { return QPixmap(); }
    QPixmap rightResizeHandler() const override { return QPixmap(); }
    QColor normalBgColor() const override { return colour(); }
    QColor hoverBgColor() const override { return colour(); }
    QColor pressedBgColor() const override { return colour(); }
    QColor selectedBgColor() const override { return colour(); }
    int height() const override { return 24; }

private:
    QColor colour() const;
};
