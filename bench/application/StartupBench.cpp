// The whole program's start, as a user sees it: from starting the `splicerly` binary to its main window shown on the
// X server. Then a saved project of 1,000 clips: opened from the running program's Open Project dialog, and named on
// the command line of a start, each timed until the screen shows clips on the timeline (its pixels read every 5 ms
// from the X server, ShownClips.h: the moment the user sees the project's clips; the clips are placed on the timeline
// together, so the first that show are the project's). The program runs on an Xvfb of the benchmark's own with settings
// and a home folder of its own; windows are found and keys typed with xdotool. The machine's load is printed with the
// figures. With STARTUP_BENCH_DEBUG set, the program's stderr goes to the benchmark's, and the benchmark's folder
// (media, project, settings) is kept.
// Then the export of the reference project (two 20 s 1280 x 720 clips with a 2 s cross-fade) through the whole
// program, as a user runs it: the project opened, the export dialog on the project-size MP4 preset, Start pressed, to
// the dialog that reports the end; beside the ffmpeg command doing the same cut, mix and encoding in the same run,
// with the ratio of their wall times, and beside the encoder alone (EncoderAlone.h) encoding the same composed frames
// and sound from RAM, the floor of any export.
#include "AgainstFFmpeg.h"
#include "EncoderAlone.h"
#include "ProgramDesk.h"
#include "ReferenceClips.h"
#include "ShownClips.h"

#include "Media/File.h"
#include "Timeline/Object.h"
#include "Types/String.h"
#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// The X server, the program's folders and the media of all runs.
struct Desk : ProgramDesk
{
    Desk()
        : ProgramDesk("STARTUP_BENCH_DEBUG", "splicerly-startup-bench")
        , shownClips(styleSheet())
    {
        forwardErrors = qEnvironmentVariableIsSet("STARTUP_BENCH_DEBUG");
        movie = path("media/movie.mp4");
        QProcess::execute("ffmpeg",
            { "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4",
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie });
        writeThousandClips(path("projects/thousand.zvrj"));
    }

