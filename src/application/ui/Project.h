#pragma once

#include <QString>

class QObject;

// The recent-projects list and the road from a chosen project to the window that opens it. GUI thread only.
namespace Project {

// Puts `path` (cleaned) at the front of the stored recent projects, once, keeping the five most recent. Menus follow
// at the next Action::update().
void addToRecent(const QString& path);

// Connects the application's openProjectRequested(QString) to `member` of `receiver`, a slot in Qt's string form
// ("1openProject(QString)").
void registerProjectLoader(QObject* receiver, const char* member);

} // namespace Project
