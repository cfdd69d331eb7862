/*
 * Embeds a widget in the scene as a handle; ignoring the press without calling the base class
 * keeps it from the widget.
 */
#include "KQt/Scene/Decorator/DecoratorHandleProxy.h"

#include <QGraphicsSceneMouseEvent>

DecoratorHandleProxy::DecoratorHandleProxy(QWidget* widget, QGraphicsItem* parent)
    : QGraphicsProxyWidget(parent, Qt::WindowFlags())
{
    if (widget)
        setWidget(widget);
}

void DecoratorHandleProxy::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}
