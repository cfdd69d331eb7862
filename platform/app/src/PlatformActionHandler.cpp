/*
 * Shows or hides menu bars, menus, actions and buttons by the platform properties set on them.
 * Each handle method asks visibilityOf for a verdict and leaves the object alone when that is 0.
 */
#include "Korrin/App/PlatformActionHandler.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace Korrin {
namespace App {

namespace {

const char* const PlatformTag = "platformTag";
const char* const MacSpecificTag = "macSpecificTag";

} // namespace

PlatformActionHandler::PlatformActionHandler()
{
    m_tags << QString::fromLatin1(PlatformTag) << QString::fromLatin1(MacSpecificTag);
}

// Negative hides, positive shows, 0 means no opinion. Any non-empty macSpecificTag hides, even
// next to a platformTag of "win", because it is tested first.
int PlatformActionHandler::visibilityOf(const QObject* object)
{
    if (!object->property(MacSpecificTag).toString().isEmpty())
        return -1;
    const QString platform = object->property(PlatformTag).toString();
    if (platform == QLatin1String("mac"))
        return -1;
    if (platform == QLatin1String("win"))
        return 1;
    return 0;
}

void PlatformActionHandler::handleMenuBar(QMenuBar* menuBar)
{
    if (const int visibility = visibilityOf(menuBar))
        menuBar->setVisible(visibility > 0);
}

void PlatformActionHandler::handleMenu(QMenu* menu)
{
    // Goes through the menu's action, its entry in the parent; setVisible on the menu itself would
    // pop it up.
    if (const int visibility = visibilityOf(menu))
        menu->menuAction()->setVisible(visibility > 0);
}

void PlatformActionHandler::handleAction(QAction* action)
{
    if (const int visibility = visibilityOf(action))
        action->setVisible(visibility > 0);
}

void PlatformActionHandler::handleButton(QAbstractButton* button)
{
    if (const int visibility = visibilityOf(button))
        button->setVisible(visibility > 0);
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_PlatformActionHandler.cpp"
