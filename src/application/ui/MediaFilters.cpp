#include "MediaFilters.h"

#include "Filesystem.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

using Korrin::Conf::IFormatFile;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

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
        if (!dvd.contains(lower))
            patterns << QStringLiteral("*.%1").arg(lower);
    }
    return patterns;
}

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

QString getExtFilterForDialog(const std::vector<std::string>& groups)
{
    QString filter;
    for (const std::string& group : groups)
        filter += getGroupExtFilter(group) + QStringLiteral(";;");
    return filter + tr("All Files") + QStringLiteral(" (*.*)");
}

namespace {

// The accepted extensions of the "*.<extension>" patterns, lower case.
QSet<QString> patternExtensions(const QStringList& patterns)
{
    QSet<QString> extensions;
    for (const QString& pattern : patterns)
        extensions.insert(pattern.mid(2).toLower());
    return extensions;
}

// Whether a "*.<extension>" pattern matches the name, without regard to case: some dot of the name is followed by
// one of the extensions up to the end. A set lookup per dot, where the walk's name filters would try a wildcard
// expression per pattern on every name.
bool matchesPattern(const QString& name, const QSet<QString>& extensions)
{
    for (int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0; dot = name.lastIndexOf(QLatin1Char('.'), dot - 1)) {
        if (extensions.contains(name.mid(dot + 1).toLower()))
            return true;
        if (dot == 0)
            break;
    }
    return false;
}

} // namespace

QStringList parseDirectory(const QString& path)
{
    QCoreApplication::processEvents();
    static const QStringList filter = Filesystem::supportedClipFileExtensions();
    static const QSet<QString> extensions = patternExtensions(filter);

    // One walk of the folder (hidden entries and symbolic links left out), in the directory's name order: its own
    // media files first, then each subfolder's, depth first.
    const QDir folder(path);
    QStringList files;
    QStringList folders;
    for (const QFileInfo& entry :
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            folders << folder.filePath(entry.fileName());
        else if (matchesPattern(entry.fileName(), extensions))
            files << folder.filePath(entry.fileName());
    }
    for (const QString& subfolder : qAsConst(folders))
        files << parseDirectory(subfolder);
    return files;
}

QStringList filterFilesFromDVD(QStringList& files)
{
    const QSet<QString> dvd = dvdExtensions();
    QStringList kept;
    QStringList taken;
    for (const QString& path : qAsConst(files)) {
        (dvd.contains(QFileInfo(path).suffix().toLower()) ? taken : kept) << path;
    }
    files = kept;
    return taken;
}

namespace Filesystem {

QStringList supportedClipFileExtensions()
{
    static const QStringList extensions = getGroupExtList(IFormatFile::GROUP_ALL_VIDEO)
        + getGroupExtList(IFormatFile::GROUP_ALL_IMAGES) + getGroupExtList(IFormatFile::GROUP_ALL_AUDIO);
    return extensions;
}

} // namespace Filesystem
