// TimelineScene::MarkerItem: the playhead, a bar one viewport pixel wide at every zoom that never takes the mouse.
#pragma once

#include "BaseItem.h"

#include <QGraphicsObject>

class TimelineScene::MarkerItem : public QGraphicsObject, public TimelineScene::BaseItem<TimelineScene::MarkerItem>
{
    Q_OBJECT

public:
    MarkerItem();

    void setTime(qint64 ms);
    // Changes below half a pixel are ignored.
    void setHeight(double height);
    double height() const { return markerHeight; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    qreal markerHeight = 1000.0;
};
