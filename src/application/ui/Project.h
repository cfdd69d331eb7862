#pragma once

#include <QCoreApplication>
#include <QString>

// The recent-projects list and the road from a chosen project to the window that opens it. GUI thread only.
namespace Project {

// Puts `path` (cleaned) at the front of the stored recent projects, once, keeping the five most recent. Menus follow
// at the next Action::update().
void addToRecent(const QString& path);

// Connects the application's openProjectRequested(QString) to `slot` of `receiver`. `App` is the class of the
// application object, which lies above this library; without such an object nothing is connected (Qt warns).
template <class App, class Receiver, class Slot> void registerProjectLoader(Receiver* receiver, Slot slot)
{
    QObject::connect(qobject_cast<App*>(QCoreApplication::instance()), &App::openProjectRequested, receiver, slot);
}

} // namespace Project
