// What a large project costs the whole program, as a user runs it: a saved project of many clips cut from a few movies,
// named on the command line of a start, timed until the screen shows its clips on the timeline (the pixels of the
// timeline's tracks read from the X server every 5 ms, ShownClips.h); then watched while it settles (the total time and
// Export the window shows, read once a second as assistive technology reads them, the interface thread's work and the
// memory's growth while the clips' thumbnails are made); then, once the program is idle, its peak and resident memory,
// its threads
// (with a census of their names) and the handles it holds open on the movies. The large case is then played for 10 s
// (Space, Space) and exported (File > Export Movie, the project-size MP4 preset), and measured idle again after each. A
// further case edits the large project as a user does (select all, copy, and paste a few times) and measures it idle
// after the pastes, and another times how long the window stays frozen for a drag, a trim and their undos. The program
// runs on an Xvfb of the benchmark's own with settings and a home folder of its own; windows are found and keys typed
// with xdotool.
//
// Each clip is a one-second piece of a movie with its sound (a video clip and its linked audio clip), the movies
// taken in turn. The movies' file records are the ones the program itself wrote into the autosave of a project it
// made from each movie named on its command line; each is kept beside its movie. With SCALE_BENCH_DEBUG set, the
// benchmark's folder is kept; with SCALE_BENCH_PROGRAM set, that program is measured instead of the build's own; with
// SCALE_BENCH_MEDIA set, the movies and their records are made in that folder, and a later run takes the ones it finds
// there instead of making them again (a hundred take the program about half an hour); with SCALE_BENCH_WITHOUT_WORDS
// set, the large project runs with the program's accessibility off and what its window shows in words is not read
// (shown_right_s stays -1), to see what reading them costs the other figures.
#include "Accessibility.h"
#include "ProgramDesk.h"
#include "ProgramUsage.h"
#include "ShownClips.h"
#include "WindowFreeze.h"

#include "Media/File.h"
#include "Timeline/Object.h"
#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTime>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The X server, the program's folders, the movies and their file records.
struct Desk : ProgramDesk
{
    // Its own instance: two runs of the benchmark at once do not hand their projects to each other's program.
    Desk()
        : ProgramDesk(
            "SCALE_BENCH_DEBUG", "splicerly-scale-bench-" + QByteArray::number(QCoreApplication::applicationPid()))
        , shownClips(styleSheet())
    {
        // Another build of the program may be measured on the same desk, to compare.
        if (qEnvironmentVariableIsSet("SCALE_BENCH_PROGRAM"))
            binary = qEnvironmentVariable("SCALE_BENCH_PROGRAM");
    }

    QString mediaFolder() const
    {
        const QString kept = qEnvironmentVariable("SCALE_BENCH_MEDIA");
        if (kept.isEmpty())
            return QFileInfo(path("media/x")).absolutePath();
        QDir().mkpath(kept);
        return QDir(kept).absolutePath();
    }

