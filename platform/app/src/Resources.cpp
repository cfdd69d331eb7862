/*
 * Finds the resources root: the environment's folder if set, taken unchecked, else the installed
 * share folder, else the program's own folder.
 */
#include "Korrin/App/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Korrin {
namespace App {

Korrin::ioPath GetPathToResources()
{
    const QByteArray overridden = qgetenv("SPLICERLY_RESOURCES");
    if (!overridden.isEmpty())
        return Korrin::ioPath(overridden.toStdString());
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A program in /usr/bin gives /usr/share/splicerly.
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/splicerly"));
    const QString root = QFileInfo(installed).isDir() ? installed : programFolder;
    return Korrin::ioPath(root.toUtf8().toStdString());
}

} // namespace App
} // namespace Korrin
