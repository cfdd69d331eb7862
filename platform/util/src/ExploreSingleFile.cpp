#include "Korrin/Util/Paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <glog/logging.h>

namespace Korrin {
namespace Util {
namespace {

// Asks the desktop's file manager to show the file selected; false when there is none on the session bus.
bool showInFileManager(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

// The path only ever travels as a URL, never through a shell command line.
bool ExploreSingleFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (showInFileManager(absolute))
        return true;
    const QString folder = QFileInfo(absolute).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    LOG(WARNING) << "ExploreSingleFile: cannot show " << absolute.toStdString();
    return false;
}

} // namespace Util
} // namespace Korrin
