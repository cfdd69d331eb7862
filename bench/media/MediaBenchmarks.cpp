// Decoding speed against the ffmpeg command on the same file and thread count, and the time of an exact seek.
#include "GeneratedMedia.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/ImplNames.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Korrin;
using Clock = std::chrono::steady_clock;

namespace {

using GeneratedMedia::Generate;
using GeneratedMedia::ThreadCount;

// 20 s of moving 1280 x 720 pictures.
const QString& DecodeFile()
{
    // The static makes the ffmpeg command run at the first call only; if Generate throws, the
    // static stays unset and the next call tries again. 25 frames a second for 20 s give 500
    // frames to decode.
    static const QString path = Generate("decode.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=20", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p" });
    return path;
}

// 30 s of 1280 x 720 with a key frame every 10 s.
const QString& LongGopFile()
{
    // Equal keyint and min-keyint of 250 frames at 25 fps put key frames at 0, 10 and 20 s, and
    // scenecut=0 stops x264 from adding others at picture changes. A seek to 9.9 s therefore has
    // nearly 250 frames to decode from its key frame.
    static const QString path = Generate("long-gop.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=30", "-c:v", "libx264", "-preset", "veryfast",
            "-x264-params", "keyint=250:min-keyint=250:scenecut=0", "-pix_fmt", "yuv420p" });
    return path;
}

// Picks the first video track and throws when there is none. Callers get only the decoder, as the
// source is local to the call.
boost::intrusive_ptr<Proc::IStreamVideo> OpenVideo(const QString& path)
{
    const auto source = ClientAPI::OpenSource(path.toStdString());
    for (int i = 0; i < source->GetStreamCount(); ++i)
        if (source->GetStream(i)->GetMediaType() == Proc::IStreamRaw::MEDIA_VIDEO)
            return Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
                source->GetStream(i), Proc::ImplNames::DEFAULT);
    throw std::runtime_error("no video track");
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Needs at least one value. Takes a copy, so that sorting leaves the caller's order alone; an even
// count gives the upper of the two middle values, e.g. the 21st smallest of 40.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Decodes the whole file after opening it; returns the seconds spent decoding and the frames' pixel format.
double DecodeAll(const QString& path, long& frames, std::string& format)
{
    // Opened before the clock starts, to match the ffmpeg figure, which also leaves out the
    // start-up.
    const auto video = OpenVideo(path);
    const auto start = Clock::now();
    frames = 0;
    // A null frame ends the loop. `format` keeps the last frame's name and is left untouched when
    // no frame comes.
    while (const auto frame = video->Read()) {
        format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->GetRawFrame()->format));
        ++frames;
    }
    return Seconds(Clock::now() - start);
}

// The command's own measure of its decoding loop ("rtime" of -benchmark), which leaves out its start-up.
double FFmpegSeconds(const QString& path, const std::string& pixelFormat)
{
    QProcess ffmpeg;
    const auto start = Clock::now();
    // Asking for the pixel format our decoder gave spares ffmpeg a conversion that would count
    // against it; -an and the null muxer leave out sound and writing. -threads stands before -i,
    // so it applies to the decoder.
    ffmpeg.start("ffmpeg",
        { "-nostdin", "-hide_banner", "-benchmark", "-threads", QString::number(ThreadCount()), "-i", path, "-an",
            "-pix_fmt", QString::fromStdString(pixelFormat), "-f", "null", "-" });
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed to decode");
    const double wall = Seconds(Clock::now() - start);
    const QString output = QString::fromUtf8(ffmpeg.readAllStandardError());
    // The figure comes in a line such as "bench: utime=1.900s stime=0.100s rtime=0.520s". Skipping
    // the 6 characters of "rtime=" and cutting at the next 's' leaves "0.520". Without a readable
    // figure the wall time stands in, start-up included.
    const int at = output.lastIndexOf("rtime=");
    if (at < 0)
        return wall;
    bool ok = false;
    const double rtime = output.mid(at + 6).section('s', 0, 0).toDouble(&ok);
    return ok ? rtime : wall;
}

void BM_DecodeAgainstFFmpeg(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    const QString& path = DecodeFile();
    std::vector<double> ours, theirs;
    long frames = 0;
    // Both decoders run in each round, so a change in the machine's load touches both. Ours goes
    // first because its pixel format is an argument of the ffmpeg run.
    for (auto _ : state) {
        std::string format;
        ours.push_back(DecodeAll(path, frames, format));
        // Keeps the child process out of the time the benchmark library reports.
        state.PauseTiming();
        theirs.push_back(FFmpegSeconds(path, format));
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["threads"] = ThreadCount();
    state.counters["ours_s"] = Median(ours);
    state.counters["ffmpeg_s"] = Median(theirs);
    state.counters["ratio"] = Median(ours) / Median(theirs); // target: at most 1.15
}
BENCHMARK(BM_DecodeAgainstFFmpeg)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ExactSeek(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    const auto video = OpenVideo(LongGopFile());
    std::mt19937_64 random(7);
    // Both bounds are inclusive, hence the -1: a target equal to the duration would lie past the
    // last frame. The fixed seed repeats the same targets from run to run.
    std::uniform_int_distribution<avTime> anyTime(0, video->GetDuration() - 1);
    std::vector<double> times;
    for (auto _ : state) {
        const avTime target = anyTime(random);
        const auto start = Clock::now();
        video->RequestSeek(target, nullptr);
        video->DoSeek();
        const auto frame = video->Read();
        times.push_back(Seconds(Clock::now() - start) * 1000);
        // A frame covers its start but not its end: one at 1000000 with length 40000 covers
        // targets 1000000 to 1039999.
        if (!frame || frame->GetTime() > target || frame->GetTime() + frame->GetLength() <= target)
            state.SkipWithError("the seek did not land on the covering frame");
    }
    state.counters["median_ms"] = Median(times); // target: under 150 ms
}
BENCHMARK(BM_ExactSeek)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