    // Two-second 640 x 360 movies with sound, each of its own pattern and tone, and their file records, up to
    // `count` of them. False when a movie's record could not be made.
    bool makeMovies(int count)
    {
        const char* patterns[] = { "testsrc", "testsrc2", "smptebars", "rgbtestsrc" };
        for (int i = static_cast<int>(records.size()); i < count; ++i) {
            const QString movie = mediaFolder() + QString("/movie-%1.mp4").arg(i, 3, 10, QChar('0'));
            if (QFile::exists(movie) && readRecord(recordOf(movie)))
                continue;
            QProcess::execute("ffmpeg",
                { "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    QString("%1=size=640x360:rate=25:duration=2").arg(patterns[i % 4]), "-f", "lavfi", "-i",
                    QString("sine=frequency=%1:sample_rate=48000:duration=2").arg(220 + 20 * i), "-c:v", "libx264",
                    "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movie });
            if (!recordMovie(movie))
                return false;
        }
        return true;
    }

    // The project the program made of `movie`, kept beside it.
    static QString recordOf(const QString& movie) { return movie.chopped(4) + ".zvrj"; }

    // The project the program made of a movie, read from `file` into `storage`; null unless it reads and holds the
    // movie's picture.
    static Timeline::Object* readMade(const QString& file, Serialize::ObjectStorage& storage)
    {
        Timeline::Object* made = QFile::exists(file) ? State::ReadBundleAs<Timeline::Object>(file, storage) : nullptr;
        const bool video = made && std::any_of(made->clips.begin(), made->clips.end(), [](const auto& entry) {
            return entry.second.track == Timeline::VideoTrack;
        });
        if (made && !video) {
            delete made;
            made = nullptr;
        }
        return made;
    }

    // Takes the movie's project kept at `record`; false when there is none or it does not read.
    bool readRecord(const QString& record)
    {
        auto storage = std::make_unique<Serialize::ObjectStorage>();
        Timeline::Object* made = readMade(record, *storage);
        if (!made)
            return false;
        records.push_back({ made, std::move(storage) });
        return true;
    }

    // Lets the program open the movie into a new project and keeps the project it autosaved.
    bool recordMovie(const QString& movie)
    {
        QProcess program;
        startProgram(program, { "input_file", movie }, { { "dontShowNewProjectDialog", true } });
        const QString autosave = path("home/Videos/Korrin Splicerly/Projects/autosave.zvrj");
        auto storage = std::make_unique<Serialize::ObjectStorage>();
        Timeline::Object* made = nullptr;
        QElapsedTimer clock;
        clock.start();
        while (!made && clock.elapsed() < 120000) {
            QThread::msleep(200);
            made = readMade(autosave, *storage);
        }
        program.kill();
        program.waitForFinished(30000);
        if (!made)
            return false;
        // The copy is taken once the program is gone: the file it reads is the one the record was read from.
        QFile::remove(recordOf(movie));
        QFile::copy(autosave, recordOf(movie));
        records.push_back({ made, std::move(storage) });
        return true;
    }

    // `count` one-second clips end to end, the first `files` movies in turn, each with the clips the program made
    // of its movie (its picture and its sound, linked); where in the movie each piece starts alternates.
    bool writeProject(const QString& target, int count, int files)
    {
        if (!makeMovies(files))
            return false;
        // The first movie's project becomes the large one while it is written; each clip names it as its timeline.
        struct Cut
        {
            std::map<const Timeline::Clip*, Timeline::ClipTiming> clips;
            std::map<const Timeline::Clip*, Timeline::Link> links;
        };
        std::vector<Cut> cuts;
        for (int f = 0; f < files; ++f)
            cuts.push_back({ records[static_cast<std::size_t>(f)].timeline->clips,
                records[static_cast<std::size_t>(f)].timeline->links });
        Timeline::Object& project = *records.front().timeline;
        project.clips.clear();
        project.links.clear();
        std::vector<std::unique_ptr<Timeline::Clip>> clips;
        for (int i = 0; i < count; ++i) {
            const Cut& movie = cuts[static_cast<std::size_t>(i % files)];
            const auto master = std::find_if(movie.clips.begin(), movie.clips.end(),
                [](const auto& entry) { return entry.second.track == Timeline::VideoTrack; });
            std::map<const Timeline::Clip*, const Timeline::Clip*> copyOf;
            for (const auto& [clip, timing] : movie.clips) {
                clips.push_back(std::make_unique<Timeline::Clip>(*clip));
                clips.back()->timeline = &project;
                copyOf[clip] = clips.back().get();
                Timeline::ClipTiming placed = timing;
                placed.timestamp = i * 1000LL + (timing.timestamp - master->second.timestamp);
                placed.duration = 1000;
                placed.sourcePosition = (i / files % 2) * 1000LL;
                placed.transitionDuration = 0;
                project.clips[clips.back().get()] = placed;
            }
            for (const auto& [linked, link] : movie.links) {
                if (!copyOf.count(linked) || !copyOf.count(link.master))
                    continue;
                Timeline::Link copy = link;
                copy.master = copyOf.at(link.master);
                project.links[copyOf.at(linked)] = copy;
            }
        }
        const bool written = State::WriteBundle(target, &project);
        project.clips = cuts.front().clips;
        project.links = cuts.front().links;
        return written;
    }

    struct Record
    {
        Timeline::Object* timeline;
        std::unique_ptr<Serialize::ObjectStorage> storage;
    };

    // One per movie, in order; what the reads left is the benchmark's until it ends.
    std::vector<Record> records;
    ShownClips shownClips; // whether the screen shows clips on the timeline
};

std::unique_ptr<Desk> shared; // made on first use, ended by main once the benchmarks have run

Desk& desk()
{
    if (!shared)
        shared = std::make_unique<Desk>();
    return *shared;
}

// The path of the project `name` of `clips` clips cut from `files` movies, written for the benchmark; empty, with the
// benchmark skipped, when it could not be made.
QString writtenProject(benchmark::State& state, Desk& d, const QString& name, int clips, int files)
{
    const QString project = d.path("projects/" + name + ".zvrj");
    if (d.writeProject(project, clips, files))
        return project;
    state.SkipWithError("the movies' file records or the project could not be made");
    return QString();
}

void count(benchmark::State& state, const std::string& prefix, const Usage& usage)
{
    state.counters[prefix + "peak_MB"] = usage.peakMb;
    state.counters[prefix + "rss_MB"] = usage.residentMb;
    state.counters[prefix + "threads"] = usage.threads;
    state.counters[prefix + "handles"] = usage.mediaHandles;
    state.counters[prefix + "files"] = usage.mediaFiles;
}

// What the main window shows of the project, read as assistive technology reads it: "<total time>, export on|off", the
// text of the label beside "Total time:" and whether the Export button beside it can be used; "nothing" until the
// main window (its title the program's name, a dash and the project's) and those two are found, or with no reader. Each
// read asks the program twice on its interface thread; the first walks the window's tree breadth first to its
// information bar, a few dozen asks.
class ShownProject
{
public:
    explicit ShownProject(const Accessibility* reader)
        : reader(reader)
    { }

    // Whether what the window shows in words is read at all.
    bool reading() const { return reader && reader->missing().isEmpty(); }

    // Looks for the label and the button until both are found.
    void find()
    {
        if (reader && (total.first.isEmpty() || exportButton.first.isEmpty()))
            walk(*reader);
    }

    QString read() const
    {
        if (total.first.isEmpty() || exportButton.first.isEmpty())
            return QStringLiteral("nothing");
        const QString time = reader->name(total);
        return QString("%1, export %2").arg(time, reader->enabled(exportButton) ? "on" : "off");
    }

private:
    using Node = Accessibility::Node;

    void walk(const Accessibility& reader)
    {
        static const QRegularExpression mainWindow("^Splicerly - ");
        const Node window = reader.window(mainWindow);
        std::vector<Node> pending;
        if (!window.first.isEmpty())
            pending.push_back(window);
        for (int visited = 0; visited < 300 && !pending.empty(); ++visited) {
            const Node node = pending.front();
            pending.erase(pending.begin());
            const std::vector<Node> below = reader.children(node);
            std::vector<std::pair<Node, QString>> labels;
            Node caption;
            for (const Node& child : below) {
                const QString role = reader.role(child);
                const QString name = role == "label" || role == "push button" ? reader.name(child) : QString();
                if (role == "label")
                    labels.emplace_back(child, name);
                if (role == "label" && name == "Total time:")
                    caption = child;
                else if (role == "push button" && name == "Export")
                    exportButton = child;
            }
            if (!caption.first.isEmpty()) {
                // The label on the caption's row nearest to its right.
                const QRect beside = reader.extents(caption);
                int nearest = INT_MAX;
                for (const auto& [label, name] : labels) {
                    const QRect where = reader.extents(label);
                    if (label != caption && where.left() >= beside.right() && where.left() < nearest
                        && where.center().y() >= beside.top() && where.center().y() <= beside.bottom()) {
                        nearest = where.left();
                        total = label;
                    }
                }
                return;
            }
            pending.insert(pending.end(), below.begin(), below.end());
        }
    }

    const Accessibility* reader;
    Node total;
    Node exportButton;
};

// What the program does in the minutes after its clips showed on the timeline, read every second from /proc and, as
// assistive technology reads it, from what the window shows.
struct Settling
{
    double shownRightS = -1; // from the clips shown to the right total time with Export on shown (0: with them)
    double interfaceSettledS = -1; // from the clips shown to the first 10 s in which the interface thread used under 2%
    double interfaceFirstMinutePct = 0; // the interface thread's share of a core in the first minute
    double programFirstMinutePct = 0; // the whole program's
    double residentAtPaintMb = 0;
    double residentGrowthFirstMinuteMb = 0;
    double residentGrowthLastHalfMinuteMb = 0; // in the last 30 s watched, 30 s or more after the thread settled
};

// Watches the program from the moment its clips showed on the timeline until the window shows `expected` ("<total
// time>, export on") and its interface thread has settled for 30 s, at most `seconds`; every 10 s a line on stderr
// tells the course, and so does each new state of what the window shows.
Settling watchSettling(QProcess& program, ShownProject& window, const QString& expected, int seconds)
{
    const qint64 pid = program.processId();
    const QString interfaceThread = QString("/proc/%1/task/%1/stat").arg(pid);
    struct Sample
    {
        long long interfaceTicks;
        long long programTicks;
        double residentMb;
    };
    std::vector<Sample> samples; // one a second, the first with the clips shown
    Settling result;
    QString shown = "nothing";
    QElapsedTimer clock;
    clock.start();
    while (program.state() == QProcess::Running && int(samples.size()) <= seconds) {
        samples.push_back({ ticksIn(interfaceThread), cpuTicks(pid), measure(pid, QString()).residentMb });
        // The time the read was asked, once the label and the button are found: the window showed it then, or in the
        // few milliseconds of the two gdbus calls.
        window.find();
        const double asked = double(clock.elapsed()) / 1000.0;
        const QString now = window.read();
        if (now != shown) {
            shown = now;
            std::fprintf(stderr, "at %6.2f s: shows %s\n", asked, qPrintable(shown));
            if (shown == expected && result.shownRightS < 0)
                result.shownRightS = asked;
        }
        const int at = int(samples.size()) - 1;
        // 100 ticks a second: under 2% of a core is at most 20 ticks in 10 s.
        if (result.interfaceSettledS < 0 && at >= 10
            && samples[at].interfaceTicks - samples[at - 10].interfaceTicks <= 20)
            result.interfaceSettledS = at - 10;
        if (at > 0 && at % 10 == 0) {
            std::fprintf(stderr,
                "after %3d s: interface thread %3lld%%, program %4lld%%, resident %6.0f MB; shows %s\n", at,
                (samples[at].interfaceTicks - samples[at - 10].interfaceTicks) / 10,
                (samples[at].programTicks - samples[at - 10].programTicks) / 10, samples[at].residentMb,
                qPrintable(shown));
        }
        if ((result.shownRightS >= 0 || !window.reading()) && result.interfaceSettledS >= 0
            && at >= result.interfaceSettledS + 40)
            break;
        QThread::msleep(std::max<qint64>(0, 1000LL * (at + 1) - clock.elapsed()));
    }
    if (samples.empty())
        return result;
    const std::size_t minute = std::min<std::size_t>(60, samples.size() - 1);
    const double minuteSeconds = std::max<std::size_t>(minute, 1);
    result.interfaceFirstMinutePct = double(samples[minute].interfaceTicks - samples[0].interfaceTicks) / minuteSeconds;
    result.programFirstMinutePct = double(samples[minute].programTicks - samples[0].programTicks) / minuteSeconds;
    result.residentAtPaintMb = samples[0].residentMb;
    result.residentGrowthFirstMinuteMb = samples[minute].residentMb - samples[0].residentMb;
    const std::size_t halfMinuteBefore = samples.size() > 31 ? samples.size() - 31 : 0;
    result.residentGrowthLastHalfMinuteMb = samples.back().residentMb - samples[halfMinuteBefore].residentMb;
    return result;
}

// The total time the window shows for a project of `seconds` seconds, with Export on.
QString shownWhenReady(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(seconds < 3600 ? "mm:ss" : "hh:mm:ss") + ", export on";
}

// The project of range(0) clips cut from range(1) movies opened from the command line, until its clips show on the
// timeline (paint_s); then watched while it settles (until the window shows the project's total time with Export on and
// the interface thread has used under 2% of a core for 10 s, and 30 s more: the time to each, the interface thread's
// and the program's share of a core in the first minute, the resident memory's growth in it and in the last 30 s) and
// idle; with range(2), played for 10 s and exported as well. The case of 192 clips shows in a few minutes what the
// export holds for each clip it has passed.
void ProjectOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const bool playAndExport = state.range(2) != 0;
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    const QMap<QString, QVariant> settings { { "dontShowNewProjectDialog", true }, { "openOutputAfterExport", false },
        { "lastUsedPresetGroup", "tag_video" }, { "lastUsedPresetId", "preset_mp4_h264_project" } };
    // Made once the movies' records are: the programs started while it lives have their accessibility on.
    std::unique_ptr<Accessibility> reader;
    if (!qEnvironmentVariableIsSet("SCALE_BENCH_WITHOUT_WORDS"))
        reader = std::make_unique<Accessibility>();
    if (reader && !reader->missing().isEmpty())
        std::fprintf(stderr, "the window's words can not be read: %s\n", qPrintable(reader->missing()));
    if (!d.shownClips.missing().isEmpty()) {
        state.SkipWithError(("the screen can not be read: " + d.shownClips.missing()).toStdString().c_str());
        return;
    }
    std::string census;
    for (auto _ : state) {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        d.startProgram(program, { project }, settings, reader ? reader->variables() : QProcessEnvironment());
        const bool painted = d.shownClips.waitFor(program, 300000);
        const double paintSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (!painted) {
            program.kill();
            program.waitForFinished(30000);
            state.SkipWithError("the project's clips did not show on the timeline");
            break;
        }
        state.SetIterationTime(paintSeconds);
        const Usage painting = measure(program.processId(), d.mediaFolder());
        state.counters["paint_s"] = paintSeconds;
        state.counters["paint_peak_MB"] = painting.peakMb;
        // Each clip is a second long.
        ShownProject window(reader.get());
        const Settling settling = watchSettling(program, window, shownWhenReady(clips), 300);
        state.counters["shown_right_s"] = settling.shownRightS;
        state.counters["ui_settled_s"] = settling.interfaceSettledS;
        state.counters["ui_cpu_first_min_pct"] = settling.interfaceFirstMinutePct;
        state.counters["cpu_first_min_pct"] = settling.programFirstMinutePct;
        state.counters["rss_at_paint_MB"] = settling.residentAtPaintMb;
        state.counters["rss_growth_first_min_MB"] = settling.residentGrowthFirstMinuteMb;
        state.counters["rss_growth_last_30s_MB"] = settling.residentGrowthLastHalfMinuteMb;
        waitForIdle(program);
        const Usage idle = measure(program.processId(), d.mediaFolder());
        count(state, "idle_", idle);
        census = idle.census();

        if (playAndExport) {
            const QString window = WaitForWindow(program, "Splicerly - " + name, 60000);
            RunTool("xdotool", { "windowfocus", "--sync", window });
            RunTool("xdotool", { "key", "--clearmodifiers", "space" });
            QThread::msleep(10000);
            RunTool("xdotool", { "key", "--clearmodifiers", "space" });
            waitForIdle(program);
            count(state, "played_", measure(program.processId(), d.mediaFolder()));

            const QString dialog = OpenExportDialog(program, window);
            QElapsedTimer exportClock;
            exportClock.start();
            if (!dialog.isEmpty()) {
                QThread::msleep(500);
                RunTool("xdotool", { "key", "--clearmodifiers", "Return" });
            }
            const QString result = dialog.isEmpty() ? QString() : WaitForWindow(program, "Success", 3600000);
            if (result.isEmpty()) {
                program.kill();
                program.waitForFinished(30000);
                state.SkipWithError("the export did not succeed");
                break;
            }
            state.counters["export_s"] = double(exportClock.nsecsElapsed()) / 1e9;
            waitForIdle(program);
            count(state, "exported_", measure(program.processId(), d.mediaFolder()));
        }
        program.kill();
        program.waitForFinished(30000);
    }
    state.SetLabel("threads idle: " + census + "; load "
        + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; targets: peak under 600 MB, under 64 threads on 8 cores, at most one handle a movie in use; "
          "10,000 clips painted in under 10 s and 2 GB; total time and Export right at the paint; the interface thread "
          "settled and the memory flat once the thumbnails are made");
}
// The newest autosave of the desk's projects and home, or an empty path.
QString newestAutosave(const Desk& d)
{
    QString newest;
    QDateTime newestTime;
    for (const QString& folder : { d.path("projects/x").section('/', 0, -2), d.path("home/x").section('/', 0, -2) }) {
        QDirIterator files(folder, { "*autosave.zvrj" }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QDateTime written = QFileInfo(file).lastModified();
            if (newest.isEmpty() || written > newestTime) {
                newest = file;
                newestTime = written;
            }
        }
    }
    return newest;
}

// Opens the project named `name` from the command line, until its clips show on the timeline and then idle. The main
// window's id; empty, with the program ended and the error told to the benchmark, when no clips or no window showed.
QString openIdle(benchmark::State& state, QProcess& program, const QString& project, const QString& name)
{
    desk().startProgram(program, { project }, { { "dontShowNewProjectDialog", true } });
    const bool painted = desk().shownClips.waitFor(program, 300000);
    QString window;
    if (painted) {
        waitForIdle(program);
        window = WaitForWindow(program, "Splicerly - " + name, 60000);
    }
    if (window.isEmpty()) {
        program.kill();
        program.waitForFinished(30000);
        state.SkipWithError(
            painted ? "the main window did not show" : "the project's clips did not show on the timeline");
    }
    return window;
}

// The project of range(0) clips cut from range(1) movies opened from the command line and idle, then every clip
// selected, copied and pasted range(2) times with the keys a user types: a click on the timeline's empty track below
// the clips gives the timeline the keyboard, then Ctrl+A, Ctrl+C, and Ctrl+V for each paste, each paste at the
// playhead once the one before has settled. Measured idle before and after the pastes; the clips the autosave holds
// after them tell that the pastes happened.
void CopyPasteOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const int pastes = static_cast<int>(state.range(2));
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    for (auto _ : state) {
        QProcess program;
        const QString window = openIdle(state, program, project, name);
        if (window.isEmpty())
            break;
        count(state, "idle_", measure(program.processId(), d.mediaFolder()));
        QElapsedTimer clock;
        clock.start();
        RunTool("xdotool", { "windowfocus", "--sync", window });
        RunTool("xdotool", { "mousemove", "--window", window, "600", "560", "click", "1" });
        QThread::msleep(500);
        RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+a" });
        QThread::msleep(1000);
        RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+c" });
        QThread::msleep(1000);
        for (int i = 0; i < pastes; ++i) {
            RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+v" });
            waitForIdle(program);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        count(state, "pasted_", measure(program.processId(), d.mediaFolder()));
        // The autosave follows every change within 10 s; the idle wait above gave it that.
        const QString autosave = newestAutosave(d);
        Serialize::ObjectStorage storage;
        std::unique_ptr<Timeline::Object> saved(
            autosave.isEmpty() ? nullptr : State::ReadBundleAs<Timeline::Object>(autosave, storage));
        state.counters["clips_after"] = saved ? double(saved->clips.size()) : 0;
        program.kill();
        program.waitForFinished(30000);
    }
    state.SetLabel("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; the pastes should cost no more than the pasted clips' records and thumbnails");
}

// The placements of a project's clips, each as track, start, length, where in its movie it begins and the movie's
// number, in order; empty when the project does not read. The movie tells a move apart: the clips are all a second
// long and start at one of two places in their movies, so a clip that swapped slots with another of the same start
// leaves the other four alike.
std::vector<std::vector<long long>> placements(const QString& project)
{
    Serialize::ObjectStorage storage;
    std::unique_ptr<Timeline::Object> read(
        project.isEmpty() ? nullptr : State::ReadBundleAs<Timeline::Object>(project, storage));
    std::vector<std::vector<long long>> result;
    if (!read)
        return result;
    for (const auto& [clip, timing] : read->clips) {
        const QString movie = clip->file && clip->file->path ? QFileInfo(*clip->file->path).completeBaseName() : "";
        result.push_back({ timing.track, timing.timestamp, timing.duration, timing.sourcePosition,
            movie.section('-', -1).toLongLong() });
    }
    std::sort(result.begin(), result.end());
    return result;
}

// The processor time the program's interface thread (its first, which runs the event loop) has used, in milliseconds.
double interfaceCpuMs(const QProcess& program)
{
    const QString pid = QString::number(program.processId());
    return double(ticksIn("/proc/" + pid + "/task/" + pid + "/stat")) * 10.0; // 100 ticks a second
}

// The longest the window `window` went without answering a ping from the start of `action` to `watchMs` after it, in
// milliseconds, and the processor time the program's interface thread used during that freeze, read every 20 ms
// (10 ms ticks): the pings themselves cost the thread processor time, so its time over the whole watch would count
// them too.
std::pair<double, double> timedFreeze(
    const QProcess& program, const QString& window, const std::function<void()>& action, int watchMs)
{
    const QString thread = QString("/proc/%1/task/%1/stat").arg(program.processId());
    std::vector<std::pair<double, long long>> samples; // ms from the pings' start, ticks
    QElapsedTimer clock;
    WindowFreeze freeze(window);
    clock.start(); // within a millisecond of the pings' own clock
    samples.emplace_back(0.0, ticksIn(thread));
    action();
    while (clock.elapsed() < watchMs + 500 && program.state() == QProcess::Running) {
        samples.emplace_back(double(clock.nsecsElapsed()) / 1e6, ticksIn(thread));
        QThread::msleep(20);
    }
    const double longest = freeze.stop();
    samples.emplace_back(double(clock.nsecsElapsed()) / 1e6, ticksIn(thread));
    double fromMs = 0;
    double toMs = 0;
    for (const WindowFreeze::Answer& answer : freeze.answers()) {
        if (answer.delayMs >= toMs - fromMs) {
            fromMs = answer.sentMs;
            toMs = answer.sentMs + answer.delayMs;
        }
    }
    // The ticks of the last sample at or before the freeze's start and of the first at or after its end.
    long long before = samples.front().second;
    long long after = samples.back().second;
    for (const auto& [atMs, ticks] : samples) {
        if (atMs <= fromMs)
            before = ticks;
        if (atMs >= toMs) {
            after = ticks;
            break;
        }
    }
    return { longest, 10.0 * double(after - before) };
}

// Drags with the left button held from (x, y) to (toX, y) in eight steps, as a hand does (the end-to-end tests' drag).
void dragAlong(int x, int y, int toX)
{
    RunTool("xdotool", { "mousemove", "--sync", QString::number(x), QString::number(y), "mousedown", "1" });
    for (int i = 1; i <= 8; ++i) {
        RunTool("xdotool", { "mousemove", QString::number(x + (toX - x) * i / 8), QString::number(y) });
        QThread::msleep(100);
    }
    RunTool("xdotool", { "mousemove", QString::number(toX + 1), QString::number(y) });
    QThread::msleep(300);
    RunTool("xdotool", { "mouseup", "1" });
}

// The project of range(0) clips cut from range(1) movies opened from the command line and idle, then edited with the
// mouse and keys as a user does: the second clip dragged past the two after it, Ctrl+Z, the first clip selected by a
// click, the end of it dragged half a second to the left by its trim handle, Ctrl+Z. Each edit, and the click, is timed
// as the longest the window went without answering a ping, from its first press to three seconds after its last, so
// the autosave that follows an edit (within 100 ms, 10 s after the one before) counts. The timeline of a first start
// shows time 0 at x 87 and a second in 20 pixels, its video track at y 440. The autosave after each edit tells that it
// changed the clips and that its undo gave back the opened project's.
void EditsOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    const auto opened = placements(project);
    const auto x = [](double seconds) { return 87 + int(seconds * 20.0); };
    const int videoTrack = 440;
    static QByteArray why; // the error told: the report reads it after the case has returned
    for (auto _ : state) {
        QProcess program;
        const QString window = openIdle(state, program, project, name);
        if (window.isEmpty())
            break;
        RunTool("xdotool", { "windowfocus", "--sync", window });
        // Times one action as the longest freeze from its start to three seconds after it, then waits for the
        // program to settle.
        const auto frozen = [&](const char* counter, const std::function<void()>& action) {
            const auto [longest, cpu] = timedFreeze(program, window, action, 3000);
            state.counters[counter] = longest;
            // Beside each freeze, the interface thread's processor time in it ("move_ms" -> "move_ui_cpu_ms"): on a
            // loaded machine the two part.
            const std::string name(counter);
            state.counters[name.substr(0, name.size() - 3) + "_ui_cpu_ms"] = cpu;
            waitForIdle(program);
        };
        // Times one edit; then waits for an autosave written after the edit began, and reads the clips it saved. A
        // large project's autosave can still be on its way when the program looks idle.
        const auto timed = [&](const char* counter, const std::function<void()>& edit) {
            const QDateTime began = QDateTime::currentDateTime();
            frozen(counter, edit);
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                const QString autosave = newestAutosave(d);
                if (!autosave.isEmpty() && QFileInfo(autosave).lastModified() > began) {
                    auto saved = placements(autosave);
                    if (!saved.empty() || waited.elapsed() > 120000)
                        return saved;
                } else if (waited.elapsed() > 120000) {
                    return std::vector<std::vector<long long>>();
                }
                QThread::msleep(500);
            }
        };
        const auto undo = [] { RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+z" }); };
        const auto moved = timed("move_ms", [&] { dragAlong(x(1.5), videoTrack, x(3.6)); });
        const auto movedBack = timed("undo_move_ms", undo);
        frozen("select_ms", [&] {
            RunTool("xdotool",
                { "mousemove", "--sync", QString::number(x(0.5)), QString::number(videoTrack), "click", "1" });
        });
        const auto trimmed = timed("trim_ms", [&] { dragAlong(x(1.0) - 2, videoTrack, x(0.5) - 2); });
        const auto trimmedBack = timed("undo_trim_ms", undo);
        program.kill();
        program.waitForFinished(30000);
        if (moved.empty() || moved == opened || trimmed.empty() || trimmed == opened) {
            // How many placements each autosave read held and how many of them differ from the opened project's.
            const auto differing = [&opened](const std::vector<std::vector<long long>>& read) {
                std::vector<std::vector<long long>> apart;
                std::set_symmetric_difference(
                    read.begin(), read.end(), opened.begin(), opened.end(), std::back_inserter(apart));
                return QString("%1 read, %2 differ").arg(read.size()).arg(apart.size());
            };
            why = QString("an edit did not change the clips (opened %1; moved %2; trimmed %3)")
                      .arg(opened.size())
                      .arg(differing(moved), differing(trimmed))
                      .toUtf8();
            state.SkipWithError(why.constData());
            break;
        }
        if (movedBack != opened || trimmedBack != opened) {
            state.SkipWithError("an undo did not give the opened clips back");
            break;
        }
    }
    state.SetLabel("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; targets: each edit's freeze under 100 ms at 1,536 clips, under 250 ms at 10,000");
}
// The most handles on the movies and the most movies open met in `ms` milliseconds, read every 100 ms.
std::pair<int, int> mostOpen(const QProcess& program, const QString& mediaFolder, int ms)
{
    std::pair<int, int> most { 0, 0 };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && program.state() == QProcess::Running) {
        const Usage now = measure(program.processId(), mediaFolder);
        most = { std::max(most.first, now.mediaHandles), std::max(most.second, now.mediaFiles) };
        QThread::msleep(100);
    }
    return most;
}

