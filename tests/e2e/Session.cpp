#include "Session.h"

#include "Korrin/App/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace EndToEnd {

namespace {

// Copies the folder tree `from` into `to`.
void copyTree(const QString& from, const QString& to)
{
    QDirIterator entries(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString source = entries.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// The X server of this test process, on a display of its own, so test processes that run side by side never race for
// one (servers that look for a free display at the same moment may both take the same one, and the test whose server
// ends first takes the display away from the other's program). Every program and every xdotool the tests start talks
// to it.
class XServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A display left taken by a server that did not end is passed over for the next one of this process.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (startServer(attempt))
                return;
            stopServer();
        }
        FAIL() << "no X server of the test's own could be started";
    }
    void TearDown() override { stopServer(); }

private:
    bool startServer(int attempt)
    {
        const QString display = QString(":%1").arg(100 + (QCoreApplication::applicationPid() % 20000) * 5 + attempt);
        const QString screen = QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight);
        server.start("Xvfb", { display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset" });
        if (!server.waitForStarted(30000))
            return false;
        qputenv("DISPLAY", display.toLocal8Bit());
        // Ready once the display's lock file names this server and a client can talk to it; a server whose display is
        // taken ends at once.
        const auto ours = [&] {
            QFile lock(QString("/tmp/.X%1-lock").arg(display.mid(1)));
            return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == server.processId()
                && !xdotool({ "getdisplaygeometry" }).isEmpty();
        };
        waitFor([&] { return server.state() != QProcess::Running || ours(); }, 30000);
        return server.state() == QProcess::Running && ours();
    }
    void stopServer() { stopProcess(server); }

    QProcess server;
};

const auto* const xServer = ::testing::AddGlobalTestEnvironment(new XServer);

} // namespace

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    return true;
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(10000);
}

QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

Session::Session()
    : instanceId("splicerly-e2e-" + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The program's data folder as the build lays it out: the resources and the export presets beside them.
    const QString data = QStringLiteral(SPLICERLY_DATA_DIR);
    copyTree(data + "/resources", root("data/resources"));
    for (const char* presets : { "Presets-utf8.json", "PresetsOrder-utf8.json" })
        QFile::copy(data + "/" + presets, root("data/") + presets);
    QFile customization(root("data/resources/SplicerlyCustom.ini"));
    customization.open(QIODevice::ReadOnly);
    QByteArray text = customization.readAll();
    customization.close();
    text.replace("SINGLE_INSTANCE_ID=Splicerly", "SINGLE_INSTANCE_ID=" + instanceId.toUtf8());
    write(root("data/resources/SplicerlyCustom.ini"), text);
    for (const char* folder : { "home", "config", "run" })
        QDir().mkpath(root(folder));
    QFile::setPermissions(root("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user who has ticked "don't show again" in the new project dialog: each new project takes the last-used
    // formats without asking. Nor is a finished movie handed to the desktop's player.
    setSetting("dontShowNewProjectDialog", true);
    setSetting("openOutputAfterExport", false);
}

void Session::setWebAddress(const QString& key, const QString& address)
{
    // The addresses are the file's last section.
    QFile customization(root("data/resources/SplicerlyCustom.ini"));
    ASSERT_TRUE(customization.open(QIODevice::Append)) << customization.fileName().toStdString();
    customization.write(QString("\n%1=%2\n").arg(key, address).toUtf8());
}

Session::~Session()
{
    if (running())
        kill();
    // A killed copy leaves its segment behind; taking the id over once removes it.
    Korrin::App::SingleInstance cleanup(instanceId, nullptr);
}

QString Session::root(const QString& relative) const
{
    return folder.path() + "/" + relative;
}

QString Session::settingsFile() const
{
    return root("config/Korrin/Splicerly1.ini");
}

void Session::setSetting(const QString& key, const QVariant& value)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(key, value);
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError) << settingsFile().toStdString();
}

