// The video smart map against the ffmpeg command doing the same work in the same run: two 20 s 1280 x 720 H.264
// clips back to back, read as BGRA frames.
#include "AgainstFFmpeg.h"
#include "GeneratedMedia.h"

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