// The resident memory of the program started without a project, 40 s after it went idle: what a closed project is
// measured against. Started once for every case.
double freshStartMb(Desk& d, const QMap<QString, QVariant>& settings)
{
    static double resident = 0;
    if (resident > 0)
        return resident;
    QProcess program;
    d.startProgram(program, {}, settings);
    if (!WaitForWindowNamed(program, "^Splicerly - ", 120000).isEmpty()) {
        waitForIdle(program);
        QThread::msleep(28000); // with the idle wait's 12 s, as after New Project
        resident = measure(program.processId(), d.mediaFolder()).residentMb;
    }
    program.kill();
    program.waitForFinished(30000);
    return resident;
}

// File > New Project (Alt+F, N) on the program's main window, which must ask nothing, timed from the key to the first
// second of waiting for events once the window no longer shows the project `name`: the seconds (-1 when New Project
// did not end or did not replace the project) and the interface thread's processor time in them.
std::pair<double, double> timedNewProject(const QProcess& program, const QString& name)
{
    RunTool("xdotool", { "key", "--clearmodifiers", "alt+f" });
    QThread::msleep(300);
    const double cpuBefore = interfaceCpuMs(program);
    QElapsedTimer clock;
    clock.start();
    RunTool("xdotool", { "key", "--clearmodifiers", "n" });
    bool replaced = false;
    while (!replaced && clock.elapsed() < 3600000 && program.state() == QProcess::Running)
        replaced = WaitForWindowNamed(program, "^Splicerly - " + name, 0).isEmpty();
    const double seconds = replaced ? interfaceBusySeconds(program, clock, 3600000) : -1;
    return { seconds, (interfaceCpuMs(program) - cpuBefore) / 1000.0 };
}

