// TimelineScene::PlaceholderItem: the dashed outline of where dragged clips would land, drawn in viewport pixels.
#pragma once

#include "BaseItem.h"

#include <QGraphicsItem>

class TimelineScene::PlaceholderItem : public QGraphicsItem,
                                       public TimelineScene::BaseItem<TimelineScene::PlaceholderItem>
{
public:
    PlaceholderItem(const QRectF& rect, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF rect;
};
