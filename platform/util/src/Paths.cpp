#include "Korrin/Util/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <climits>

namespace Korrin {
namespace Util {

QString GetKorrinLibraryPath(const QString& folderName)
{
    const QStringList movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
    const QString root
        = movies.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) : movies.first();
    return root + QLatin1Char('/') + folderName;
}

namespace {

bool refuse(QString* reason, const char* text)
{
    if (reason)
        *reason = QCoreApplication::translate("Korrin::Util", text);
    return false;
}

} // namespace

bool IsThisPathValid(const QString& path, QString* reason)
{
    static const char* const unsupported = QT_TRANSLATE_NOOP("Korrin::Util", "Unsupported symbols");
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return refuse(reason, unsupported);
    // The program's own character rule lets a drive name stand as the first component; an absolute path here
    // always begins with an empty one, so every component is held to the rule.
    static const QRegularExpression symbols(QStringLiteral("[:*?\"<>|]"));
    for (const QString& component : QDir::cleanPath(path).split(QLatin1Char('/'))) {
        if (component.contains(symbols))
            return refuse(reason, unsupported);
        if (QFile::encodeName(component).size() > NAME_MAX)
            return refuse(reason, QT_TRANSLATE_NOOP("Korrin::Util", "Name is too long"));
    }
    return true;
}

bool CanCreateFileIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".splicerly-XXXXXX")));
    return probe.open(); // removed when the probe goes
}

} // namespace Util
} // namespace Korrin
