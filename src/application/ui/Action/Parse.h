#pragma once

#include <QList>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;

// Hand forms to the application's action parser, whose handlers act on the controls that carry their tags
// ("hotkeyTag", "platformTag", "linkTag", "lafMenu", "recentProjects", ...). Without the program's application object
// (or before its parser exists) nothing happens.
namespace Action {

void parse(QMenuBar* menuBar);
void parse(QMenu* menu);
void parse(QAction* action);
void parse(const QList<QAction*>& actions);
void parse(QAbstractButton* button);

// Lets every handler refresh what it built (the recent-projects menus after the list changed).
void update();

} // namespace Action