// The project of range(0) clips cut from range(1) movies opened from the command line and idle, then edited with the
// keys and clicks a user makes on many clips and on one: a click on the empty track below the clips, Ctrl+A, Delete,
// Ctrl+Z; a click on the first clip (which puts the playhead there), Ctrl+B, Ctrl+Z; a click on the second clip,
// Delete, Ctrl+Z. Each is timed as the longest the window went without answering a ping from its key to three seconds
// after it (twenty for the deletion of every clip and its undo) (`<edit>_ms`), beside the processor time the
// interface thread used during that freeze (`<edit>_ui_cpu_ms`). The
// autosave after the undo of the deletion of every clip must hold the opened project's placements. Then the project is
// saved (Ctrl+S) and replaced by File > New Project, timed as in CloseOfManyClips (with the interface thread's
// processor time), and the resident memory measured 40 s after the program went idle, beside a fresh start's: the undo
// history, the caches and the thumbnails of the edited project must go with it.
void DeletionsOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    const auto opened = placements(project);
    const double fresh = freshStartMb(d, { { "dontShowNewProjectDialog", true } });
    const auto x = [](double seconds) { return 87 + int(seconds * 20.0); };
    const int videoTrack = 440;
    for (auto _ : state) {
        QProcess program;
        const QString window = openIdle(state, program, project, name);
        if (window.isEmpty())
            break;
        RunTool("xdotool", { "windowfocus", "--sync", window });
        // The deletion of every clip and its undo are watched for 20 s: their files and streams go and come back in
        // bursts after them.
        const auto frozen = [&](const std::string& counter, const std::function<void()>& action, int watchMs = 3000) {
            const auto [longest, cpu] = timedFreeze(program, window, action, watchMs);
            state.counters[counter + "_ms"] = longest;
            state.counters[counter + "_ui_cpu_ms"] = cpu;
            waitForIdle(program);
        };
        const auto key = [](const char* keys) {
            return [keys] { RunTool("xdotool", { "key", "--clearmodifiers", keys }); };
        };
        const auto click = [](int atX, int atY) {
            return [atX, atY] {
                RunTool("xdotool", { "mousemove", "--sync", QString::number(atX), QString::number(atY), "click", "1" });
            };
        };
        click(600, 560)();
        QThread::msleep(500);
        frozen("select_all", key("ctrl+a"));
        frozen("delete_all", key("Delete"), 20000);
        const QDateTime undone = QDateTime::currentDateTime();
        frozen("undo_delete_all", key("ctrl+z"), 20000);
        // The autosave follows the undo within 10 s; the idle wait gave it that.
        const QString autosave = newestAutosave(d);
        const bool restored
            = !autosave.isEmpty() && QFileInfo(autosave).lastModified() > undone && placements(autosave) == opened;
        frozen("select_one", click(x(0.5), videoTrack));
        frozen("split", key("ctrl+b"));
        frozen("undo_split", key("ctrl+z"));
        frozen("select_second", click(x(1.5), videoTrack));
        frozen("delete_one", key("Delete"));
        frozen("undo_delete_one", key("ctrl+z"));

        RunTool("xdotool", { "windowfocus", "--sync", window });
        key("ctrl+s")();
        waitForIdle(program);
        const auto [newProject, newProjectCpu] = timedNewProject(program, name);
        state.counters["edited_new_project_s"] = newProject;
        state.counters["edited_new_project_ui_cpu_s"] = newProjectCpu;
        waitForIdle(program);
        QThread::msleep(28000); // 40 s after the program went idle, with the idle wait's 12 s
        const Usage replacedUsage = measure(program.processId(), d.mediaFolder());
        state.counters["fresh_rss_MB"] = fresh;
        state.counters["edited_new_over_fresh_MB"] = replacedUsage.residentMb - fresh;
        program.kill();
        program.waitForFinished(30000);
        if (!restored) {
            state.SkipWithError("the undo of the deletion of every clip did not give the opened clips back");
            break;
        }
        if (newProject < 0) {
            state.SkipWithError("New Project did not end or did not replace the project");
            break;
        }
    }
    state.SetLabel("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; targets at 10,000 clips: select all, and each edit of one clip and its undo, under 250 ms; the deletion "
          "of "
          "every clip and its undo under 1 s; New Project after the edits under 2 s of the interface thread and its "
          "resident memory within 100 MB of a fresh start");
}

