// What a closed project leaves behind in the whole program, as a user runs it: the program started without a project
// and measured idle; three 5 s 1280 x 720 movies with sound added through "Open Media Files" (ctrl+o), played to their
// end (Space) and exported twice (File > Export Movie, the project-size MP4 preset, the second over the first); then
// File > New Project, its question answered with Save (the project saved through the save dialog), and the program
// measured idle once more. At each of the three moments: its peak and resident memory, its threads, its open files and
// its handles on the movies. The program runs on an Xvfb of the benchmark's own with settings and a home folder of its
// own; windows are found and keys typed with xdotool. With NEW_PROJECT_BENCH_DEBUG set, the benchmark's folder is
// kept; with NEW_PROJECT_BENCH_PROGRAM set, that program is measured instead of the build's own (a script that runs a
// profiler over another build, say). With NEW_PROJECT_BENCH_HOLD set to "start", "worked" or "new", the benchmark
// waits at that moment, after its measure, for the program to end (at most 10 minutes), so that a profile can be taken
// there by ending the program.
#include "ProgramDesk.h"
#include "ProgramUsage.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Every descriptor the program holds open.
int openFiles(qint64 pid)
{
    return QDir("/proc/" + QString::number(pid) + "/fd")
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

struct NewProjectDesk : ProgramDesk
{
    NewProjectDesk()
        : ProgramDesk("NEW_PROJECT_BENCH_DEBUG",
            "splicerly-new-project-bench-" + QByteArray::number(QCoreApplication::applicationPid()))
    {
        if (qEnvironmentVariableIsSet("NEW_PROJECT_BENCH_PROGRAM"))
            binary = qEnvironmentVariable("NEW_PROJECT_BENCH_PROGRAM");
    }

    QString mediaFolder() const { return QFileInfo(path("media/x")).absolutePath(); }

    // Three 5 s 1280 x 720 movies with sound, each of its own tone; their paths.
    QStringList makeMovies()
    {
        QStringList movies;
        for (int i = 0; i < 3; ++i) {
            movies << path(QString("media/movie-%1.mp4").arg(i));
            QProcess::execute("ffmpeg",
                { "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=1280x720:rate=25:duration=5", "-f", "lavfi", "-i",
                    QString("sine=frequency=%1:sample_rate=48000:duration=5").arg(330 + 110 * i), "-c:v", "libx264",
                    "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movies.back() });
        }
        return movies;
    }
};

// Keys typed into a window of the program, after focusing it.
void keys(const QString& window, const QStringList& keys)
{
    if (!window.isEmpty())
        RunTool("xdotool", { "windowfocus", "--sync", window });
    for (const QString& key : keys) {
        RunTool("xdotool", { "key", "--clearmodifiers", key });
        QThread::msleep(100);
    }
}

void type(const QString& window, const QString& text)
{
    RunTool("xdotool", { "windowfocus", "--sync", window });
    RunTool("xdotool", { "type", "--delay", "15", text });
}

// Keys typed into the main window (a menu's mnemonics, a shortcut), again until the window titled `title` shows;
// that window, or empty.
QString openWindow(const QProcess& program, const QString& window, const QStringList& typed, const QString& title)
{
    for (int attempt = 0; attempt < 60; ++attempt) {
        for (const QString& key : typed) {
            keys(key == typed.front() ? window : QString(), { key });
            QThread::msleep(300);
        }
        const QString shown = WaitForWindow(program, title, 2000);
        if (!shown.isEmpty())
            return shown;
        keys(QString(), { "Escape" });
    }
    return QString();
}

// One export through the dialog with the preset the settings name; the export over an existing movie confirms its
// overwrite. True once the program reported success and the report was closed.
bool exportMovie(const QProcess& program, const QString& window)
{
    const QString dialog = openWindow(program, window, { "alt+f", "m" }, "Export");
    if (dialog.isEmpty())
        return false;
    QThread::msleep(500);
    keys(dialog, { "Return" });
    const QString overwrite = WaitForWindow(program, "File exists", 3000);
    if (!overwrite.isEmpty())
        keys(overwrite, { "y" });
    const QString result = WaitForWindow(program, "Success", 600000);
    if (result.isEmpty())
        return false;
    keys(result, { "Return" });
    return true;
}

// Waits for the program to end when the moment is the one named by NEW_PROJECT_BENCH_HOLD.
void holdAt(QProcess& program, const char* moment)
{
    if (qEnvironmentVariable("NEW_PROJECT_BENCH_HOLD") != moment)
        return;
    std::fprintf(stderr, "holding at %s: program %lld\n", moment, program.processId());
    // The process's end is only seen by a wait (no event loop runs here).
    program.waitForFinished(600000);
}

void count(benchmark::State& state, const std::string& prefix, const Usage& usage, int files)
{
    state.counters[prefix + "peak_MB"] = usage.peakMb;
    state.counters[prefix + "rss_MB"] = usage.residentMb;
    state.counters[prefix + "threads"] = usage.threads;
    state.counters[prefix + "files"] = files;
    state.counters[prefix + "media_handles"] = usage.mediaHandles;
}

void ProjectReplaced(benchmark::State& state)
{
    NewProjectDesk desk;
    const QStringList movies = desk.makeMovies();
    const QMap<QString, QVariant> settings { { "dontShowNewProjectDialog", true }, { "openOutputAfterExport", false },
        { "lastUsedPresetGroup", "tag_video" }, { "lastUsedPresetId", "preset_mp4_h264_project" } };
    for (auto _ : state) {
        QProcess program;
        desk.startProgram(program, {}, settings);
        const QString window = WaitForWindowNamed(program, "^Splicerly - ", 120000);
        if (window.isEmpty()) {
            state.SkipWithError("the main window did not show");
            break;
        }
        waitForIdle(program);
        const qint64 pid = program.processId();
        const Usage start = measure(pid, desk.mediaFolder());
        count(state, "start_", start, openFiles(pid));
        holdAt(program, "start");

        bool done = false;
        const QString open = openWindow(program, window, { "ctrl+o" }, "Open Media Files");
        QElapsedTimer clock;
        clock.start();
        if (!open.isEmpty()) {
            type(open, "\"" + movies.join("\" \"") + "\"");
            keys(open, { "Return" });
            waitForIdle(program);
            // Played from the start to the end of the three clips.
            keys(window, { "space" });
            QThread::msleep(17000);
            waitForIdle(program);
            done = exportMovie(program, window) && exportMovie(program, window);
        }
        if (!done) {
            program.kill();
            program.waitForFinished(30000);
            state.SkipWithError("the movies could not be added or exported");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        waitForIdle(program);
        const Usage worked = measure(pid, desk.mediaFolder());
        count(state, "worked_", worked, openFiles(pid));
        holdAt(program, "worked");

        const QString question = openWindow(program, window, { "alt+f", "n" }, "Save project");
        keys(question, { "Return" }); // Save, the default
        const QString save = WaitForWindow(program, "Save Project", 30000);
        if (!question.isEmpty() && !save.isEmpty()) {
            type(save, desk.path("projects/three-movies.zvrj"));
            keys(save, { "Return" });
        }
        QThread::msleep(1000);
        waitForIdle(program);
        // Qt's own pooled threads ("Thread (pooled)"), busy behind the dialogs, end 30 s after their last job.
        QThread::msleep(30000);
        const Usage replaced = measure(pid, desk.mediaFolder());
        count(state, "new_", replaced, openFiles(pid));
        holdAt(program, "new");
        state.SetLabel(
            QString("threads after New Project: %1; load %2")
                .arg(QString::fromStdString(replaced.census()), RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2))
                .toStdString()
            + "; target: resident after New Project near the start's, threads and files at the start's");
        program.kill();
        program.waitForFinished(30000);
        if (question.isEmpty() || save.isEmpty()) {
            state.SkipWithError("New Project did not ask to save the project");
            break;
        }
    }
}
BENCHMARK(ProjectReplaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    RunBenchmarksOnTheDesk(argc, argv);
    return 0;
}
