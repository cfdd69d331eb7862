// The clip filters against the ffmpeg command doing the same work in the same run: a cut, sped-up, turned clip at
// 25 fps in BGRA, one picture turn, and ten minutes of audio resampled with a volume.
#include "AgainstFFmpeg.h"
#include "GeneratedMedia.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace AgainstFFmpeg;

namespace {

// Times here count in microseconds, so 5 * kSecond is 5,000,000.
constexpr avTime kSecond = 1000000;

using GeneratedMedia::Generate;
using GeneratedMedia::ThreadCount;

// 20 s of moving 1920 x 1080 pictures at 25 fps.
const QString& FullHdFile()
{
    // A function-local static, so Generate runs on the first call only and later calls return the
    // same path. Benchmarks call this before their timed loop to keep the generation out of the
    // figures.
    static const QString path = Generate("full-hd.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=20", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p" });
    return path;
}

// 10 minutes of a 44.1 kHz stereo tone.
const QString& TenMinutesFile()
{
    static const QString path = Generate("ten-minutes.wav",
        { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=600", "-ac", "2", "-c:a", "pcm_s16le" });
    return path;
}

// Returns the first track of the given media type and throws when the file has none, so callers
// need no null check.
boost::intrusive_ptr<IStreamRaw> Track(const QString& path, int mediaType)
{
    const auto source = ClientAPI::OpenSource(path.toStdString());
    for (int i = 0; i < source->GetStreamCount(); ++i)
        if (source->GetStream(i)->GetMediaType() == mediaType)
            return source->GetStream(i);
    throw std::runtime_error("no such track");
}

boost::intrusive_ptr<IOneInputEffectVideo> QuarterTurn()
{
    // The class id of the settings selects which effect the factory creates, and the same settings
    // object then initialises it with the 90 degree angle.
    SettingsEffectTranspose settings;
    settings.AddAngle90();
    const auto effect = Core::CoreManager::Instance()->GetEffectFactory()->CreateVideoEffect(
        settings.GetClassId(), ImplNames::DEFAULT);
    effect->Initialize(settings);
    return effect;
}

// decode -> cut 5-15 s -> speed 2.0 -> transpose -> 25 fps -> BGRA; returns the seconds and counts the frames.
Timing ClipPipeline(long& frames)
{
    const auto filters = Core::CoreManager::Instance()->GetFilterFactory();
    // The clock starts before the file is opened, so opening it and building the filters count
    // towards the time as well as the reading.
    const auto start = Clock::now();
    const double cpuStart = ProcessorSeconds();
    boost::intrusive_ptr<IStreamVideo> stream = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
        Track(FullHdFile(), IStreamRaw::MEDIA_VIDEO), ImplNames::DEFAULT);
    const auto map = filters->CreateTimeMapVideo(ImplNames::DEFAULT);
    map->SetWindow(0, 86400 * kSecond);
    // Keeps 10 s of the 20 s file. At double speed that lasts 5 s, which at 25 fps makes the 125
    // frames the benchmark checks for.
    map->SetInterval(5 * kSecond, 15 * kSecond);
    stream = map->Apply(stream);
    SettingsFilterSpeedUp speed;
    speed.SetSpeedUp(2.0);
    stream = filters->CreateVideoFilter(stream, speed, ImplNames::DEFAULT);
    // The chain keeps its own variable because AddEffect is called on it before the frame rate
    // filter takes it as input; the other stages simply replace `stream`.
    const auto chain = filters->CreateEffectChainVideo(stream, ImplNames::DEFAULT);
    chain->AddEffect(QuarterTurn());
    stream = filters->CreateVideoFilter(chain, SettingsFilterFrameRate(25, 1), ImplNames::DEFAULT);
    stream = filters->CreateVideoFilter(stream, SettingsResizer(), ImplNames::DEFAULT); // BGRA at the same size
    frames = 0;
    // Reading the last stage pulls pictures through the stages before it, and a null frame ends
    // the loop. Each frame is let go before the next is read.
    while (const auto frame = stream->Read())
        ++frames;
    return Timing { Seconds(Clock::now() - start), ProcessorSeconds() - cpuStart };
}

void BM_ClipPipelineAgainstFFmpeg(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    // Fetched before the loop so that a first run does not time the making of the file.
    const QString& path = FullHdFile();
    std::vector<Timing> ours, theirs;
    long frames = 0;
    for (auto _ : state) {
        ours.push_back(ClipPipeline(frames));
        // The command's run stays out of the benchmark's own time; the ratio comes from the two
        // lists of timings instead.
        state.PauseTiming();
        // Placed before -i, -ss and -t cut the input to seconds 5 to 15. Halving the timestamps
        // doubles the speed, transpose=1 is the quarter turn, and the null output discards the
        // frames.
        theirs.push_back(FFmpegTiming({ "-threads", QString::number(ThreadCount()), "-ss", "5", "-t", "10", "-i", path,
            "-an", "-vf", "setpts=PTS/2,transpose=1,fps=25,format=bgra", "-f", "null", "-" }));
        state.ResumeTiming();
    }
    // ClipPipeline restarts the count on each call, so this checks the last iteration.
    if (frames != 125)
        state.SkipWithError("the pipeline did not give 125 frames");
    state.counters["frames"] = static_cast<double>(frames);
    Report(state, ours, theirs); // target: a ratio of at most 1.25
}
// Five iterations give each side five timings, of which the report takes the middle one.
BENCHMARK(BM_ClipPipelineAgainstFFmpeg)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One quarter turn of a decoded 1080p picture (4:2:0) and of a BGRA one, on the calling thread.
void BM_TransposeFullHd(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    boost::intrusive_ptr<IDataVideo> picture;
    // Argument 0 turns a decoded picture and argument 1 a filled one. Either is prepared before
    // the loop, so only the turn is timed.
    if (state.range(0) == 0) {
        const auto decoder = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
            Track(FullHdFile(), IStreamRaw::MEDIA_VIDEO), ImplNames::DEFAULT);
        picture = decoder->Read();
    } else {
        picture = DataVideoFF::Create(30, 1920, 1080, 1, 1);
        picture->Fill(1080, 0, 0, 0, ColorRGB { 10, 20, 30 });
    }
    const auto turn = QuarterTurn();
    for (auto _ : state) {
        // A fresh pointer each pass, so each turn starts from `picture` even if Process puts its
        // result in `frame`.
        boost::intrusive_ptr<IDataVideo> frame = picture;
        turn->Process(frame);
        benchmark::DoNotOptimize(frame->GetData(0));
    }
    state.SetLabel(state.range(0) == 0 ? "yuv420p" : "bgra"); // target: under 5 ms a frame
}
BENCHMARK(BM_TransposeFullHd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Ten minutes of 44.1 kHz stereo to 48 kHz at half volume.
void BM_AudioResampleAgainstFFmpeg(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    const QString& path = TenMinutesFile();
    std::vector<Timing> ours, theirs;
    long long samples = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = ProcessorSeconds();
        const auto filters = Core::CoreManager::Instance()->GetFilterFactory();
        const auto decoder = Core::CoreManager::Instance()->GetCodecFactory()->CreateAudioDecoder(
            Track(path, IStreamRaw::MEDIA_AUDIO), ImplNames::DEFAULT);
        SettingsFilterAudioVolume volume;
        volume.SetVolume(0.5);
        const auto filter = filters->CreateAudioFilter(decoder, volume, ImplNames::DEFAULT);
        Conf::SampleInfo info;
        // Only the rate is given a concrete value; the sample format and channel layout are left
        // unspecified.
        info.Init(Conf::SAMPLE_FMT_NONE, 48000, Conf::CH_LAYOUT_UNKNOWN);
        filter->SetSampleInfo(info);
        samples = 0;
        while (const auto chunk = filter->Read())
            samples += chunk->GetSampleCount();
        ours.push_back(Timing { Seconds(Clock::now() - start), ProcessorSeconds() - cpuStart });
        state.PauseTiming();
        theirs.push_back(FFmpegTiming({ "-i", path, "-af", "aresample=48000,volume=0.5", "-f", "null", "-" }));
        state.ResumeTiming();
    }
    // 600 s at 48,000 a second is 28,800,000, with no factor of two for stereo: a sample here
    // covers both channels. Without resampling the count would be 26,460,000.
    if (samples != 600LL * 48000)
        state.SkipWithError("the output does not last 10 minutes to the sample");
    state.counters["samples"] = static_cast<double>(samples);
    Report(state, ours, theirs); // target: a ratio of at most 1.5
}
BENCHMARK(BM_AudioResampleAgainstFFmpeg)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