// The project of range(0) clips cut from range(1) movies opened from the command line and idle, then closed the two
// ways a user closes it. First played for 10 s (Space, Space), with the handles on the movies counted while it plays
// and for 3 s after, then File > New Project (Alt+F, N; the project is unchanged, so nothing is asked), timed until
// the window's thread waits for events again, the longest the window then goes without answering in the 10 s in which
// the closed project's memory goes back, and its resident memory measured 40 s after the program went idle, beside a
// fresh start's. Then the project opened in a new start and quit with Ctrl+Q, timed to the end of the process.
void CloseOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    const double fresh = freshStartMb(d, { { "dontShowNewProjectDialog", true } });
    const auto fail = [&state](QProcess& program, const char* why) {
        program.kill();
        program.waitForFinished(30000);
        state.SkipWithError(why);
    };
    for (auto _ : state) {
        QProcess program;
        const QString window = openIdle(state, program, project, name);
        if (window.isEmpty())
            break;
        RunTool("xdotool", { "windowfocus", "--sync", window });
        RunTool("xdotool", { "key", "--clearmodifiers", "space" });
        const auto [playingHandles, playingFiles] = mostOpen(program, d.mediaFolder(), 10000);
        RunTool("xdotool", { "key", "--clearmodifiers", "space" });
        const auto [stoppedHandles, stoppedFiles] = mostOpen(program, d.mediaFolder(), 3000);
        state.counters["playing_handles"] = playingHandles;
        state.counters["playing_movies"] = playingFiles;
        state.counters["stopped_handles"] = stoppedHandles;
        state.counters["stopped_movies"] = stoppedFiles;
        waitForIdle(program);

        RunTool("xdotool", { "windowfocus", "--sync", window });
        const auto [newProject, newProjectCpu] = timedNewProject(program, name);
        state.counters["new_project_ui_cpu_s"] = newProjectCpu;
        if (newProject < 0) {
            fail(program, "New Project did not end or did not replace the project");
            break;
        }
        state.counters["new_project_s"] = newProject;
        {
            // The memory of the closed project goes back 5 s after the new one is ready, within these 10 s unless
            // New Project itself took longer. The pings keep the program busy, so they end before the wait for it to
            // go idle.
            WindowFreeze settling(WaitForWindowNamed(program, "^Splicerly - ", 60000));
            QThread::msleep(10000);
            state.counters["settle_freeze_ms"] = settling.stop();
        }
        waitForIdle(program);
        QThread::msleep(28000); // 40 s after the program went idle, with the idle wait's 12 s
        const Usage replacedUsage = measure(program.processId(), d.mediaFolder());
        count(state, "new_", replacedUsage);
        state.counters["fresh_rss_MB"] = fresh;
        state.counters["new_over_fresh_MB"] = replacedUsage.residentMb - fresh;
        program.kill();
        program.waitForFinished(30000);

        QProcess quitting;
        const QString second = openIdle(state, quitting, project, name);
        if (second.isEmpty())
            break;
        RunTool("xdotool", { "windowfocus", "--sync", second });
        QElapsedTimer clock;
        clock.start();
        RunTool("xdotool", { "key", "--clearmodifiers", "ctrl+q" });
        if (!quitting.waitForFinished(3600000)) {
            fail(quitting, "the program did not end after Ctrl+Q");
            break;
        }
        const double exitSeconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["exit_s"] = exitSeconds;
        state.SetIterationTime(newProject + exitSeconds);
    }
    state.SetLabel("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; targets: New Project and exit under 2 s at 10,000 clips; resident after New Project within 50 MB of a "
          "fresh start at 1,536 clips, 100 MB at 10,000; at most one handle a movie while playing and just after");
}
// What opening a large project costs the window as a user sees it, read from the pings one after another over the
// first `seconds` after the window showed, and the interface thread's processor time read every 20 ms beside them.
struct Opening
{
    double windowS = -1; // from the start to the main window shown
    double titleS = -1; // from the window shown to the project's name in its title
    double longestStallMs = -1; // the longest a ping waited for its answer
    double longestStallAtS = 0; // when that ping was sent, from the window shown
    double longestStallCpuMs = 0; // the interface thread's processor time while that ping waited
    double steadyS = 0; // from the window shown to the end of its last wait over `steadyMs`
    double cpuToSteadyS = 0; // the interface thread's processor time in that span
    int stallsOverSteady = 0; // the waits over `steadyMs`
};

