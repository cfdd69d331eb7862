// TimelineScene::TapeIndicator: the two-pixel delimiter line along a lane's edge, drawn at its pixel size.
#pragma once

#include "BaseItem.h"

#include <QGraphicsItem>

class TimelineScene::TapeIndicator : public QGraphicsItem, public TimelineScene::BaseItem<TimelineScene::TapeIndicator>
{
public:
    explicit TapeIndicator(QGraphicsItem* parent);

    void setLine(const QPointF& start, const QPointF& end);
    QPointF lineStart() const { return start; }
    QPointF lineEnd() const { return end; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF start;
    QPointF end;
};
