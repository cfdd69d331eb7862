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

// Opens the project, the first of the File menu's Recent Projects; true once the main window's title names it.
bool openRecentProject(const Session& session, const QString& window, const QString& project);

// Adds the files through the "Add Media File" dialog (ctrl+o); true once the dialog has closed.
bool addFiles(const Session& session, const QString& window, const QStringList& files);

// The export dialog's title, and the title of the dialog that reports a finished export.
inline const QString kExportDialog = QStringLiteral("Export");
inline const QString kExportSucceeded = QStringLiteral("Success");
inline const QString kExportFailed = QStringLiteral("Failure");
// The preset of an MP4 movie of the project's picture size, in the export dialog's preset list.
inline const QString kProjectSizeMp4 = QStringLiteral("MP4 (H.264, AAC), project size");

// Opens the export dialog from the File menu's "Save Movie to Media File"; the dialog's window, or empty.
QString openExportDialog(const Session& session, const QString& window);

// In the export dialog: chooses the preset shown as `preset` in the preset list of its group, types the folder and
// the movie's name, and presses Start.
void startExport(
    const Session& session, const QString& dialog, const QString& preset, const QString& folder, const QString& name);

// Waits for the dialog that reports the export's end and closes it with its default button; its title ("Success",
// "Failure"), or empty when none showed up in time.
QString finishExport(const Session& session, int ms = kReachMs);

// A whole export as a user makes it: the export dialog opened, the preset, folder and name chosen, Start, the report of
// success closed, the export dialog gone; then a picture of the screen for the artefacts, named `screenshot`. `ms` is
// how long the export may take. Its expectations fail the test where a step does not happen (call it inside
// ASSERT_NO_FATAL_FAILURE).
void exportThroughDialog(const Session& session, const QString& window, const QString& preset, const QString& folder,
    const QString& name, const QString& screenshot, int ms = kReachMs);

// A small file system of the test's own, mounted on a folder for the test's length: mounting needs the superuser.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, int megabytes);
    // Lazily: a program still holding a file there does not keep it mounted.
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Fills the disk with a file of its own, leaving about `bytes` free.
    bool fill(qint64 bytes) const;
    // Mounts it again, read-only.
    bool readOnly() const;

    const QString folder;
    bool mounted = false;
    QString error;
};

} // namespace EndToEnd
