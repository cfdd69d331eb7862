// The video smart map against the ffmpeg command doing the same work in the same run: two 20 s 1280 x 720 H.264
// clips back to back, read as BGRA frames. And the map's part of a composed stream's rebuild over many clips.
#include "AgainstFFmpeg.h"
#include "GeneratedMedia.h"
#include "SyntheticStreams.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/ImplNames.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace AgainstFFmpeg;

namespace {

using GeneratedMedia::Generate;
using GeneratedMedia::ThreadCount;

// The reference clips A and B: 20 s of moving 1280 x 720 pictures each.
const QString& ClipA()
{
    static const QString path = Generate("clip-a.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=20", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p" });
    return path;
}

const QString& ClipB()
{
    static const QString path = Generate("clip-b.mp4",
        { "-f", "lavfi", "-i", "testsrc=s=1280x720:r=25:d=20", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p" });
    return path;
}

boost::intrusive_ptr<IStreamVideo> Decoded(const QString& path)
{
    const auto source = ClientAPI::OpenSource(path.toStdString());
    for (int i = 0; i < source->GetStreamCount(); ++i)
        if (source->GetStream(i)->GetMediaType() == IStreamRaw::MEDIA_VIDEO)
            return Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
                source->GetStream(i), ImplNames::DEFAULT);
    throw std::runtime_error("no video track");
}

// A at 0 and B at its end on one map at 1280 x 720, read to the end; counts the frames.
Timing MapPipeline(long& frames)
{
    const auto start = Clock::now();
    const double cpuStart = ProcessorSeconds();
    const auto map = Core::CoreManager::Instance()->GetFilterFactory()->CreateSmartMapVideo(ImplNames::DEFAULT);
    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
    settings.outputWidth = 1280;
    settings.outputHeight = 720;
    map->SetOutputSettings(settings);
    const auto a = map->AddStream(Decoded(ClipA()));
    const auto b = map->AddStream(Decoded(ClipB()));
    b->SetPosition(a->GetDuration());
    frames = 0;
    while (const auto frame = map->Read())
        ++frames;
    return Timing { Seconds(Clock::now() - start), ProcessorSeconds() - cpuStart };
}

void BM_SmartMapAgainstFFmpegConcat(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    const QString threads = QString::number(ThreadCount());
    std::vector<Timing> ours, theirs;
    long frames = 0;
    for (auto _ : state) {
        ours.push_back(MapPipeline(frames));
        state.PauseTiming();
        theirs.push_back(FFmpegTiming({ "-threads", threads, "-i", ClipA(), "-threads", threads, "-i", ClipB(),
            "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0,format=bgra", "-f", "null", "-" }));
        state.ResumeTiming();
    }
    if (frames != 1000)
        state.SkipWithError("the map did not give 1000 frames");
    state.counters["frames"] = static_cast<double>(frames);
    Report(state, ours, theirs); // target: a ratio of at most 1.15
}
BENCHMARK(BM_SmartMapAgainstFFmpegConcat)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The map's part of a rebuild of a composed stream of range(0) one-second clips end to end, as the composition's
// provider does it: every placement of the last build let go of, in an order of their own (the provider keeps them by
// record address), then a new one placed and moved to its clip's start for each clip, in the order of the starts.
// Target: a rebuild of 10,000 clips well within a frame at 25 fps (40 ms).
void BM_SmartMapRebuildOfManyClips(benchmark::State& state)
{
    const auto clips = static_cast<std::size_t>(state.range(0));
    const auto map = Core::CoreManager::Instance()->GetFilterFactory()->CreateSmartMapVideo(ImplNames::DEFAULT);
    std::vector<boost::intrusive_ptr<IMappedStreamVideo>> handles;
    std::mt19937 random(1);
    const auto build = [&] {
        for (std::size_t i = 0; i < clips; ++i) {
            handles.push_back(map->AddStream(new CompositionTestSupport::SyntheticVideo(1000000, 128)));
            handles.back()->SetPosition(avTime(i) * 1000000);
        }
        std::shuffle(handles.begin(), handles.end(), random);
    };
    build();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        handles.clear();
        build();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["placements"] = static_cast<double>(handles.size());
}
BENCHMARK(BM_SmartMapRebuildOfManyClips)
    ->ArgName("clips")
    ->Arg(1536)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