QString Session::path(const QString& relative) const
{
    const QString path = root("home/" + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString Session::projectsFolder() const
{
    return root("home/Videos/Korrin Splicerly/Projects");
}

void Session::start(const QStringList& arguments)
{
    ASSERT_FALSE(running()) << "one copy per session";
    program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root("home"));
    environment.insert("XDG_CONFIG_HOME", root("config"));
    environment.insert("XDG_DATA_HOME", root("home/.local/share"));
    environment.insert("XDG_CACHE_HOME", root("home/.cache"));
    environment.insert("XDG_RUNTIME_DIR", root("run"));
    environment.insert("SPLICERLY_RESOURCES", root("data"));
    environment.insert("SPLICERLY_AUDIO_OUTPUT", "null");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LSAN_OPTIONS", "suppressions=" SPLICERLY_LSAN_SUPPRESSIONS);
    environment.insert(variables);
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(root("home"));
    program->setStandardOutputFile(QProcess::nullDevice());
    // A file, not a pipe: a pipe nobody reads while the test waits would stop the program once it is full.
    program->setStandardErrorFile(root("program.log"), QIODevice::Append);
    program->start(QStringLiteral(SPLICERLY_PROGRAM), arguments);
    ASSERT_TRUE(program->waitForStarted(30000)) << program->errorString().toStdString();
}

bool Session::running() const
{
    // The end of the process is noticed by the event loop.
    QCoreApplication::processEvents();
    return program && program->state() != QProcess::NotRunning;
}

qint64 Session::processId() const
{
    return program ? program->processId() : 0;
}

void Session::kill()
{
    if (!running())
        return;
    program->kill();
    program->waitForFinished(30000);
}

int Session::waitForExit(int ms)
{
    if (!program || !program->waitForFinished(ms) || program->exitStatus() != QProcess::NormalExit)
        return -1;
    return program->exitCode();
}

QString Session::log() const
{
    QFile file(root("program.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList Session::windows() const
{
    if (!running())
        return {};
    const QString found = xdotool({ "search", "--onlyvisible", "--pid", QString::number(processId()), "--name", "." });
    QStringList result;
    for (const QString& window : found.split('\n', Qt::SkipEmptyParts))
        result << window + " " + windowTitle(window);
    return result;
}

QString Session::windowTitle(const QString& window) const
{
    return xdotool({ "getwindowname", window });
}

QString Session::waitForWindow(const QString& title, int ms) const
{
    QString found;
    waitFor(
        [&] {
            for (const QString& window : windows()) {
                const int space = window.indexOf(' ');
                if (window.mid(space + 1).contains(title)) {
                    found = window.left(space);
                    return true;
                }
            }
            return !running();
        },
        ms);
    return found;
}

bool Session::waitForWindowGone(const QString& title, int ms) const
{
    return waitFor(
        [&] {
            for (const QString& window : windows()) {
                if (window.mid(window.indexOf(' ') + 1).contains(title))
                    return false;
            }
            return true;
        },
        ms);
}

void Session::focus(const QString& window) const
{
    if (window.isEmpty())
        return;
    xdotool({ "windowfocus", "--sync", window });
    // The window takes keys once the program has seen the focus arrive.
    QThread::msleep(300);
}

void Session::keys(const QString& window, const QStringList& keys) const
{
    focus(window);
    for (const QString& key : keys) {
        xdotool({ "key", "--clearmodifiers", key });
        QThread::msleep(100);
    }
}

void Session::type(const QString& window, const QString& text) const
{
    focus(window);
    xdotool({ "type", "--delay", "15", text });
}

void Session::click(int x, int y) const
{
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y), "click", "1" });
    QThread::msleep(300);
}

void Session::clickIn(const QString& window, int x, int y) const
{
    // "X=..", "Y=..", as shell assignments.
    int left = 0;
    int top = 0;
    for (const QString& line : xdotool({ "getwindowgeometry", "--shell", window }).split('\n')) {
        if (line.startsWith("X="))
            left = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            top = line.mid(2).toInt();
    }
    click(left + x, top + y);
}

void Session::doubleClick(int x, int y) const
{
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y), "click", "--repeat", "2", "1" });
    QThread::msleep(1000);
}

void Session::drag(int x, int y, int toX, int toY) const
{
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y), "mousedown", "1" });
    // A drag begins once the pointer has moved a little with the button held.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        xdotool(
            { "mousemove", QString::number(x + (toX - x) * i / steps), QString::number(y + (toY - y) * i / steps) });
        QThread::msleep(100);
    }
    xdotool({ "mousemove", QString::number(toX + 1), QString::number(toY) });
    QThread::msleep(300);
    xdotool({ "mouseup", "1" });
    QThread::msleep(500);
}

void Session::quickDrag(int x, int y, int toX, int toY) const
{
    // The press and the first move go to the X server at once.
    const int steps = 4;
    xdotool({ "mousemove", "--sync", QString::number(x), QString::number(y), "mousedown", "1", "mousemove",
        QString::number(x + (toX - x) / steps), QString::number(y + (toY - y) / steps) });
    for (int i = 2; i <= steps; ++i) {
        QThread::msleep(100);
        xdotool(
            { "mousemove", QString::number(x + (toX - x) * i / steps), QString::number(y + (toY - y) * i / steps) });
    }
    QThread::msleep(300);
    xdotool({ "mouseup", "1" });
    QThread::msleep(500);
}

void Session::screenshot(const QString& name) const
{
    const QString folder = QStringLiteral(ARTEFACTS_DIR);
    QDir().mkpath(folder);
    QProcess grab;
    grab.start("ffmpeg",
        { "-nostdin", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
            QString("%1x%2").arg(kScreenWidth).arg(kScreenHeight), "-i", QString::fromLocal8Bit(qgetenv("DISPLAY")),
            "-frames:v", "1", folder + "/" + name + ".png" });
    EXPECT_TRUE(grab.waitForFinished(60000) && grab.exitCode() == 0) << grab.readAllStandardError().toStdString();
}

QImage Session::grab() const
{
    QProcess grab;
    grab.start("ffmpeg",
        { "-nostdin", "-loglevel", "error", "-f", "x11grab", "-video_size",
            QString("%1x%2").arg(kScreenWidth).arg(kScreenHeight), "-i", QString::fromLocal8Bit(qgetenv("DISPLAY")),
            "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-" });
    if (!grab.waitForFinished(60000) || grab.exitCode() != 0)
        return QImage();
    return QImage::fromData(grab.readAllStandardOutput(), "PNG");
}

QStringList Session::recentProjects() const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    const QJsonDocument list = QJsonDocument::fromJson(settings.value("recentProjects").toString().toUtf8());
    QStringList result;
    for (const QJsonValue& entry : list.object().value("recent").toArray())
        result << entry.toString();
    return result;
}

} // namespace EndToEnd
