/*
 * Ties an explicit mouse grab to the left button: its press on the watched widget takes the grab
 * and its release gives it back.
 */
#include "KQt/Scene/GraphicsViewportMouseGuard.h"

#include <QMouseEvent>
#include <QWidget>

GraphicsViewportMouseGuard::GraphicsViewportMouseGuard(QObject* parent)
    : QObject(parent)
{ }

bool GraphicsViewportMouseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (QWidget* widget = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            widget->grabMouse();
        else if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            widget->releaseMouse();
    }
    // The base class returns false, so the widget still handles the event itself.
    return QObject::eventFilter(watched, event);
}
