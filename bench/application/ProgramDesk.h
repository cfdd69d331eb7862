// The whole program run by a benchmark as a user runs it: an Xvfb of the benchmark's own, a scratch folder with the
// program's resources, a home and settings of its own, and the program started on a fresh home and settings there.
// Windows are found with xdotool. The benchmark's program defines SPLICERLY_PROGRAM (the binary) and
// SPLICERLY_DATA_DIR (the folder of its resources).
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <benchmark/benchmark.h>

// Runs the benchmarks named on the command line in a GUI application: the project bundles they read hold pictures,
// which need one; the benchmark draws nothing itself.
inline void RunBenchmarksOnTheDesk(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Runs a tool to its end (at most a minute); its standard output, trimmed.
inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The id of a shown window of the program whose title is `title`, polled every 5 ms; empty when none showed up.
inline QString WaitForWindow(const QProcess& program, const QString& title, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && program.state() == QProcess::Running) {
        // A search by name may also give a window of another name (a dialog's before its title is set): each is
        // asked its title.
        const QString found = RunTool("xdotool",
            { "search", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", "^" + title + "$" });
        for (const QString& window : found.split('\n', Qt::SkipEmptyParts)) {
            if (RunTool("xdotool", { "getwindowname", window }) == title)
                return window;
        }
        QThread::msleep(5);
    }
    return QString();
}

// A shown window of the program whose title matches the regular expression `pattern`, searched every 100 ms; empty
// when none showed in `ms` milliseconds (with 0, searched once).
inline QString WaitForWindowNamed(const QProcess& program, const QString& pattern, int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Without --all, xdotool gives the windows that meet any one of the conditions: every window of the program.
        const QString found = RunTool("xdotool",
            { "search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", pattern });
        if (!found.isEmpty())
            return found.section('\n', 0, 0);
        if (clock.elapsed() >= ms || program.state() != QProcess::Running)
            return QString();
        QThread::msleep(100);
    }
}

// Opens the export dialog with the File menu's keys (Alt+F, M) on the main window `window`; the action waits for the
// project's composition, a moment after the window shows, so the keys are typed again until the dialog shows. The
// dialog's window; empty when it never showed.
inline QString OpenExportDialog(const QProcess& program, const QString& window)
{
    QString dialog;
    for (int attempt = 0; attempt < 100 && dialog.isEmpty() && !window.isEmpty(); ++attempt) {
        RunTool("xdotool", { "windowfocus", "--sync", window });
        RunTool("xdotool", { "key", "--clearmodifiers", "alt+f" });
        QThread::msleep(300);
        RunTool("xdotool", { "key", "--clearmodifiers", "m" });
        dialog = WaitForWindow(program, "Export", 2000);
    }
    return dialog;
}

class ProgramDesk
{
public:
    // Starts the X server and fills the folder with the program's resources, its single-instance id replaced by
    // `instanceId`. With the environment variable `keepVariable` set, the folder is kept.
    ProgramDesk(const char* keepVariable, const QByteArray& instanceId)
    {
        folder.setAutoRemove(!qEnvironmentVariableIsSet(keepVariable));
        server.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp" });
        server.waitForStarted();
        QByteArray display;
        while (!display.endsWith('\n') && server.waitForReadyRead(30000))
            display += server.readAllStandardOutput();
        qputenv("DISPLAY", ":" + display.trimmed());

        const QString data = QStringLiteral(SPLICERLY_DATA_DIR);
        QDirIterator entries(data + "/resources", QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString source = entries.next();
            QFile::copy(source, path("data/resources/" + QDir(data + "/resources").relativeFilePath(source)));
        }
        for (const char* presets : { "Presets-utf8.json", "PresetsOrder-utf8.json" })
            QFile::copy(data + "/" + presets, path("data/") + presets);
        QFile custom(path("data/resources/SplicerlyCustom.ini"));
        custom.open(QIODevice::ReadOnly);
        QByteArray text = custom.readAll();
        custom.close();
        text.replace("SINGLE_INSTANCE_ID=Splicerly", "SINGLE_INSTANCE_ID=" + instanceId);
        custom.open(QIODevice::WriteOnly | QIODevice::Truncate);
        custom.write(text);
        custom.close();
    }
    ~ProgramDesk()
    {
        server.terminate();
        server.waitForFinished(10000);
    }
    ProgramDesk(const ProgramDesk&) = delete;
    ProgramDesk& operator=(const ProgramDesk&) = delete;

    // A path under the desk's folder; its folder is made.
    QString path(const QString& relative) const
    {
        const QString result = folder.path() + "/" + relative;
        QDir().mkpath(QFileInfo(result).absolutePath());
        return result;
    }

    // Starts the program on a fresh home and settings, with the environment `variables` added to the benchmark's
    // own. Its standard output is dropped, and so is its standard error unless `forwardErrors` is set.
    void startProgram(QProcess& program, const QStringList& arguments, const QMap<QString, QVariant>& settings = {},
        const QProcessEnvironment& variables = {})
    {
        QDir(path("home")).removeRecursively();
        QDir(path("config")).removeRecursively();
        QSettings stored(path("config/Korrin/Splicerly1.ini"), QSettings::IniFormat);
        for (auto setting = settings.begin(); setting != settings.end(); ++setting)
            stored.setValue(setting.key(), setting.value());
        stored.sync();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", path("home/x").section('/', 0, -2));
        environment.insert("XDG_CONFIG_HOME", path("config/x").section('/', 0, -2));
        environment.insert("SPLICERLY_RESOURCES", path("data"));
        if (!withSound)
            environment.insert("SPLICERLY_AUDIO_OUTPUT", "null");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert(variables);
        program.setProcessEnvironment(environment);
        program.setStandardOutputFile(QProcess::nullDevice());
        if (forwardErrors)
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            program.setStandardErrorFile(QProcess::nullDevice());
        program.start(binary, arguments);
        program.waitForStarted();
    }

    // The style sheet of the theme the program paints with, in the desk's copy of its resources.
    QString styleSheet() const { return path("data/resources/themes/Default/style.qss"); }

    QString binary = QStringLiteral(SPLICERLY_PROGRAM); // the program started
    bool withSound = false; // the program plays to the machine's sound output (else to its null output)
    bool forwardErrors = false; // the program's standard error goes to the benchmark's (else nowhere)

private:
    QProcess server;
    QTemporaryDir folder;
};
