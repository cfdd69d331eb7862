// Composing a project against the ffmpeg command: two 20 s 1280 x 720 H.264/AAC clips with a 2 s cross-fade, composed
// by the program's controllers and read to the end (compose_tool), beside ffmpeg's xfade and acrossfade into the null
// muxer; both as child processes in the same run: wall time, processor time and peak memory. And the GUI-thread time of
// a rebuild after one of 1,000 ranges moved. And a project of 1,000 clips to its first composed picture.
#include "AgainstFFmpeg.h"
#include "CompositionWorld.h"
#include "ReferenceClips.h"

#include "logic/Media/SourceController.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

using AgainstFFmpeg::ChildRun;
using AgainstFFmpeg::RunChild;
using Clock = std::chrono::steady_clock;

namespace {

void BM_ComposeAgainstFFmpeg(benchmark::State& state)
{
    const std::string a = ReferenceClip("compose-a.mp4", "testsrc2", 440).toStdString();
    const std::string b = ReferenceClip("compose-b.mp4", "smptebars", 880).toStdString();
    std::vector<ChildRun> ourRuns, theirRuns;
    for (auto _ : state) {
        const ChildRun ours = RunChild({ COMPOSE_TOOL, a, b, "2000" });
        const ChildRun theirs = RunChild({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", a, "-i", b,
            "-filter_complex", "[0:v][1:v]xfade=duration=2:offset=18,format=bgra[v];[0:a][1:a]acrossfade=d=2[a]",
            "-map", "[v]", "-map", "[a]", "-f", "null", "-" });
        ourRuns.push_back(ours);
        theirRuns.push_back(theirs);
        state.SetIterationTime(ours.seconds);
    }
    AgainstFFmpeg::ReportChildren(state, ourRuns, theirRuns);
}
BENCHMARK(BM_ComposeAgainstFFmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A project of 1,000 clips of one file, opened and decoded as the program does, to the composed picture at 0
// (many_clips_tool, which also prints the time to that picture and the resident memory then): wall time of the
// whole run and peak memory.
void BM_ThousandClipsToFirstPicture(benchmark::State& state)
{
    const std::string clip = ReferenceClip("compose-a.mp4", "testsrc2", 440).toStdString();
    for (auto _ : state) {
        const ChildRun run = RunChild({ MANY_CLIPS_TOOL, clip, "1000" });
        state.SetIterationTime(run.seconds);
        state.counters["peak_MB"] = run.peakMegabytes;
        state.counters["cpu_s"] = run.processorSeconds;
    }
}
BENCHMARK(BM_ThousandClipsToFirstPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

QApplication& application()
{
    static int argc = 1;
    static char name[] = "compose_bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

// Serves every source record at once with a black picture held for 2 s.
class StillOwner : public Stream::View<Media::Video, Korrin::Proc::IStreamVideo>
{
public:
    using Record = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
    StillOwner()
        : Message::Details::Agent("Media::Controller", false)
    {
        Message::View<Record>::ownAllNewObjects(true);
    }
    void addRequested(Record* record) override
    {
        if (record->source != &track)
            return;
        Message::View<Record>::addRequested(record);
        const auto frame = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, 64, 48, 1, 1);
        frame->SetTime(0);
        frame->SetLength(2000000);
        auto chain = streamChange(record);
        chain.value->impl = Korrin::Proc::StreamOneFrameVideo::Create(frame);
        chain.value->isAvailable = true;
    }
    Media::Video track;
};

// 1,000 ranges of 2 s, each overlapping the next by 500 ms; one moves, and the rebuild that follows is timed: the
// controller's pass and the provider's rebuild of the engine, both on the GUI thread. Target: under 100 ms.
void BM_RebuildAfterOneOfAThousandRangesMoved(benchmark::State& state)
{
    application();
    FLAGS_minloglevel = google::GLOG_FATAL;
    Connection::Synchronizer synchronizer;
    CompositionTest::Builder builder;
    CompositionTest::ClipRelations relations;
    Media::SourceController sources;
    StillOwner owner;
    Composition::Controller controller;
    CompositionTest::VideoConsumer consumer("video");
    std::vector<Composition::Range*> ranges;
    std::deque<Media::Source<Media::Video>> bound;
    for (int n = 0; n < 1000; ++n)
        ranges.push_back(builder.range(n * 1500LL, n * 1500LL + 2000, 1));
    Media::Video* format = builder.video(64, 48);
    builder.composition(1000 * 1500LL + 500, format, nullptr, ranges);
    for (Composition::Range* range : ranges) {
        bound.emplace_back();
        bound.back().source = &owner.track;
        bound.back().to = 2000;
        relations.bind(range, &bound.back());
    }
    const auto* record = consumer.add(format);
    CompositionTest::runUntil([&] { return record->isAvailable; }, 60000);
    if (!record->isAvailable) {
        state.SkipWithError("the composition was not published");
        return;
    }
    long long shift = 100;
    for (auto _ : state) {
        builder.edit(ranges[500], [&](Composition::Range& range) {
            range.from += shift;
            range.to += shift;
        });
        shift = -shift;
        const auto start = Clock::now();
        controller.updateDirtyCompositions();
        controller.video().updateDirty();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!record->isAvailable)
            state.SkipWithError("the rebuild did not publish");
    }
    consumer.remove(record);
}
BENCHMARK(BM_RebuildAfterOneOfAThousandRangesMoved)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
