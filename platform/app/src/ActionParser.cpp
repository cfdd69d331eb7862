#include "Korrin/App/ActionParser.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace Korrin {
namespace App {

namespace {

// A control carries a tag when it has the property at all: some tags mean something by their presence alone (a menu
// for the recent projects carries its tag with an empty value). Each handler reads the values it knows.
bool carriesTag(const QObject* object, const QList<QString>& tags)
{
    for (const QString& tag : tags) {
        if (object->property(tag.toUtf8().constData()).isValid())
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

#include "Korrin/App/moc_ActionParser.cpp"
