// TimelineScene::VideoClipItem: a video clip (type 1): its preview picture with an outline, the transition zone at its
// end as a child item, and two small indicators at its top left, one for effects and one for a speed other than 1,
// made when the clip first shows either.
// The stretch under the previous clip's transition stays unfilled. A broken clip shows the broken picture.
#pragma once

#include "ClipItem.h"

class TimelineScene::VideoClipItem : public TimelineScene::ClipItem
{
public:
    VideoClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip);

    TransitionItem* transitionItem() const { return transition; }
    // Null until the clip first shows an indicator.
    IndicationItem* speedIndicator() const { return speed; }
    IndicationItem* effectsIndicator() const { return effects; }

    void updateContent() override;
    QPixmap leftResizeHandler() const override;
    QPixmap rightResizeHandler() const override;
    QColor normalBgColor() const override;
    QColor hoverBgColor() const override;
    QColor pressedBgColor() const override;
    QColor selectedBgColor() const override;
    int height() const override { return 74; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void drawImageContent(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void updateTransition(const QRectF& painted);
    void updateIndicators(const QRectF& painted);
    void makeIndicators();

    TransitionItem* transition = nullptr;
    IndicationItem* speed = nullptr;
    IndicationItem* effects = nullptr;
};