// Watches the program started `since` the clock began until its window named `pattern` shows, then pings it for
// `seconds` s while it opens the project, whose name in the title is `title`. Each wait over `steadyMs` is told on
// stderr with the thread's processor time in it.
Opening watchOpening(const QProcess& program, const QElapsedTimer& since, const QString& pattern, const QString& title,
    int seconds, double steadyMs)
{
    Opening result;
    const QString window = WaitForWindowNamed(program, pattern, 120000);
    if (window.isEmpty())
        return result;
    result.windowS = double(since.nsecsElapsed()) / 1e9;
    const QString interfaceThread = QString("/proc/%1/task/%1/stat").arg(program.processId());
    struct Sample
    {
        double atMs; // from the pings' start
        long long ticks;
    };
    std::vector<Sample> samples;
    QElapsedTimer clock;
    WindowFreeze freeze(window);
    clock.start(); // within a millisecond of the pings' own clock
    qint64 titleCheckedAt = -1000;
    while (clock.elapsed() < 1000LL * seconds && program.state() == QProcess::Running) {
        samples.push_back({ double(clock.nsecsElapsed()) / 1e6, ticksIn(interfaceThread) });
        if (result.titleS < 0 && clock.elapsed() - titleCheckedAt >= 100) {
            titleCheckedAt = clock.elapsed();
            if (RunTool("xdotool", { "getwindowname", window }).startsWith(title))
                result.titleS = double(clock.nsecsElapsed()) / 1e9;
        }
        QThread::msleep(20);
    }
    freeze.stop();
    // The thread's processor time in milliseconds over [fromMs, toMs], from the samples around the span (10 ms ticks).
    const auto cpuMs = [&samples](double fromMs, double toMs) {
        const auto at = [&samples](double ms, bool after) {
            const auto found = std::lower_bound(samples.begin(), samples.end(), ms,
                [](const Sample& sample, double value) { return sample.atMs < value; });
            if (found == samples.end())
                return samples.empty() ? 0LL : samples.back().ticks;
            if (!after && found != samples.begin() && found->atMs > ms)
                return std::prev(found)->ticks;
            return found->ticks;
        };
        return 10.0 * double(at(toMs, true) - at(fromMs, false));
    };
    for (const WindowFreeze::Answer& answer : freeze.answers()) {
        if (answer.delayMs > result.longestStallMs) {
            result.longestStallMs = answer.delayMs;
            result.longestStallAtS = answer.sentMs / 1000.0;
            result.longestStallCpuMs = cpuMs(answer.sentMs, answer.sentMs + answer.delayMs);
        }
        if (answer.delayMs > steadyMs) {
            ++result.stallsOverSteady;
            result.steadyS = (answer.sentMs + answer.delayMs) / 1000.0;
            std::fprintf(stderr, "at %6.2f s: the window waited %6.0f ms (interface thread %6.0f ms of processor)\n",
                answer.sentMs / 1000.0, answer.delayMs, cpuMs(answer.sentMs, answer.sentMs + answer.delayMs));
        }
    }
    result.cpuToSteadyS = cpuMs(0, result.steadyS * 1000.0) / 1000.0;
    return result;
}

