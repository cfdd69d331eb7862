// The GUI-thread cost of a composed video rebuild's hole and transition filling: an engine with 1,000 ranges, every
// second one overlapping the one before and covered by a crossfade, in a tiny and in a 1080p format (every hole gets
// a black picture of the format's size). Budget: one frame at 60 fps (16 ms).
#include "CompositionWorld.h"

#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QCoreApplication>

#include <chrono>
#include <deque>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "composition_engine_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

struct Named : Message::Details::Agent
{
    Named()
        : Agent("Composition::Controller", false)
    { }
};

void BM_FillHolesAndTransitions(benchmark::State& state)
{
    application();
    FLAGS_minloglevel = google::GLOG_ERROR;
    const int count = static_cast<int>(state.range(0));
    Connection::Synchronizer synchronizer;
    Transition::SettingsFactory factory;
    CompositionTest::Builder builder;
    CompositionTest::ClipRelations relations;
    Named named;
    Composition::Controller::VideoStreamProvider provider(named);

    // Clips of 2 s: an even clip leaves a 500 ms gap before the next, an odd one overlaps the next by 500 ms.
    std::vector<Composition::Range*> ranges;
    std::deque<Transition::Crossfade> transitions;
    long long start = 0;
    for (int n = 0; n < count; ++n) {
        ranges.push_back(builder.range(start, start + 2000, 1));
        start += n % 2 == 0 ? 2500 : 1500;
    }
    Media::Video* format = builder.video(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    Composition::Object* composition = builder.composition(start + 2000, nullptr, nullptr, ranges);
    composition->videos.insert(format);
    for (Composition::Range* range : ranges) {
        transitions.emplace_back();
        relations.attach(range, &transitions.back());
    }
    provider.providedMedia[format] = composition;
    provider.syncProvidedStreams(composition);

    Stream::Object<Media::Video, Korrin::Proc::IStreamVideo> record;
    record.source = format;
    Composition::EngineVideo engine(&record);
    engine.composition = composition;
    std::deque<Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>> sources;
    engine.lock();
    for (Composition::Range* range : ranges) {
        sources.emplace_back();
        engine.slaves.insert(range->from, { &sources.back(), range });
        const auto handle = engine.map->AddStream(engine.createEmptyStream((range->to - range->from) * 1000));
        handle->SetPosition(range->from * 1000);
        engine.mapped.insert(&sources.back(), { handle, nullptr, range->to - range->from, range->level });
    }
    engine.unlock();

    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        engine.lock();
        provider.fillHoles(&engine);
        provider.fillTransitions(&engine);
        engine.unlock();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["effects"] = engine.effects.size();
    state.counters["fillers"] = engine.fillers.size();

    engine.lock();
    engine.mapped.clear();
    engine.fillers.clear();
    engine.effects.clear();
    engine.unlock();
}
BENCHMARK(BM_FillHolesAndTransitions)
    ->Args({ 1000, 64, 48 })
    ->Args({ 1000, 1920, 1080 })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