    // 1,000 clips of the movie on the video track, end to end, each a second of it. The movie's file record is the
    // one the program itself wrote into the autosave of a project it made from the movie named on its command line.
    void writeThousandClips(const QString& target)
    {
        QProcess program;
        // No new project dialog: the file lands on the project the start makes.
        startProgram(program, { "input_file", movie }, { { "dontShowNewProjectDialog", true } });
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
            const QString windows = RunTool("xdotool",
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

    QString movie;
    ShownClips shownClips; // whether the screen shows clips on the timeline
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
    state.SetLabel(("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2)).toStdString());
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

// Waits until the screen shows the project's clips on the timeline, times it by `clock` and ends the program; false,
// with the run skipped, when no clips showed.
bool timePaintedTimeline(benchmark::State& state, Desk& d, QProcess& program, const QElapsedTimer& clock)
{
    if (!d.shownClips.missing().isEmpty()) {
        program.kill();
        program.waitForFinished(30000);
        state.SkipWithError(("the screen can not be read: " + d.shownClips.missing()).toStdString().c_str());
        return false;
    }
    const bool shown = d.shownClips.waitFor(program, 120000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    program.kill();
    program.waitForFinished(30000);
    if (!shown) {
        state.SkipWithError("the project's clips did not show on the timeline");
        return false;
    }
    state.SetIterationTime(ms / 1000.0);
    return true;
}

// The project named on the command line of a start, from the start until its clips show on the timeline.
void StartWithThousandClipProjectToPaintedTimeline(benchmark::State& state)
{
    Desk& d = desk();
    for (auto _ : state) {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        d.startProgram(program, { d.path("projects/thousand.zvrj") });
        if (!timePaintedTimeline(state, d, program, clock))
            break;
    }
    report(state);
}
BENCHMARK(StartWithThousandClipProjectToPaintedTimeline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The project opened in the running program as a user does: Open Project (Ctrl+F) on an empty project, its path
// typed into the dialog, timed from the Return that opens it until its clips show on the timeline.
void OpenThousandClipProjectToPaintedTimeline(benchmark::State& state)
{
    Desk& d = desk();
    const QMap<QString, QVariant> settings { { "dontShowNewProjectDialog", true } };
    for (auto _ : state) {
        QProcess program;
        d.startProgram(program, {}, settings);
        const QString window = WaitForWindow(program, "Splicerly - New Project", 120000);
        QString dialog;
        for (int attempt = 0; attempt < 20 && dialog.isEmpty() && !window.isEmpty(); ++attempt) {
            RunTool("xdotool", { "windowfocus", "--sync", window });
            RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+f" });
            dialog = WaitForWindow(program, "Open Project", 2000);
        }
        if (dialog.isEmpty()) {
            state.SkipWithError("the Open Project dialog did not open");
            break;
        }
        // A dialog just shown may drop the first keys it is sent: it settles first.
        QThread::msleep(1000);
        RunTool("xdotool", { "windowfocus", "--sync", dialog });
        RunTool("xdotool", { "type", "--delay", "5", d.path("projects/thousand.zvrj") });
        QThread::msleep(500);
        QElapsedTimer clock;
        clock.start();
        RunTool("xdotool", { "key", "--clearmodifiers", "Return" });
        if (!timePaintedTimeline(state, d, program, clock))
            break;
    }
    report(state);
}
BENCHMARK(OpenThousandClipProjectToPaintedTimeline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference project exported by the program, from Start in its export dialog to the dialog that reports the end,
// and by the ffmpeg command (xfade and acrossfade, H.264 CRF 23 "medium", AAC 192 kbit/s 48 kHz stereo).
void ExportOfTheReferenceProjectAgainstFFmpeg(benchmark::State& state)
{
    Desk& d = desk();
    const std::string a = ReferenceClip("export-a.mp4", "testsrc2", 440).toStdString();
    const std::string b = ReferenceClip("export-b.mp4", "smptebars", 880).toStdString();
    const QString project = d.path("projects/reference.zvrj");
    if (!QFile::exists(project))
        AgainstFFmpeg::RunChild({ EXPORT_TOOL, a, b, "2000", "--project", project.toStdString() });
    const std::string folder = GeneratedMedia::Folder().toStdString();
    // A user who keeps the project's size in MP4 and has the new project dialog and the finished movie's player off.
    const QMap<QString, QVariant> settings { { "dontShowNewProjectDialog", true }, { "openOutputAfterExport", false },
        { "lastUsedPresetGroup", "tag_video" }, { "lastUsedPresetId", "preset_mp4_h264_project" } };
    const auto composed = EncoderAlone::Composed(a, b);
    std::vector<AgainstFFmpeg::ChildRun> ours, ffmpeg, encoder;
    for (auto _ : state) {
        encoder.push_back(EncoderAlone::Encode(*composed, folder + "/encoder-alone-startup.mp4"));
        QProcess program;
        d.startProgram(program, { project }, settings);
        const QString window = WaitForWindow(program, "Splicerly - reference", 120000);
        const QString dialog = OpenExportDialog(program, window);
        if (dialog.isEmpty()) {
            state.SkipWithError("the export dialog did not open");
            break;
        }
        QThread::msleep(500);
        // Start is the dialog's default button.
        QElapsedTimer clock;
        clock.start();
        RunTool("xdotool", { "key", "--clearmodifiers", "Return" });
        const QString result = WaitForWindow(program, "Success", 600000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        program.kill();
        program.waitForFinished(30000);
        // The movie goes to the default folder under the project's name: 38 s.
        const QString movie = d.path("home/Videos/Korrin Library/reference.mp4");
        const double length = RunTool(
            "ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", movie })
                                  .toDouble();
        if (result.isEmpty() || std::abs(length - 38.0) > 0.1) {
            state.SkipWithError(("the export did not succeed: " + movie + " of " + QString::number(length) + " s")
                                    .toStdString()
                                    .c_str());
            break;
        }
        ours.push_back({ seconds, 0, 0 });
        ffmpeg.push_back(AgainstFFmpeg::RunChild({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            "-i", a, "-i", b, "-filter_complex", "[0:v][1:v]xfade=duration=2:offset=18[v];[0:a][1:a]acrossfade=d=2[a]",
            "-map", "[v]", "-map", "[a]", "-c:v", "libx264", "-crf", "23", "-preset", "medium", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2", folder + "/ffmpeg-startup.mp4" }));
        state.SetIterationTime(seconds);
    }
    std::vector<double> oursSeconds, ffmpegSeconds, encoderSeconds;
    for (const auto& each : ours)
        oursSeconds.push_back(each.seconds);
    for (const auto& each : ffmpeg)
        ffmpegSeconds.push_back(each.seconds);
    for (const auto& each : encoder)
        encoderSeconds.push_back(each.seconds);
    if (!ours.empty()) {
        state.counters["program_s"] = AgainstFFmpeg::Median(oursSeconds);
        state.counters["ffmpeg_s"] = AgainstFFmpeg::Median(ffmpegSeconds);
        state.counters["ratio"] = AgainstFFmpeg::Median(oursSeconds) / AgainstFFmpeg::Median(ffmpegSeconds);
        state.counters["encoder_s"] = AgainstFFmpeg::Median(encoderSeconds);
        state.counters["encoder_ratio"] = AgainstFFmpeg::Median(oursSeconds) / AgainstFFmpeg::Median(encoderSeconds);
    }
    report(state);
}
BENCHMARK(ExportOfTheReferenceProjectAgainstFFmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    RunBenchmarksOnTheDesk(argc, argv);
    shared.reset(); // the X server ends with the desk
    return 0;
}
