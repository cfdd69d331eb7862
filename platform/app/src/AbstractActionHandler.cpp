/*
 * Routes a control to the virtual hook that matches its Qt class, so a concrete handler deals only
 * with typed controls.
 */
#include "Korrin/App/AbstractActionHandler.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Korrin {
namespace App {

void AbstractActionHandler::handle(QObject* object)
{
    // Null, or an object of none of these four classes, falls through without a call.
    if (auto* menuBar = qobject_cast<QMenuBar*>(object))
        handleMenuBar(menuBar);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        handleMenu(menu);
    else if (auto* action = qobject_cast<QAction*>(object))
        handleAction(action);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        handleButton(button);
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_AbstractActionHandler.cpp"
