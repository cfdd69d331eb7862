/*
 * Turns the path of a media file into a file dialog that lets the user pick a replacement. The
 * path's suffix is looked up in the extension sets of the video, image, audio and DVD groups, and
 * the sets that hold it choose the dialog's filters and, where the old folder is gone, its start
 * folder. A suffix in the DVD set or in none of the others gives an empty string without any
 * dialog.
 */
#include "Filesystem.h"
#include "MediaFilters.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Gui/StandardDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Filesystem {
namespace {

using Korrin::Conf::IFormatFile;

// The group's extensions as the library gives them, each text split at ";" (empty parts kept), case unchanged.
QSet<QString> extensionSet(const std::string& group)
{
    QSet<QString> set;
    for (const std::string& text : Korrin::Conf::GetSupportedFormatExtensions(group)) {
        for (const QString& part : QString::fromUtf8(text.c_str()).split(QLatin1Char(';')))
            set.insert(part);
    }
    return set;
}

} // namespace

QString findMissingFile(const QString& path)
{
    const QSet<QString> video = extensionSet(IFormatFile::GROUP_ALL_VIDEO);
    const QSet<QString> images = extensionSet(IFormatFile::GROUP_ALL_IMAGES);
    const QSet<QString> audio = extensionSet(IFormatFile::GROUP_ALL_AUDIO);
    const QSet<QString> dvd = extensionSet(IFormatFile::GROUP_DVD);

    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    QString dir = file.dir().absolutePath();
    // An existing folder is kept as the start. Otherwise the three tests run without else, so the
    // last match wins: a suffix in both the video and audio sets starts in the music folder.
    if (dir.isEmpty() || !QDir(dir).exists()) {
        if (video.contains(suffix))
            dir = moviesLocation();
        if (images.contains(suffix))
            dir = picturesLocation();
        if (audio.contains(suffix))
            dir = musicLocation();
    }
    if (dvd.contains(suffix))
        return QString();

    // Unlike the folder, the groups add up: a suffix in two sets offers the filters of both.
    std::vector<std::string> groups;
    if (video.contains(suffix))
        groups.push_back(IFormatFile::GROUP_ALL_VIDEO);
    if (images.contains(suffix))
        groups.push_back(IFormatFile::GROUP_ALL_IMAGES);
    if (audio.contains(suffix))
        groups.push_back(IFormatFile::GROUP_ALL_AUDIO);
    if (groups.empty())
        return QString();

    const QString filter = getExtFilterForDialog(groups);
    QString selected = filter;
    const QString caption = QCoreApplication::translate("QObject", "Find missing file: ") + file.fileName();
    return Korrin::Gui::StandardDialogs::getOpenFileName(
        nullptr, caption, dir, filter, &selected, QFileDialog::HideNameFilterDetails);
}

} // namespace Filesystem
