/*
 * Runs the choosers for media files, folders and project files and hands the chosen paths to the
 * caller. The start folder comes from the argument or from Settings, with the movies folder as the
 * fallback for media. openFiles builds the combined filter entry and passes it to
 * openFilesForGroups, which shows the chooser and reports refused files through
 * Dialog::showWarning; openFiles then remembers the folder for next time. Both project choosers
 * call makeFolder first, so that the chooser has a folder to open in.
 */
#include "Dialog.h"
#include "Filesystem.h"
#include "MediaFilters.h"
#include "settings/Settings.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Gui/StandardDialogs.h"
#include "Korrin/Util/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Filesystem {
namespace {

using Korrin::Conf::IFormatFile;
using Korrin::Gui::StandardDialogs;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

QString firstLocation(QStandardPaths::StandardLocation location)
{
    // value(0) gives an empty string when the platform names no such folder, where first() would
    // need a non-empty list.
    return QStandardPaths::standardLocations(location).value(0);
}

QString projectFilter()
{
    return tr("Project files (*.%1)").arg(Settings::projectFileExtension);
}

// A folder named by a stored value is made again when it went missing; an empty value names no folder.
void makeFolder(const QString& folder)
{
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
}

} // namespace

QString moviesLocation()
{
    return firstLocation(QStandardPaths::MoviesLocation);
}

QString musicLocation()
{
    return firstLocation(QStandardPaths::MusicLocation);
}

QString picturesLocation()
{
    return firstLocation(QStandardPaths::PicturesLocation);
}

QStringList openFiles()
{
    const std::vector<std::string> groups
        = { IFormatFile::GROUP_ALL_VIDEO, IFormatFile::GROUP_ALL_IMAGES, IFormatFile::GROUP_ALL_AUDIO };
    QString dir = Settings::lastAddMediaPath();
    if (dir.isEmpty())
        dir = moviesLocation();
    QStringList patterns;
    for (const std::string& group : groups)
        patterns << getGroupExtList(group).join(QLatin1Char(' '));
    // The label shows a few sample endings, and the patterns that really filter stand in the last
    // parentheses. The closing ";;" separates this entry from those openFilesForGroups appends, so
    // it can't be dropped.
    const QString mediaEntry = tr("Media Files (*.mp4;*.avi;*.jpeg;...)") + QStringLiteral(" (")
        + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;");

    const QStringList files = openFilesForGroups(groups, tr("Open Media Files"), dir, mediaEntry);
    // Cancelling, or having nothing left after the refusals, keeps the remembered folder.
    if (!files.isEmpty())
        Settings::setLastAddMediaPath(QFileInfo(files.first()).absolutePath());
    return files;
}

QStringList openFilesForGroups(
    const std::vector<std::string>& groups, const QString& caption, const QString& dir, const QString& filter)
{
    QString selected;
    for (const std::string& group : groups)
        selected += getGroupExtFilter(group) + QLatin1Char(';');
    QStringList files = StandardDialogs::getOpenFileNames(parentWindow(), caption, dir,
        filter + getExtFilterForDialog(groups), &selected, QFileDialog::HideNameFilterDetails);

    const QStringList refused = filterFilesFromDVD(files);
    if (!refused.isEmpty()) {
        QStringList escaped;
        // showWarning displays rich text, so a "<" or "&" in a path would otherwise be read as
        // markup.
        for (const QString& path : refused)
            escaped << path.toHtmlEscaped();
        Dialog::showWarning(tr("Failed to open files"), tr("Cannot open files: ") + escaped.join(QStringLiteral(", ")));
    }
    return files;
}

QStringList openStockedAudioFiles(const QString& dir)
{
    const std::vector<std::string> groups = { IFormatFile::GROUP_ALL_AUDIO };
    QString selected = getGroupExtFilter(IFormatFile::GROUP_ALL_AUDIO) + QLatin1Char(';');
    return StandardDialogs::getOpenFileNames(parentWindow(), tr("Open Audio Files"), dir, getExtFilterForDialog(groups),
        &selected, QFileDialog::HideNameFilterDetails);
}

