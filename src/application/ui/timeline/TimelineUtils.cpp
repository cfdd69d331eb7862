/*
 * Decides from a drag's URLs whether the timeline can take it, and turns a drop into a list of
 * paths. The check stops at the first usable URL and never opens a folder, which keeps it cheap
 * while a drag is moving; the scan of folders is left to the drop. Both use the same suffix test.
 */
#include "TimelineUtils.h"

#include "MediaFilters.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace TimelineUtils {

namespace {

bool hasSupportedSuffix(const QFileInfo& file, const QStringList& patterns)
{
    // suffix() is the part after the last dot, so "Trip.Final.MP4" is looked up as "*.mp4". The
    // patterns must be in lower case to match.
    return patterns.contains(QStringLiteral("*.") + file.suffix().toLower());
}

} // namespace

bool isMimeDataContainsSupportedFile(const QMimeData* mimeData, const QStringList& patterns)
{
    if (!mimeData || !mimeData->hasUrls())
        return false;
    for (const QUrl& url : mimeData->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (hasSupportedSuffix(file, patterns) || file.isDir())
            return true;
    }
    return false;
}

QStringList parseDirectory(const QString& directory, const QStringList& patterns)
{
    return findMatchingFiles(directory, patterns);
}

QStringList droppedFiles(const QMimeData* mimeData, const QStringList& patterns)
{
    QStringList paths;
    if (!mimeData)
        return paths;
    for (const QUrl& url : mimeData->urls()) {
        const QString local = url.toLocalFile();
        // A URL that is not a local file gives an empty path and adds nothing.
        if (local.isEmpty())
            continue;
        const QFileInfo file(local);
        if (hasSupportedSuffix(file, patterns))
            paths << file.absoluteFilePath();
        if (file.isDir())
            paths << parseDirectory(file.absoluteFilePath(), patterns);
    }
    return paths;
}

} // namespace TimelineUtils
