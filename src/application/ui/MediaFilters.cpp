/*
 * Turns the format groups of Korrin::Conf into file name patterns and dialog filters, scans
 * folders for matching files and separates DVD files from a list. getGroupExtList is the base: the
 * dialog filters wrap its patterns in text, and supportedClipFileExtensions joins those for video,
 * images and audio. parseDirectory passes that joined list to findMatchingFiles, which builds one
 * matcher and one set of visited folders and shares both through the whole recursion.
 */
#include "MediaFilters.h"

#include "Filesystem.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <set>
#include <utility>

#include <sys/stat.h>

namespace {

using Korrin::Conf::IFormatFile;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// The extensions are put in lower case, so callers must lower theirs before a lookup.
QSet<QString> dvdExtensions()
{
    QSet<QString> set;
    for (const std::string& extension : Korrin::Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_DVD))
        set.insert(QString::fromUtf8(extension.c_str()).toLower());
    return set;
}

} // namespace

QStringList getGroupExtList(const std::string& group)
{
    const QSet<QString> dvd = dvdExtensions();
    QStringList patterns;
    for (const std::string& extension : Korrin::Conf::GetSupportedFormatExtensions(group)) {
        const QString lower = QString::fromUtf8(extension.c_str()).toLower();
        // An extension that also belongs to the DVD group is left out, so asking for the DVD group
        // itself gives an empty list.
        if (!dvd.contains(lower))
            patterns << QStringLiteral("*.%1").arg(lower);
    }
    return patterns;
}

// Gives "Name (hint) (*.a *.b)", or "Name (*.a *.b)" when the group has no hint.
QString getGroupExtFilter(const std::string& group)
{
    QString entry = QString::fromUtf8(Korrin::Core::GetLocalizationManager()->Translate(group).c_str());
    entry += QStringLiteral(" (");
    const std::string hint = Korrin::Conf::GetFormatExtentionTip(group);
    if (!hint.empty())
        entry += QString::fromLatin1(hint.c_str()) + QStringLiteral(") (");
    entry += getGroupExtList(group).join(QLatin1Char(' '));
    entry += QLatin1Char(')');
    return entry;
}

// Entries are separated by ";;", as Qt's file dialogs expect. The entry for all files comes last
// and is the only one when no groups are given.
QString getExtFilterForDialog(const std::vector<std::string>& groups)
{
    QString filter;
    for (const std::string& group : groups)
        filter += getGroupExtFilter(group) + QStringLiteral(";;");
    return filter + tr("All Files") + QStringLiteral(" (*.*)");
}

namespace {

// Name patterns as the folder scan matches them: "*.<extension>" patterns by a set lookup per dot of the name, where
// the walk's name filters would try a wildcard expression per pattern on every name; any other pattern as a wildcard.
class NameMatcher
{
public:
    explicit NameMatcher(const QStringList& patterns)
        : everything(patterns.isEmpty())
    {
        for (const QString& pattern : patterns) {
            // Drops the leading "*.", so "*.tar.gz" leaves "tar.gz". The result is used only if
            // the pattern really starts that way, which is tested below.
            const QString extension = pattern.mid(2);
            const bool plain = !extension.contains(QLatin1Char('*')) && !extension.contains(QLatin1Char('?'))
                && !extension.contains(QLatin1Char('['));
            if (pattern.startsWith(QLatin1String("*.")) && plain)
                extensions.insert(extension.toLower());
            else
                wildcards << pattern;
        }
    }

    bool operator()(const QString& name) const
    {
        return everything || hasExtension(name) || (!wildcards.isEmpty() && QDir::match(wildcards, name));
    }

private:
    // Some dot of the name is followed by one of the extensions up to the end, without regard to case.
    bool hasExtension(const QString& name) const
    {
        // Goes from the last dot to the first, so "a.tar.gz" is tried as "gz" and then as
        // "tar.gz"; this lets extensions with a dot inside match.
        for (int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0;
             dot = name.lastIndexOf(QLatin1Char('.'), dot - 1)) {
            if (extensions.contains(name.mid(dot + 1).toLower()))
                return true;
            // Without this stop the next search would start at -1, which Qt counts as the last
            // character, and the loop would never end on a name with a leading dot.
            if (dot == 0)
                break;
        }
        return false;
    }

    bool everything;
    QSet<QString> extensions;
    QStringList wildcards;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

void collectMatchingFiles(const QString& path, const NameMatcher& matches, const std::function<void()>& enteringFolder,
    std::set<FolderIdentity>& visited, QStringList& files)
{
    // A folder is known by its device and inode, not its path, so one reachable by two paths is
    // scanned once and a cycle ends. stat follows links, so the starting folder itself may be a
    // link.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || !visited.insert({ status.st_dev, status.st_ino }).second)
        return;
    // Called once per folder that is really entered, after the checks above and before the
    // listing.
    if (enteringFolder)
        enteringFolder();
    // One listing of the folder (hidden entries and symbolic links left out): its own files first, then its
    // subfolders.
    const QDir folder(path);
    QStringList folders;
    for (const QFileInfo& entry :
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            folders << folder.filePath(entry.fileName());
        else if (matches(entry.fileName()))
            files << folder.filePath(entry.fileName());
    }
    for (const QString& subfolder : qAsConst(folders))
        collectMatchingFiles(subfolder, matches, enteringFolder, visited, files);
}

} // namespace

QStringList findMatchingFiles(
    const QString& folder, const QStringList& patterns, const std::function<void()>& enteringFolder)
{
    const NameMatcher matches(patterns);
    std::set<FolderIdentity> visited;
    QStringList files;
    collectMatchingFiles(folder, matches, enteringFolder, visited, files);
    return files;
}

QStringList parseDirectory(const QString& path)
{
    // Built at the first call and kept. The callback handles pending events at each folder, so
    // other handlers may run before this returns.
    static const QStringList filter = Filesystem::supportedClipFileExtensions();
    // The window stays responsive during a long scan.
    return findMatchingFiles(path, filter, [] { QCoreApplication::processEvents(); });
}

QStringList filterFilesFromDVD(QStringList& files)
{
    // Only the part after the last dot is compared, in lower case. Both lists keep the order of
    // the input.
    const QSet<QString> dvd = dvdExtensions();
    QStringList kept;
    QStringList taken;
    for (const QString& path : qAsConst(files)) {
        (dvd.contains(QFileInfo(path).suffix().toLower()) ? taken : kept) << path;
    }
    // The caller's list is changed in place to hold the remaining files, while the DVD files are
    // returned.
    files = kept;
    return taken;
}

namespace Filesystem {

QStringList supportedClipFileExtensions()
{
    // An extension listed in two groups appears twice here; the matcher's set absorbs the repeat.
    static const QStringList extensions = getGroupExtList(IFormatFile::GROUP_ALL_VIDEO)
        + getGroupExtList(IFormatFile::GROUP_ALL_IMAGES) + getGroupExtList(IFormatFile::GROUP_ALL_AUDIO);
    return extensions;
}

} // namespace Filesystem
