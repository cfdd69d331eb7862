/*
 * Rounds with floor(), so halves go up below zero too: -2.5 gives -2.
 */
#include "PlaceholderLineItem.h"

#include <cmath>

TimelineScene::PlaceholderLineItem::PlaceholderLineItem(QGraphicsItem* parent)
    : QGraphicsLineItem(parent)
{ }

qint64 TimelineScene::PlaceholderLineItem::position() const
{
    return static_cast<qint64>(std::floor(x() + 0.5));
}
