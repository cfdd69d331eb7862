#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Korrin {
namespace App {

// Walks menu bars, menus (recursively), actions and buttons and hands each control that carries one of a handler's
// tags to that handler, handlers in the order they were added. The parser owns its handlers.
class ActionParser : public QObject
{
    Q_OBJECT
public:
    explicit ActionParser(QObject* parent);

    void addHandler(AbstractActionHandler* handler);

    void parseMenuBar(QMenuBar* menuBar);
    void parseMenu(QMenu* menu);
    void parseAction(QAction* action);
    void parseActions(const QList<QAction*>& actions);
    void parseButton(QAbstractButton* button);

    // update() of every handler.
    void update();

private:
    void dispatch(QObject* object);
    void parseMenuActions(const QList<QAction*>& actions);

    QList<QPointer<AbstractActionHandler>> m_handlers;
};

} // namespace App
} // namespace Korrin
