// Cost of the timeline controller's edits as timelines grow: one move of a video clip, one request adding many
// files, one request splitting many clips, one edit emptying a timeline. Every edit runs the whole road: rules,
// layout, levels, engines, composition update.
#include "../tests/libraries/logic/ControllerWorld.h"

#include "logic/Timeline/EditRules.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace TimelineTest;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "timeline_bench";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = nullptr; // lives to the end of the process
    if (!application) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QGuiApplication(argc, argv);
    }
}

struct World : ControllerWorld
{
    // Groups of four clips: a video clip, its own audio, a linked audio clip and a title.
    std::vector<const Clip*> fill(std::int64_t clips)
    {
        std::vector<const Clip*> videos;
        editor.edit(timeline, [&](Object& e) {
            for (std::int64_t i = 0; i < clips / 4; ++i) {
                const long long start = i * 3000;
                Clip* video = clipIn(e, { VideoTrack, start, 3000 });
                e.addLink(video, clipIn(e, { VideoAudioTrack, start, 3000 }), 0);
                e.addLink(video, clipIn(e, { LinkedAudioTrack, start + 500, 1000 }), 500);
                e.addLink(video, clipIn(e, { TitleTrack, start + 1000, 1500 }), 1000);
                videos.push_back(video);
            }
        });
        settle();
        return videos;
    }
};

// A drag of one clip past its neighbour: two clips change place.
void moveOneClip(benchmark::State& state)
{
    ensureApplication();
    World world;
    const auto videos = world.fill(state.range(0));
    const Clip* moved = videos[videos.size() / 2];
    for (auto _ : state) {
        world.editor.edit(world.timeline, [&](Object& e) {
            const long long start = e.clips.at(moved).timestamp;
            e.clips.at(moved).timestamp = start - 3000; // before the previous clip, then back after it
            if (start - 3000 < world.timeline->clips.at(videos[videos.size() / 2 - 1]).timestamp)
                e.clips.at(moved).timestamp = start + 3001 - 6000;
        });
        world.editor.edit(
            world.timeline, [&](Object& e) { e.clips.at(moved).timestamp = e.clips.at(moved).timestamp + 3001; });
    }
    state.SetComplexityN(state.range(0));
    state.counters["clips"] = static_cast<double>(world.timeline->clips.size());
    state.counters["edits"] = benchmark::Counter(2.0 * state.iterations());
}
BENCHMARK(moveOneClip)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The worst move: from the middle to the front, so half of the clips change place.
void moveToFront(benchmark::State& state)
{
    ensureApplication();
    World world;
    const auto videos = world.fill(state.range(0));
    const Clip* moved = videos[videos.size() / 2];
    bool front = true;
    for (auto _ : state) {
        world.editor.edit(world.timeline, [&](Object& e) { e.clips.at(moved).timestamp = front ? 0 : 1LL << 40; });
        front = !front;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(moveToFront)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void addFilesInOneRequest(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        World world;
        std::vector<const Media::File*> files;
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            const Types::String path(QString("/media/file%1.mp4").arg(i));
            world.editor.send(FileAddRequest(world.timeline, &path, -1));
        }
        files = world.media.files();
        for (std::size_t i = 0; i + 1 < files.size(); ++i)
            world.media.open(files[i], 3000, 3000);
        World::settle();
        QElapsedTimer clock;
        clock.start();
        world.media.open(files.back(), 3000, 3000); // the last file opening starts the pass
        World::settle();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (world.timeline->clips.size() != 2 * files.size())
            state.SkipWithError("not every file became clips");
    }
}
BENCHMARK(addFilesInOneRequest)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void splitManyClips(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        World world;
        const auto videos = world.fill(4 * state.range(0));
        std::map<const Clip*, long long> cuts;
        for (const Clip* video : videos)
            cuts[video] = 1700;
        QElapsedTimer clock;
        clock.start();
        world.editor.splitClips(world.timeline, cuts);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(splitManyClips)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// A trim of the first clip's right edge on a packed track of one-second clips, each with its own audio, as the
// timeline scene sends it (every later clip written half a second earlier), then its undo (every clip written back):
// one pass over the clips is the least either can cost. Through the controller, or the edit rules alone.
struct Packed
{
    std::vector<const Clip*> videos;
    std::vector<const Clip*> audios;
};

Packed fillPacked(Object& e, const std::function<Clip*(Object&, const Placement&)>& clipIn, std::int64_t clips)
{
    Packed packed;
    for (std::int64_t i = 0; i < clips / 2; ++i) {
        Clip* video = clipIn(e, { VideoTrack, i * 1000, 1000 });
        Clip* audio = clipIn(e, { VideoAudioTrack, i * 1000, 1000 });
        e.addLink(video, audio, 0);
        packed.videos.push_back(video);
        packed.audios.push_back(audio);
    }
    return packed;
}

void trim(Object& e, const Packed& packed, long long by)
{
    for (std::size_t i = 0; i < packed.videos.size(); ++i) {
        for (const Clip* clip : { packed.videos[i], packed.audios[i] }) {
            ClipTiming& timing = e.clips.at(clip);
            if (i == 0)
                timing.duration -= by;
            else
                timing.timestamp -= by;
        }
    }
}

void trimNearStart(benchmark::State& state)
{
    ensureApplication();
    World world;
    Packed packed;
    world.editor.edit(world.timeline, [&](Object& e) {
        packed = fillPacked(
            e, [&world](Object& o, const Placement& p) { return world.clipIn(o, p); }, state.range(0));
    });
    World::settle();
    for (auto _ : state) {
        world.editor.edit(world.timeline, [&](Object& e) { trim(e, packed, 500); });
        world.editor.edit(world.timeline, [&](Object& e) { trim(e, packed, -500); });
    }
    if (world.timeline->clips.at(packed.videos.back()).timestamp != (state.range(0) / 2 - 1) * 1000)
        state.SkipWithError("the track did not settle where it began");
    state.counters["edits"] = benchmark::Counter(2.0 * state.iterations());
}
BENCHMARK(trimNearStart)->Arg(1536)->Arg(10000)->Unit(benchmark::kMillisecond);

void trimNearStartRulesAlone(benchmark::State& state)
{
    std::vector<std::unique_ptr<Clip>> store;
    Object owned;
    const Packed packed = fillPacked(
        owned,
        [&store, &owned](Object& o, const Placement& p) {
            store.push_back(std::unique_ptr<Clip>(newClipIn(o, &owned, p)));
            return store.back().get();
        },
        state.range(0));
    for (auto _ : state) {
        for (const long long by : { 500LL, -500LL }) {
            state.PauseTiming();
            Object value = owned;
            trim(value, packed, by);
            state.ResumeTiming();
            EditRules::processClipsChanges(&owned, &value);
            state.PauseTiming();
            owned = std::move(value);
            state.ResumeTiming();
        }
    }
    state.counters["edits"] = benchmark::Counter(2.0 * state.iterations());
}
BENCHMARK(trimNearStartRulesAlone)->Arg(1536)->Arg(10000)->Unit(benchmark::kMillisecond);

// A new project: one edit empties a full timeline, and every clip engine goes with its range and relations.
void emptyTimeline(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        World world;
        world.fill(state.range(0));
        QElapsedTimer clock;
        clock.start();
        world.editor.edit(world.timeline, [](Object& e) {
            e.clips.clear();
            e.links.clear();
        });
        World::settle();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(emptyTimeline)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
