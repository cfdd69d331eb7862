#include "PlaceholderLineItem.h"

TimelineScene::PlaceholderLineItem::PlaceholderLineItem(QGraphicsItem* parent)
    : QGraphicsLineItem(parent)
{ }

qint64 TimelineScene::PlaceholderLineItem::position() const
{
    return static_cast<qint64>(x() + 0.5);
}