QStringList openDirectory()
{
    QString dir = Settings::lastAddDirectoryPath();
    if (dir.isEmpty())
        dir = moviesLocation();
    const QString chosen
        = StandardDialogs::getExistingDirectory(parentWindow(), tr("Open Folder"), dir, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return QStringList();
    // The parent is stored, not the folder itself: after /media/trips/rome the next chooser opens
    // in /media/trips, next to its siblings.
    Settings::setLastAddDirectoryPath(QFileInfo(chosen).absolutePath());
    return parseDirectory(chosen);
}

void showFile(const QString& path)
{
    if (Korrin::Util::ExploreSingleFile(path))
        return;
    // Without a file manager the user would click and see nothing happen.
    Dialog::showWarning(tr("Open output folder"),
        tr("The folder could not be opened: no file manager was found.<br><br>The file is %1")
            .arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
}

QString browseDirectory(const QString& path)
{
    return cleanPath(StandardDialogs::getExistingDirectory(
        parentWindow(), tr("Select Folder"), closestPath(path), QFileDialog::ShowDirsOnly));
}

// Walks down from the root, or from the current folder for a relative path, and stops at the first
// component that isn't an existing folder. If /media/a exists but /media/a/b doesn't, /media/a/b/c
// gives /media/a; a path ending in a file gives the folder holding it.
QString closestPath(const QString& path)
{
    const QString cleaned = cleanPath(path);
    const QStringList components = cleaned.split(QDir::separator());
    QDir folder = QDir::current();
    if (QDir::isAbsolutePath(QDir::fromNativeSeparators(cleaned)))
        folder = QDir::root();
    for (const QString& component : components) {
        if (component.isEmpty())
            continue;
        // Skipping a missing component instead of stopping would look for the later ones under the
        // wrong parent.
        if (!QFileInfo(folder.filePath(component)).isDir())
            break;
        folder.setPath(folder.filePath(component));
    }
    return cleanPath(folder.absolutePath());
}

QString openProject(const QString& folder)
{
    const QString dir = folder.isEmpty() ? Settings::projectPath() : folder;
    makeFolder(dir);
    QString selected = projectFilter();
    return StandardDialogs::getOpenFileName(
        parentWindow(), tr("Open Project"), dir, projectFilter(), &selected, QFileDialog::HideNameFilterDetails);
}

QString saveProject(const QString& proposed)
{
    const QString filter = projectFilter();
    QString selected = filter;
    const QString projects = Settings::projectPath();
    makeFolder(projects);
    QString initial = proposed;
    if (initial.isEmpty()) {
        initial = QStringLiteral("%1%2%3.%4")
                      .arg(projects, QString(QDir::separator()), Settings::projectNameDefault(),
                          Settings::projectFileExtension);
    }
    initial = cleanPath(initial);

    // Every project file ends in the extension (the autosave file is named after it). A name given another ending
    // gets the extension appended; when that names an existing file the chooser asks again on it, so replacing it
    // is always confirmed there.
    const QString suffix = QLatin1Char('.') + Settings::projectFileExtension;
    for (;;) {
        const QString chosen = StandardDialogs::getSaveFileName(
            parentWindow(), tr("Save Project"), initial, filter, &selected, QFileDialog::HideNameFilterDetails);
        // The comparison is case sensitive. With the extension "abc", "film.abc" is returned as
        // chosen, while "film" becomes "film.abc" and "film.ABC" becomes "film.ABC.abc".
        if (chosen.isEmpty() || chosen.endsWith(suffix))
            return chosen;
        const QString appended = chosen + suffix;
        if (!QFileInfo::exists(appended))
            return appended;
        // The next round proposes the appended name. Accepting it ends the loop at the test above,
        // as it now has the suffix; cancelling ends it with an empty string.
        initial = appended;
    }
}

} // namespace Filesystem
