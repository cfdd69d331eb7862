// TimelineScene::TransitionItem: the transition zone at the end of a video clip, a child of its clip item. Its two
// halves swap colours under the mouse; the transition's icon sits in the middle, cut to the zone's width. A double
// click asks for the transition's inspector.
#pragma once

#include "BaseItem.h"

#include <QGraphicsItem>

class TimelineScene::TransitionItem : public QGraphicsItem,
                                      public TimelineScene::BaseItem<TimelineScene::TransitionItem>
{
public:
    TransitionItem(const QPixmap& icon, ClipItem* clipItem);

    ClipItem* clipItem() const { return owner; }
    QRectF rect() const { return zone; }
    void setRect(const QRectF& rect);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPixmap icon;
    QRectF zone;
    ClipItem* owner;
};
