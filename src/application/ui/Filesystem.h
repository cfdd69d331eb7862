#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The file system as the user interface meets it: the media patterns the editor accepts, the file and folder
// choosers (each modal, parented to the application's active window, empty on cancel), the search for a moved media
// file, the stored path lists and the path checks. Paths handed out are cleaned. GUI thread only; nothing throws.
namespace Filesystem {

// Every pattern ("*.mp4") of the video, image and audio groups, in that order, without the DVD structure's; built
// on the first call and handed out unchanged for the rest of the process.
QStringList supportedClipFileExtensions();

// The first standard folder of each kind; empty when the platform names none.
QString moviesLocation();
QString musicLocation();
QString picturesLocation();

// Media files to add: start in the last folder files were added from (else the movies folder), refuse DVD structure
// files with one warning, remember the folder of the first file returned.
QStringList openFiles();
// The chooser behind openFiles for the given groups; `filter` is put before the groups' entries (empty or ending in
// ";;").
QStringList openFilesForGroups(
    const std::vector<std::string>& groups, const QString& caption, const QString& dir, const QString& filter);
// Audio files from `dir` (the stock music), returned as chosen.
QStringList openStockedAudioFiles(const QString& dir);
// Every media file under a chosen folder, the folder's own files first; remembers the folder above the chosen one.
QStringList openDirectory();
// Reveals the file in the desktop's file browser; a warning says so when nothing can show it.
void showFile(const QString& path);
// A folder chosen from the deepest existing folder of `path`, cleaned.
QString browseDirectory(const QString& path);
// The deepest existing folder on the way to `path`, cleaned.
QString closestPath(const QString& path);
// A project file to open from `folder` (empty: the projects folder), which is created when missing.
QString openProject(const QString& folder);
// Where to save a project: proposes `proposed` or a new name in the projects folder; the answer always ends in the
// project extension, and an existing file is only taken after the user agreed to overwrite it.
QString saveProject(const QString& proposed);

// A file the user picks in place of the missing `path`, offering files of the same kind; empty without a dialog for
// DVD structure files and files of no known kind, and empty on cancel.
QString findMissingFile(const QString& path);

// The stored recent projects (most recent first) and export folders, each cleaned.
QStringList recentProjects();
void saveRecentProjects(const QStringList& list);
QStringList lastUsedOutputDirectories();
void saveLastUsedOutputDirectories(const QStringList& list);

// QDir::cleanPath in native separators; empty stays empty.
QString cleanPath(const QString& path);
QStringList cleanPath(const QStringList& list);
// False when a component holds one of : * ? " < > | (the first component may, when its text occurs only there);
// then `error`, when given, receives "Unsupported symbols".
bool isPathValid(const QString& path, QString* error);

} // namespace Filesystem
