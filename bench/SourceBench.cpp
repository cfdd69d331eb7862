// Clip sources on the GUI thread: the thumbnails of 100 ranges of a 1080p25 clip with a key frame every 2 s, against
// one frame time at 25 fps (40 ms), and a 1080p blank stream per frame at short and long lengths (the budget is
// 1 ms a frame). The ffmpeg command makes the same thumbnails in the same run, for the ratio. Counters in ms per item:
// `gui_cpu_ms` the calling (GUI) thread's CPU time, `wall_ms` the elapsed time, which a loaded machine stretches.
#include "logic/Core/FileOpenerImpl.h"
#include "logic/Core/VideoDecoderImpl.h"
#include "logic/EmptyStream.h"
#include "logic/Media/SourceController.h"
#include "logic/Media/StreamBuilder.h"

#include "Korrin/Core/CoreManager.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

using Korrin::Proc::IStreamVideo;
using Korrin::Proc::SettingsResizer;
using Preview = Media::PreviewGenerator<Media::Video, IStreamVideo, SettingsResizer>;

// Thumbnails become pixmaps: a GUI application, drawing offscreen unless told otherwise.
QGuiApplication& application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "source_bench";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return app;
}

// The calling thread's CPU time and the elapsed time from its making, reported per item of the benchmark's loop.
class PerItem
{
public:
    explicit PerItem(int itemsPerIteration)
        : items(itemsPerIteration)
    { }

    // Sets `gui_cpu_ms` and `wall_ms`; returns the wall time per item.
    double report(benchmark::State& state) const
    {
        const double count = double(state.iterations()) * items;
        const double wall
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        state.counters["gui_cpu_ms"] = (threadCpuMs() - cpuStart) / count;
        state.counters["wall_ms"] = wall / count;
        return wall / count;
    }

private:
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    const int items;
    const double cpuStart = threadCpuMs();
    const std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
};

// The wall time per thumbnail of the worst case below, for the ratio to the ffmpeg command.
double decodedStreamWallMs = 0;

// 20 s of 1920 x 1080 at 25 fps, H.264 with a key frame every 2 s.
const QString& movie()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString target = folder.path() + "/movie.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
            { "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=s=1920x1080:r=25:d=20", "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-keyint_min",
                "50", "-sc_threshold", "0", "-pix_fmt", "yuv420p", target });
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

SettingsResizer thumbnailSettings()
{
    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
    settings.outputWidth = 114;
    settings.outputHeight = 64;
    return settings;
}

// Range starts spread over the movie, most of them between two key frames.
long long startOf(int range)
{
    return (range * 190 + 30) % 19800;
}

const int Ranges = 100;

// The thumbnails the decoding tasks made (one per range start), turned into pictures on the GUI thread.
void BM_RangeThumbnailsFromDecodedThumbnails(benchmark::State& state)
{
    initialise();
    Core::FileOpenerImpl opener(movie(), -1);
    opener.execute();
    std::set<long long> positions;
    for (int range = 0; range < Ranges; ++range)
        positions.insert(startOf(range));
    Core::VideoDecoderImpl decoder(opener.streamRaw(), nullptr, positions);
    decoder.execute(); // on a decoding thread in the program; not timed
    Media::SourceController controller;
    const SettingsResizer settings = thumbnailSettings();
    Media::Source<Media::Video> source;
    const PerItem timing(Ranges);
    for (auto _ : state) {
        for (int range = 0; range < Ranges; ++range) {
            Preview preview(&source, decoder.streamPreview(startOf(range)), settings);
            if (!preview.image() || preview.image()->isNull())
                state.SkipWithError("no thumbnail");
        }
    }
    timing.report(state);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_RangeThumbnailsFromDecodedThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst case: a thumbnail read from the decoded 1080p stream itself at the range's start, on the GUI thread.
void BM_RangeThumbnailsFromTheDecodedStream(benchmark::State& state)
{
    initialise();
    Core::FileOpenerImpl opener(movie(), -1);
    opener.execute();
    Core::VideoDecoderImpl decoder(opener.streamRaw(), nullptr, {});
    decoder.execute();
    const boost::intrusive_ptr<IStreamVideo> decoded = decoder.streamDecoded();
    Media::SourceController controller;
    const SettingsResizer settings = thumbnailSettings();
    Media::Source<Media::Video> source;
    const PerItem timing(Ranges);
    for (auto _ : state) {
        for (int range = 0; range < Ranges; ++range) {
            decoded->RequestSeek(startOf(range) * 1000, nullptr);
            decoded->DoSeek();
            Preview preview(&source, decoded, settings);
            if (!preview.image() || preview.image()->isNull())
                state.SkipWithError("no thumbnail");
        }
    }
    decodedStreamWallMs = timing.report(state);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_RangeThumbnailsFromTheDecodedStream)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ffmpeg command seeking to each range start and writing a 114 x 64 picture, as one process per thumbnail.
void BM_RangeThumbnailsByTheFfmpegCommand(benchmark::State& state)
{
    initialise();
    QTemporaryDir folder;
    const PerItem timing(Ranges / 10);
    for (auto _ : state) {
        for (int range = 0; range < Ranges; range += 10) { // a tenth of them: one process each
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg",
                { "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-ss",
                    QString::number(startOf(range) / 1000.0), "-i", movie(), "-frames:v", "1", "-vf",
                    "scale=114:64:force_original_aspect_ratio=decrease,pad=114:64:(ow-iw)/2:(oh-ih)/2", "-pix_fmt",
                    "rgb24", "-f", "rawvideo", folder.path() + "/thumb.rgb" });
            if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
                state.SkipWithError("ffmpeg failed");
        }
    }
    const double wall = timing.report(state);
    // Above 1: the ffmpeg command takes longer for a thumbnail than our worst case.
    if (decodedStreamWallMs > 0)
        state.counters["ffmpeg_over_ours"] = wall / decodedStreamWallMs;
}
BENCHMARK(BM_RangeThumbnailsByTheFfmpegCommand)->Unit(benchmark::kMillisecond)->Iterations(1);

// A black 1920 x 1080 stream at 25 fps: reading its frames, at a length of 10 s and of 10 hours.
void BM_BlankVideoFrames(benchmark::State& state)
{
    initialise();
    Media::Video descriptor;
    descriptor.width = 1920;
    descriptor.height = 1080;
    const long long length = state.range(0) * 1000000;
    const boost::intrusive_ptr<IStreamVideo> stream = EmptyStream::create(&descriptor, length);
    const int frames = 100;
    const PerItem timing(frames);
    for (auto _ : state) {
        stream->RequestSeek(length / 2, nullptr);
        stream->DoSeek();
        for (int frame = 0; frame < frames; ++frame) {
            if (!stream->Read())
                state.SkipWithError("the blank stream ended");
        }
    }
    timing.report(state);
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_BlankVideoFrames)->Arg(10)->Arg(36000)->Unit(benchmark::kMillisecond);

// Making a blank stream, as the composition does for every hole.
void BM_BlankVideoCreation(benchmark::State& state)
{
    initialise();
    Media::Video descriptor;
    descriptor.width = 1920;
    descriptor.height = 1080;
    for (auto _ : state)
        benchmark::DoNotOptimize(EmptyStream::create(&descriptor, 36000LL * 1000000));
}
BENCHMARK(BM_BlankVideoCreation)->Unit(benchmark::kMillisecond);

} // namespace
