// The media side's interactions: opening a 1080p25 file, one thumbnail of it, and the task runner's cost per empty
// task. The ffmpeg command does the same open and thumbnail in the same run, for the ratio.
#include "logic/Core/FileOpenerImpl.h"
#include "logic/Core/VideoDecoderImpl.h"
#include "logic/Task/Controller.h"

#include "Korrin/Core/CoreManager.h"
#include "Task/View.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

#include <time.h>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "media_task_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// 20 s of 1920 x 1080 at 25 fps, H.264 with a key frame every 10 s, and stereo AAC.
const QString& movie()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString target = folder.path() + "/movie.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
            { "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=s=1920x1080:r=25:d=20", "-f", "lavfi", "-i", "sine=d=20", "-c:v", "libx264", "-preset",
                "veryfast", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a",
                "aac", "-shortest", target });
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg could not make the benchmark movie");
        return target;
    }();
    return path;
}

void initialise()
{
    application();
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
}

void runCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("the peer command failed");
}

// Thumbnail positions spread over the movie, so most of them decode from a key frame 0 to 10 s back.
long long positionOf(std::int64_t i)
{
    return (i * 1900 + 500) % 19500;
}

void BM_OpenFile(benchmark::State& state)
{
    initialise();
    const Types::String path = movie();
    for (auto _ : state) {
        Core::FileOpenerImpl opener(path, -1);
        opener.execute();
        if (!opener.streamRaw())
            state.SkipWithError("the movie did not open");
    }
}
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenFileFfprobe(benchmark::State& state)
{
    const QString path = movie();
    for (auto _ : state)
        runCommand("ffprobe", { "-v", "error", "-show_format", "-show_streams", path });
}
BENCHMARK(BM_OpenFileFfprobe)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thumbnail on a decoded stream that stays open, as a stream provider asks for one more position.
void BM_Thumbnail(benchmark::State& state)
{
    initialise();
    Core::FileOpenerImpl opener(movie(), -1);
    opener.execute();
    Core::VideoDecoderImpl first(opener.streamRaw(), nullptr, {});
    first.execute();
    const auto decoded = first.streamDecoded();
    std::int64_t i = 0;
    for (auto _ : state) {
        const long long position = positionOf(i++);
        Core::VideoDecoderImpl decoder(nullptr, decoded, { position });
        decoder.execute();
        if (!decoder.streamPreview(position))
            state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Ten thumbnails with the decoding set up, as the first decoding task of a track does.
void BM_DecoderWithTenThumbnails(benchmark::State& state)
{
    initialise();
    Core::FileOpenerImpl opener(movie(), -1);
    opener.execute();
    std::set<long long> positions;
    for (int i = 0; i < 10; ++i)
        positions.insert(positionOf(i));
    for (auto _ : state) {
        Core::VideoDecoderImpl decoder(opener.streamRaw(), nullptr, positions);
        decoder.execute();
        if (!decoder.streamPreview(positionOf(9)))
            state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_DecoderWithTenThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ThumbnailFfmpeg(benchmark::State& state)
{
    const QString path = movie();
    std::int64_t i = 0;
    for (auto _ : state) {
        const double seconds = positionOf(i++) / 1000.0;
        runCommand("ffmpeg",
            { "-nostdin", "-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1", "-vf",
                "scale=114:64", "-f", "null", "-" });
    }
}
BENCHMARK(BM_ThumbnailFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class Empty : public Task::Object::Executor
{
public:
    void execute() override { }
};

class Requester : public Task::View
{
public:
    Requester()
        : Message::Details::Agent("Bench::Requester", false)
    { }
    void add(Task::Object* task) { doAdd(task, false); }
    void remove(const Task::Object* task) { doRemove(task); }
    int finished = 0;

protected:
    void isFinished(const Task::Object*) override { ++finished; }
};

// The CPU time of every thread of this process so far, in seconds.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Adding, running and removing empty tasks: what the task runner costs around an executor. The GUI thread sleeps
// while it waits, as the program's event loop does, so the CPU time is the work of the GUI and the worker threads.
void BM_TaskRunnerEmptyTask(benchmark::State& state)
{
    initialise();
    Task::Controller controller;
    Requester requester;
    const int batch = int(state.range(0));
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        std::vector<const Task::Object*> tasks;
        requester.finished = 0;
        for (int i = 0; i < batch; ++i) {
            auto* task = new Task::Object();
            task->type = i % 2 ? Task::Object::Opening : Task::Object::Decoding;
            task->executor = new Empty();
            task->isStarted = true;
            requester.add(task);
            tasks.push_back(task);
        }
        while (requester.finished < batch)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        for (const Task::Object* task : tasks)
            requester.remove(task);
    }
    const double tasks = double(state.iterations() * batch);
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["us_per_task"] = double(wall.nsecsElapsed()) * 1e-3 / tasks;
    state.counters["cpu_us_per_task"] = (processSeconds() - cpuStart) * 1e6 / tasks;
}
BENCHMARK(BM_TaskRunnerEmptyTask)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
