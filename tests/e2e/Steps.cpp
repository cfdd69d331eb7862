#include "Steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

namespace EndToEnd {

ProjectRecord waitForProject(const QString& path, const std::function<bool(const ProjectRecord&)>& holds, int ms)
{
    ProjectRecord project;
    waitFor(
        [&] {
            project = readProject(path);
            return project.read && holds(project);
        },
        ms);
    return project;
}

bool saveProjectAs(const Session& session, const QString& window, const QString& shortcut, const QString& target)
{
    session.keys(window, { shortcut });
    const QString dialog = session.waitForWindow("Save Project");
    if (dialog.isEmpty())
        return false;
    session.type(dialog, target);
    session.keys(dialog, { "Return" });
    const QString name = QFileInfo(target).completeBaseName();
    return session.waitForWindowGone("Save Project")
        && waitFor([&] { return session.windowTitle(window).startsWith(kMainWindow + name); });
}

bool openRecentProject(const Session& session, const QString& window, const QString& project)
{
    // The File menu by its mnemonic, then " &Recent Projects", whose first entry is the latest project.
    session.keys(window, { "alt+f" });
    QThread::msleep(500);
    session.keys(QString(), { "r" });
    QThread::msleep(500);
    session.keys(QString(), { "Return" });
    const QString name = QFileInfo(project).completeBaseName();
    return waitFor([&] { return session.windowTitle(window).startsWith(kMainWindow + name); });
}

bool addFiles(const Session& session, const QString& window, const QStringList& files)
{
    // The action is available once the first project is ready, a moment after the window shows.
    QString dialog;
    waitFor([&] {
        session.keys(window, { "ctrl+o" });
        dialog = session.waitForWindow("Open Media Files", 3000);
        return !dialog.isEmpty();
    });
    if (dialog.isEmpty())
        return false;
    // The file chooser takes several names as a list of quoted names.
    session.type(dialog, files.size() == 1 ? files.front() : "\"" + files.join("\" \"") + "\"");
    session.keys(dialog, { "Return" });
    return session.waitForWindowGone("Open Media Files");
}

namespace {

// Where things are in the export dialog, from its top left corner: the preset list, the destination folder's field
// and the name's field.
struct ExportLayout
{
    static constexpr int preset[2] = { 250, 67 };
    static constexpr int folder[2] = { 230, 217 };
    static constexpr int name[2] = { 285, 257 };
};

} // namespace

QString openExportDialog(const Session& session, const QString& window)
{
    // The File menu by its mnemonic, then " Save &Movie to Media File".
    session.keys(window, { "alt+f" });
    QThread::msleep(500);
    session.keys(QString(), { "m" });
    return session.waitForWindow(kExportDialog, 30000);
}

void startExport(
    const Session& session, const QString& dialog, const QString& preset, const QString& folder, const QString& name)
{
    // The dialog fits its size and place to its contents once shown: it is clicked once they hold still.
    QString geometry = xdotool({ "getwindowgeometry", dialog });
    waitFor(
        [&] {
            QThread::msleep(300);
            const QString now = xdotool({ "getwindowgeometry", dialog });
            return std::exchange(geometry, now) == now;
        },
        30000);
    // The open list finds an entry by the first letters typed.
    session.clickIn(dialog, ExportLayout::preset[0], ExportLayout::preset[1]);
    QThread::msleep(500);
    session.type(QString(), preset);
    QThread::msleep(300);
    session.keys(QString(), { "Return" });
    for (const auto& field :
        { std::make_pair(ExportLayout::folder, folder), std::make_pair(ExportLayout::name, name) }) {
        session.clickIn(dialog, field.first[0], field.first[1]);
        QThread::msleep(300);
        session.keys(QString(), { "ctrl+a" });
        session.type(QString(), field.second);
    }
    // Start is the dialog's default button.
    session.keys(QString(), { "Return" });
}

QString finishExport(const Session& session, int ms)
{
    QString found;
    waitFor(
        [&] {
            for (const QString& title : { kExportSucceeded, kExportFailed }) {
                const QString window = session.waitForWindow(title, 0);
                if (!window.isEmpty() && session.windowTitle(window) == title) {
                    found = title;
                    session.keys(window, { "Return" });
                    return true;
                }
            }
            return !session.running();
        },
        ms);
    return found;
}

void exportThroughDialog(const Session& session, const QString& window, const QString& preset, const QString& folder,
    const QString& name, const QString& screenshot, int ms)
{
    const QString dialog = openExportDialog(session, window);
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    startExport(session, dialog, preset, folder, name);
    ASSERT_EQ(finishExport(session, ms), kExportSucceeded)
        << session.windows().join('\n').toStdString() << session.log().toStdString();
    // A successful export closes the export dialog.
    EXPECT_TRUE(session.waitForWindowGone(kExportDialog, 30000)) << session.windows().join('\n').toStdString();
    session.screenshot(screenshot);
}

SmallDisk::SmallDisk(const QString& folder, int megabytes)
    : folder(folder)
{
    QDir().mkpath(folder);
    QProcess mount;
    mount.start("mount", { "-t", "tmpfs", "-o", QString("size=%1m").arg(megabytes), "tmpfs", folder });
    mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    error = mount.errorString() + " " + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
}

SmallDisk::~SmallDisk()
{
    if (mounted)
        QProcess::execute("umount", { "-l", folder });
}

bool SmallDisk::fill(qint64 bytes) const
{
    QFile filler(folder + "/filler.bin");
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'x');
    while (QStorageInfo(folder).bytesAvailable() > bytes + block.size()) {
        if (filler.write(block) != block.size() || !filler.flush())
            return false;
    }
    return true;
}

bool SmallDisk::readOnly() const
{
    return QProcess::execute("mount", { "-o", "remount,ro", folder }) == 0;
}

} // namespace EndToEnd
