// One availability pass with every condition name dirty over a project of 1,000 selected clips, against the budget
// of 2 ms (a small part of one 16 ms frame at 60 Hz).
#include "AvailabilityWorld.h"
#include "OffscreenApplication.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

namespace {

using namespace AvailabilityTest;

constexpr double budgetMs = 2.0;

void application()
{
    TestSupport::offscreenApplication();
    FLAGS_minloglevel = google::WARNING;
}

// Video clips one after another, each with its own sound linked to it, and a title over every tenth; all selected,
// and the marker on a clip boundary, where no selected clip can be split (the split rule's longest walk).
void BM_PassWithEveryNameDirty(benchmark::State& state)
{
    application();
    const int count = int(state.range(0));
    AvailabilityWorld world;
    std::vector<const Clip*> clips;
    world.edit([&](Object& e) {
        for (int i = 0; static_cast<int>(clips.size()) < count; ++i) {
            const Clip* video = world.clipIn(e, { VideoTrack, i * 4000LL, 4000 });
            clips.push_back(video);
            if (static_cast<int>(clips.size()) < count) {
                const Clip* sound = world.clipIn(e, { VideoAudioTrack, i * 4000LL, 4000 });
                e.addLink(video, sound, 0);
                clips.push_back(sound);
            }
            if (i % 10 == 0 && static_cast<int>(clips.size()) < count)
                clips.push_back(world.clipIn(e, { TitleTrack, i * 4000LL, 2000 }));
        }
    });
    world.select(clips);
    world.showProjectComposition(4000);
    world.registerAll();
    if (world.timeline->clips.size() != static_cast<std::size_t>(count))
        state.SkipWithError("the timeline did not take every clip");

    for (auto _ : state)
        world.controller->markAsDirty(allNames(), true);

    state.counters["clips"] = double(world.timeline->clips.size());
    state.counters["budget_ms"] = budgetMs;
}
BENCHMARK(BM_PassWithEveryNameDirty)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
