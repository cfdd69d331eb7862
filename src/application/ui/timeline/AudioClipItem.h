// TimelineScene::AudioClipItem: an audio clip (type 2): the audio icon, the transition zone at its end and, unless a
// drag runs, its overlap with the previous clip at its start. On the track of the video clips' own audio it takes the
// audio colours, on any other track the free-audio colours.
#pragma once

#include "ClipItem.h"

class TimelineScene::AudioClipItem : public TimelineScene::ClipItem
{
public:
    AudioClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip);

    QPixmap leftResizeHandler() const override;
    QPixmap rightResizeHandler() const override;
    QColor normalBgColor() const override;
    QColor hoverBgColor() const override;
    QColor pressedBgColor() const override;
    QColor selectedBgColor() const override;
    int height() const override { return 24; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool onOwnAudioTrack() const { return timing().track == Timeline::VideoAudioTrack; }
    void drawTransitionArea(QPainter* painter, const QRectF& area) const;
};
