#include "Korrin/App/ActionParser.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace Korrin {
namespace App {

namespace {

bool carriesTag(const QObject* object, const QList<QString>& tags)
{
    for (const QString& tag : tags) {
        const QVariant value = object->property(tag.toUtf8().constData());
        if (value.isValid() && !value.toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

ActionParser::ActionParser(QObject* parent)
    : QObject(parent)
{ }

void ActionParser::addHandler(AbstractActionHandler* handler)
{
    handler->setParent(this);
    m_handlers.append(handler);
}

void ActionParser::dispatch(QObject* object)
{
    for (const QPointer<AbstractActionHandler>& handler : m_handlers)
        if (handler && carriesTag(object, handler->tags()))
            handler->handle(object);
}

void ActionParser::parseMenuBar(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    dispatch(menuBar);
    parseMenuActions(menuBar->actions());
}

void ActionParser::parseMenu(QMenu* menu)
{
    if (!menu)
        return;
    dispatch(menu);
    parseMenuActions(menu->actions());
}

void ActionParser::parseMenuActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (QMenu* subMenu = action->menu())
            parseMenu(subMenu);
        else
            parseAction(action);
    }
}

void ActionParser::parseAction(QAction* action)
{
    if (action)
        dispatch(action);
}

void ActionParser::parseActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        parseAction(action);
}

void ActionParser::parseButton(QAbstractButton* button)
{
    if (button)
        dispatch(button);
}

void ActionParser::update()
{
    for (const QPointer<AbstractActionHandler>& handler : m_handlers)
        if (handler)
            handler->update();
}

} // namespace App
} // namespace Korrin
