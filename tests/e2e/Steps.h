// The steps of a user's session that several tests share, each checked where the program shows its result.
#pragma once

#include "ProjectFile.h"
#include "Session.h"

#include <QStringList>

namespace EndToEnd {

// The main window's title begins with this.
inline const QString kMainWindow = QStringLiteral("Splicerly - ");

// Waits until the project file at `path` reads as a project for which `holds` is true; the last project read.
ProjectRecord waitForProject(
    const QString& path, const std::function<bool(const ProjectRecord&)>& holds, int ms = kReachMs);

// Saves through the save dialog of `shortcut` ("ctrl+s" for a project never saved, "ctrl+shift+s" to save as) at
// `target`; true once the main window's title names the file.
bool saveProjectAs(const Session& session, const QString& window, const QString& shortcut, const QString& target);

// Opens the project through the "Open Project" dialog (ctrl+f); true once the main window's title names it.
bool openProject(const Session& session, const QString& window, const QString& project);

// Adds the files through the "Add Media File" dialog (ctrl+o); true once the dialog has closed.
bool addFiles(const Session& session, const QString& window, const QStringList& files);

} // namespace EndToEnd
