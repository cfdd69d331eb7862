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

QStringList parseDirectory(const QString& path)
{
    QCoreApplication::processEvents();
    static const QStringList filter = Filesystem::supportedClipFileExtensions();

    QStringList files;
    const QDir folder(path);
    for (const QString& name : folder.entryList(filter, QDir::Files | QDir::NoSymLinks))
        files << folder.filePath(name);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot))
        files << parseDirectory(folder.filePath(name));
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
