/*
 * Forwards menus, actions and buttons to the parser that the application object owns access to,
 * looking it up anew on every call.
 */
#include "Action/Parse.h"

#include "Application.h"

#include "Korrin/App/ActionParser.h"

#include <QApplication>

#include <glog/logging.h>

namespace Action {
namespace {

// qobject_cast yields null both when no application exists yet and when it is of another class, so
// tests or tools with a plain QApplication end in the warning and a null result, which the callers
// check.
Korrin::App::ActionParser* actionParser()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    Korrin::App::ActionParser* parser = application ? application->actionParser() : nullptr;
    if (!parser)
        LOG(WARNING) << "Action: no action parser; the controls keep their tags unhandled";
    return parser;
}

} // namespace

void parse(QMenuBar* menuBar)
{
    if (auto* parser = actionParser())
        parser->parseMenuBar(menuBar);
}

void parse(QMenu* menu)
{
    if (auto* parser = actionParser())
        parser->parseMenu(menu);
}

void parse(QAction* action)
{
    if (auto* parser = actionParser())
        parser->parseAction(action);
}

void parse(const QList<QAction*>& actions)
{
    if (auto* parser = actionParser())
        parser->parseActions(actions);
}

void parse(QAbstractButton* button)
{
    if (auto* parser = actionParser())
        parser->parseButton(button);
}

void update()
{
    if (auto* parser = actionParser())
        parser->update();
}

} // namespace Action
