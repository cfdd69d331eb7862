// The whole program's start, as a user sees it: from starting the `splicerly` binary to its main window shown on the
// X server, and the same start with a saved project of 1,000 clips named on the command line, to the window titled
// with that project. The program runs on an Xvfb of the benchmark's own with settings and a home folder of its own;
// the window is found with xdotool. The machine's load is printed with the figures.
#include "Media/File.h"
#include "Timeline/Object.h"
#include "Types/String.h"
#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The X server, the program's folders and the media of all runs.
struct Desk
{
    Desk()
    {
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
            const QString target = path("data/resources/" + QDir(data + "/resources").relativeFilePath(source));
            QFile::copy(source, target);
        }
        for (const char* presets : { "Presets-utf8.json", "PresetsOrder-utf8.json" })
            QFile::copy(data + "/" + presets, path("data/") + presets);
        QFile custom(path("data/resources/SplicerlyCustom.ini"));
        custom.open(QIODevice::ReadOnly);
        QByteArray text = custom.readAll();
        custom.close();
        text.replace("SINGLE_INSTANCE_ID=Splicerly", "SINGLE_INSTANCE_ID=splicerly-startup-bench");
        custom.open(QIODevice::WriteOnly | QIODevice::Truncate);
        custom.write(text);
        custom.close();

        movie = path("media/movie.mp4");
        QProcess::execute("ffmpeg",
            { "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4",
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie });
        writeThousandClips(path("projects/thousand.zvrj"));
    }
    ~Desk()
    {
        server.terminate();
        server.waitForFinished(10000);
    }

    // A path under the desk's folder; its folder is made.
    QString path(const QString& relative) const
    {
        const QString result = folder.path() + "/" + relative;
        QDir().mkpath(QFileInfo(result).absolutePath());
        return result;
    }

    // 1,000 clips of the movie on the video track, end to end, each a second of it. The movie's file record is the
    // one the program itself wrote into the autosave of a project it made from the movie named on its command line.
    void writeThousandClips(const QString& target)
    {
        QProcess program;
        startProgram(program, { "input_file", movie });
        const QString autosave = path("home/Videos/Korrin Splicerly/Projects/autosave.zvrj");
        Serialize::ObjectStorage storage;
        Timeline::Object* made = nullptr;
        QElapsedTimer clock;
        clock.start();
        while (!made && clock.elapsed() < 120000) {
            QThread::msleep(200);
            made = QFile::exists(autosave) ? State::ReadBundleAs<Timeline::Object>(autosave, storage) : nullptr;
            if (made && made->clips.empty()) {
                delete made;
                made = nullptr;
            }
        }
        program.kill();
        program.waitForFinished(30000);
        if (!made)
            return;
        const Timeline::Clip* movieClip = made->clips.begin()->first;
        const std::map<const Timeline::Clip*, Timeline::ClipTiming> original = made->clips;
        made->clips.clear();
        made->links.clear();
        std::vector<std::unique_ptr<Timeline::Clip>> clips;
        for (int i = 0; i < 1000; ++i) {
            clips.push_back(std::make_unique<Timeline::Clip>(*movieClip));
            Timeline::ClipTiming timing = original.begin()->second;
            timing.timestamp = i * 1000LL;
            timing.duration = 1000;
            timing.sourcePosition = (i % 3) * 1000LL;
            made->clips[clips.back().get()] = timing;
        }
        State::WriteBundle(target, made);
        // What the read left is the benchmark's until it ends.
    }

    void startProgram(QProcess& program, const QStringList& arguments)
    {
        QDir(path("home")).removeRecursively();
        QDir(path("config")).removeRecursively();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", path("home/x").section('/', 0, -2));
        environment.insert("XDG_CONFIG_HOME", path("config/x").section('/', 0, -2));
        environment.insert("SPLICERLY_RESOURCES", path("data"));
        environment.insert("SPLICERLY_AUDIO_OUTPUT", "null");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(QStringLiteral(SPLICERLY_PROGRAM), arguments);
        program.waitForStarted();
    }

    // Starts the program with the arguments on a fresh home and settings; the milliseconds until a shown window of
    // it has `title` in its title, or -1.
    double timeToWindow(const QStringList& arguments, const QString& title)
    {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        startProgram(program, arguments);
        double found = -1;
        while (clock.elapsed() < 120000 && program.state() == QProcess::Running) {
            const QString windows = run("xdotool",
                { "search", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", title });
            if (!windows.isEmpty()) {
                found = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
            QThread::msleep(5);
        }
        program.kill();
        program.waitForFinished(30000);
        return found;
    }

    QProcess server;
    QTemporaryDir folder;
    QString movie;
};

std::unique_ptr<Desk> shared; // made on first use, ended by main once the benchmarks have run

Desk& desk()
{
    if (!shared)
        shared = std::make_unique<Desk>();
    return *shared;
}

void report(benchmark::State& state)
{
    state.SetLabel(("load " + run("cat", { "/proc/loadavg" }).section(' ', 0, 2)).toStdString());
}

void StartToFirstShownMainWindow(benchmark::State& state)
{
    Desk& d = desk();
    for (auto _ : state) {
        const double ms = d.timeToWindow({}, "Splicerly - New Project");
        if (ms < 0) {
            state.SkipWithError("the main window did not show");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    report(state);
}
BENCHMARK(StartToFirstShownMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The project's title shows once the load has put its clips on the timeline, which paints in the same pass.
void StartWithThousandClipProjectToItsWindow(benchmark::State& state)
{
    Desk& d = desk();
    for (auto _ : state) {
        const double ms = d.timeToWindow({ d.path("projects/thousand.zvrj") }, "Splicerly - thousand");
        if (ms < 0) {
            state.SkipWithError("the project did not open");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    report(state);
}
BENCHMARK(StartWithThousandClipProjectToItsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset(); // the X server ends with the desk
    return 0;
}