// The project of range(0) clips cut from range(1) movies opened from the command line, the window pinged from the
// moment it shows for the first 60 s (all of the opening: the project read, its clips placed, the thumbnails, link
// bars and composition made): the longest the window went without answering and when it answered steadily (its last
// wait over 250 ms ended), with the interface thread's processor time in each, and when the project's name showed in
// the title.
void OpenOfManyClips(benchmark::State& state)
{
    Desk& d = desk();
    const int clips = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1));
    const QString name = QString("clips-%1-of-%2").arg(clips).arg(files);
    const QString project = writtenProject(state, d, name, clips, files);
    if (project.isEmpty())
        return;
    for (auto _ : state) {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        d.startProgram(program, { project }, { { "dontShowNewProjectDialog", true } });
        const Opening opening = watchOpening(program, clock, "^Splicerly - ", "Splicerly - " + name, 60, 250);
        program.kill();
        program.waitForFinished(30000);
        if (opening.windowS < 0 || opening.titleS < 0) {
            state.SkipWithError(opening.windowS < 0 ? "the main window did not show" : "the project did not open");
            break;
        }
        state.counters["open_window_s"] = opening.windowS;
        state.counters["open_title_s"] = opening.titleS;
        state.counters["open_longest_stall_ms"] = opening.longestStallMs;
        state.counters["open_longest_stall_at_s"] = opening.longestStallAtS;
        state.counters["open_longest_stall_ui_cpu_ms"] = opening.longestStallCpuMs;
        state.counters["open_steady_s"] = opening.steadyS;
        state.counters["open_steady_ui_cpu_s"] = opening.cpuToSteadyS;
        state.counters["open_stalls_over_250ms"] = opening.stallsOverSteady;
    }
    state.SetLabel("load " + RunTool("cat", { "/proc/loadavg" }).section(' ', 0, 2).toStdString()
        + "; targets: from the window shown, no wait over 250 ms in the first 60 s (open_longest_stall_ms), so the "
          "window answers steadily at once (open_steady_s 0)");
}
BENCHMARK(CloseOfManyClips)
    ->ArgNames({ "clips", "movies" })
    ->Args({ 1536, 24 })
    ->Args({ 10000, 100 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(DeletionsOfManyClips)
    ->ArgNames({ "clips", "movies" })
    ->Args({ 1536, 24 })
    ->Args({ 10000, 100 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(EditsOfManyClips)
    ->ArgNames({ "clips", "movies" })
    ->Args({ 1536, 24 })
    ->Args({ 10000, 100 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(CopyPasteOfManyClips)
    ->ArgNames({ "clips", "movies", "pastes" })
    ->Args({ 1536, 24, 5 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(OpenOfManyClips)
    ->ArgNames({ "clips", "movies" })
    ->Args({ 1536, 24 })
    ->Args({ 10000, 100 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(ProjectOfManyClips)
    ->ArgNames({ "clips", "movies", "play_export" })
    ->Args({ 192, 24, 1 })
    ->Args({ 1536, 24, 1 })
    ->Args({ 10000, 100, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    RunBenchmarksOnTheDesk(argc, argv);
    shared.reset(); // the X server ends with the desk
    return 0;
}
