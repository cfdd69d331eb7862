/*
 * Draws a handle's outline with two pens. They are separate from the item's own pen, so installing
 * them does not change the bounding rectangle that is stroked.
 */
#include "KQt/Scene/Decorator/ResizeHandleItem.h"

#include <QPainter>

ResizeHandleItem::ResizeHandleItem(const QRectF& rect, QGraphicsItem* parent)
    : QGraphicsRectItem(rect, parent)
{ }

ResizeHandleItem::~ResizeHandleItem() = default;

void ResizeHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(m_innerPen);
    painter->drawRect(boundingRect());
    painter->setPen(m_pen);
    painter->drawRect(boundingRect());
    painter->restore();
}
