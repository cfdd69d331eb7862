#include "Steps.h"

#include <QFileInfo>

namespace EndToEnd {

ProjectRecord waitForProject(const QString& path, const std::function<bool(const ProjectRecord&)>& holds, int ms)
{
    ProjectRecord project;
    waitFor(
        [&] {
            project = readProject(path);
            return project.read && holds(project);
        },
        ms);
    return project;
}

bool saveProjectAs(const Session& session, const QString& window, const QString& shortcut, const QString& target)
{
    session.keys(window, { shortcut });
    const QString dialog = session.waitForWindow("Save Project");
    if (dialog.isEmpty())
        return false;
    session.type(dialog, target);
    session.keys(dialog, { "Return" });
    const QString name = QFileInfo(target).completeBaseName();
    return session.waitForWindowGone("Save Project")
        && waitFor([&] { return session.windowTitle(window).startsWith(kMainWindow + name); });
}

bool openProject(const Session& session, const QString& window, const QString& project)
{
    QString dialog;
    waitFor([&] {
        session.keys(window, { "ctrl+f" });
        dialog = session.waitForWindow("Open Project", 3000);
        return !dialog.isEmpty();
    });
    if (dialog.isEmpty())
        return false;
    session.type(dialog, project);
    session.keys(dialog, { "Return" });
    const QString name = QFileInfo(project).completeBaseName();
    return session.waitForWindowGone("Open Project")
        && waitFor([&] { return session.windowTitle(window).startsWith(kMainWindow + name); });
}

bool addFiles(const Session& session, const QString& window, const QStringList& files)
{
    // The action is available once the first project is ready, a moment after the window shows.
    QString dialog;
    waitFor([&] {
        session.keys(window, { "ctrl+o" });
        dialog = session.waitForWindow("Open Media Files", 3000);
        return !dialog.isEmpty();
    });
    if (dialog.isEmpty())
        return false;
    // The file chooser takes several names as a list of quoted names.
    session.type(dialog, files.size() == 1 ? files.front() : "\"" + files.join("\" \"") + "\"");
    session.keys(dialog, { "Return" });
    return session.waitForWindowGone("Open Media Files");
}

} // namespace EndToEnd
