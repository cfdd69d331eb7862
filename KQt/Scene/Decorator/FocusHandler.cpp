/*
 * Watches focus events of filtered items and passes them as a highlight to the top-level item,
 * provided that is an object with the slot. The base class's result is returned, so the watched
 * item still gets its event.
 */
#include "KQt/Scene/Decorator/FocusHandler.h"

#include <QEvent>

FocusHandler::FocusHandler(QGraphicsObject* item)
    : QGraphicsObject(item)
    , m_item(item)
{
    setFlag(ItemHasNoContents);
}

bool FocusHandler::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_item) {
        QGraphicsObject* top = m_item->topLevelItem()->toGraphicsObject();
        if (top && top->metaObject()->indexOfSlot("setHighlight(bool)") >= 0)
            QMetaObject::invokeMethod(
                top, "setHighlight", Qt::AutoConnection, Q_ARG(bool, event->type() == QEvent::FocusIn));
    }
    return QGraphicsObject::sceneEventFilter(watched, event);
}
