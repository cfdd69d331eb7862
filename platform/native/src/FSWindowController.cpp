#include "Korrin/Native/FSWindowController.h"

#include <QEvent>
#include <QWidget>

namespace Korrin {
namespace Native {

FSWindowController::FSWindowController(QObject* parent)
    : QObject(parent)
{ }

void FSWindowController::watch(QWidget* window)
{
    // The window system confirms the states asked for later, in order: a maximized state reported after the switch
    // is no request to leave. Only a state that leaves full screen once it was confirmed is.
    reachedFullScreen = false;
    window->installEventFilter(this);
}

bool FSWindowController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        toggle();
        return true;
    case QEvent::WindowStateChange:
        if (const auto* window = qobject_cast<QWidget*>(watched)) {
            if (window->windowState() & Qt::WindowFullScreen)
                reachedFullScreen = true;
            else if (reachedFullScreen)
                toggle();
        }
        return false;
    default:
        return false;
    }
}

void FSWindowController::toggle()
{
    if (alreadyDone)
        return;
    alreadyDone = true;
    if (m_executor)
        QMetaObject::invokeMethod(m_executor, "toggleFullScreen", Qt::AutoConnection);
}

} // namespace Native
} // namespace Korrin

#include "Korrin/Native/moc_FSWindowController.cpp"
