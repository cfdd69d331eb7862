#include "KQt/Scene/Decorator/DecoratorHandleProxy.h"

#include <QGraphicsSceneMouseEvent>
#include <QtDebug>

DecoratorHandleProxy::DecoratorHandleProxy(QWidget* widget, QGraphicsItem* parent)
    : QGraphicsProxyWidget(parent, Qt::WindowFlags())
{
    if (widget)
        setWidget(widget);
}

void DecoratorHandleProxy::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    qDebug("RotateHandleItem::mousePressEvent");
    event->ignore();
}
