#include "Korrin/Util/Paths.h"

#include <QStandardPaths>

namespace Korrin {
namespace Util {

QString GetKorrinLibraryPath(const QString& folderName)
{
    const QStringList movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
    const QString root
        = movies.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) : movies.first();
    return root + QLatin1Char('/') + folderName;
}

} // namespace Util
} // namespace Korrin
