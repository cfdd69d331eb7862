// Cost of changing one connection of a relation whose other sources are untouched: each source has its own view,
// as the composition ranges' engines do, and the changed source is listed by two views. Then the cost of a click that
// selects one clip in place of another, where several views list every clip as the program's views of a timeline do,
// of selecting them all, of withdrawing them all and listing them again, and of a view per source made and dropped.
#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Selection/View.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

struct Source
{
};
struct Target
{
};

class Link : public Connection::View<Source, Target>
{
public:
    Link()
        : Message::Details::Agent("link", false)
    { }
};

void changeOneConnection(benchmark::State& state)
{
    const auto sources = static_cast<std::size_t>(state.range(0));
    Connection::Synchronizer synchronizer;
    std::vector<Source> objects(sources);
    Target targets[2];
    std::vector<std::unique_ptr<Link>> links;
    for (const Source& source : objects) {
        links.push_back(std::make_unique<Link>());
        links.back()->addConnection(&source, &targets[0]);
    }
    Link watcher; // a second view of the changed source, which every change reaches
    watcher.change().value->src2tgt[&objects.front()];

    Link& writer = *links.front();
    bool flip = false;
    for (auto _ : state) {
        const Target* from = &targets[flip ? 1 : 0];
        const Target* to = &targets[flip ? 0 : 1];
        auto chain = writer.removeConnection(&objects.front(), from);
        chain.value->src2tgt[&objects.front()].insert(to);
        flip = !flip;
    }
    state.SetLabel(std::to_string(sources) + " sources");
}

BENCHMARK(changeOneConnection)->Arg(100)->Arg(10000);

class Picker : public Selection::View<Source>
{
public:
    Picker()
        : Message::Details::Agent("picker", false)
    { }
    using Selection::View<Source>::updateSelectables;
};

// range(0) clips listed by range(1) selection views; each step selects the next clip in place of the one selected.
void SelectOneClipOfMany(benchmark::State& state)
{
    const auto clips = static_cast<std::size_t>(state.range(0));
    Connection::Synchronizer synchronizer;
    std::vector<Source> objects(clips);
    std::vector<const Source*> listed;
    for (const Source& clip : objects)
        listed.push_back(&clip);
    std::vector<std::unique_ptr<Picker>> views;
    for (int i = 0; i < state.range(1); ++i) {
        views.push_back(std::make_unique<Picker>());
        views.back()->updateSelectables(listed, {});
    }
    Picker& clicked = *views.front();
    clicked.change().select(listed.front());
    std::size_t next = 1;
    for (auto _ : state) {
        auto chain = clicked.change();
        for (const Source* selected : clicked.selection().selected)
            chain.unselect(selected);
        chain.select(listed[next]);
        next = (next + 1) % clips;
    }
    state.SetLabel(std::to_string(clips) + " clips, " + std::to_string(views.size()) + " views");
}

BENCHMARK(SelectOneClipOfMany)->Args({ 1536, 10 })->Args({ 20000, 10 })->Unit(benchmark::kMillisecond);

// range(0) clips listed by range(1) selection views, as in SelectOneClipOfMany.
struct ManyViews
{
    explicit ManyViews(const benchmark::State& state)
        : objects(static_cast<std::size_t>(state.range(0)))
    {
        for (const Source& clip : objects)
            listed.push_back(&clip);
        for (int i = 0; i < state.range(1); ++i) {
            views.push_back(std::make_unique<Picker>());
            views.back()->updateSelectables(listed, {});
        }
    }

    std::string label() const
    {
        return std::to_string(objects.size()) + " clips, " + std::to_string(views.size()) + " views";
    }

    Connection::Synchronizer synchronizer;
    std::vector<Source> objects;
    std::vector<const Source*> listed;
    std::vector<std::unique_ptr<Picker>> views;
};

// Each step runs two halves, each timed into a counter of its own (the mean per step, in milliseconds).
template <class First, class Second>
void runHalves(benchmark::State& state, const char* firstName, First first, const char* secondName, Second second)
{
    double spent[2] = {};
    const auto timed = [](double& total, const auto& half) {
        const auto start = std::chrono::steady_clock::now();
        half();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        timed(spent[0], first);
        timed(spent[1], second);
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters[firstName] = spent[0] / steps;
    state.counters[secondName] = spent[1] / steps;
}

// Each step selects every clip in one view, which the other views follow, then clears the selection again.
void SelectAllOfMany(benchmark::State& state)
{
    ManyViews world(state);
    Picker& clicked = *world.views.front();
    const auto selectAll = [&](bool select) {
        auto chain = clicked.change();
        for (const Source* clip : world.listed)
            select ? chain.select(clip) : chain.unselect(clip);
    };
    runHalves(
        state, "select_all_ms", [&] { selectAll(true); }, "clear_ms", [&] { selectAll(false); });
    state.SetLabel(world.label());
}

BENCHMARK(SelectAllOfMany)->Args({ 1536, 10 })->Args({ 20000, 10 })->Unit(benchmark::kMillisecond);

// Every clip selected; each step withdraws all clips from every view, as a delete of them all does, then lists them
// again, as its undo does, where the synchronizer brings their selection back.
void WithdrawAndRelistAll(benchmark::State& state)
{
    ManyViews world(state);
    {
        auto chain = world.views.front()->change();
        for (const Source* clip : world.listed)
            chain.select(clip);
    }
    runHalves(
        state, "withdraw_ms",
        [&] {
            for (const auto& view : world.views)
                view->updateSelectables({}, world.listed);
        },
        "relist_ms",
        [&] {
            for (const auto& view : world.views)
                view->updateSelectables(world.listed, {});
        });
    state.SetLabel(world.label());
}

BENCHMARK(WithdrawAndRelistAll)->Args({ 1536, 10 })->Args({ 20000, 10 })->Unit(benchmark::kMillisecond);

// range(0) sources, each with its own relation view, as every clip's engine keeps one: each step adds them all, as an
// undo of a delete of every clip does, then ends every connection and drops the views again.
void ViewPerSource(benchmark::State& state)
{
    const auto sources = static_cast<std::size_t>(state.range(0));
    Connection::Synchronizer synchronizer;
    std::vector<Source> objects(sources);
    Target target;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Link>> links;
        links.reserve(sources);
        for (const Source& source : objects) {
            links.push_back(std::make_unique<Link>());
            links.back()->addConnection(&source, &target);
        }
        for (std::size_t i = 0; i < sources; ++i) {
            links[i]->removeConnection(&objects[i], &target);
            links[i]->removeSource(&objects[i]);
        }
    }
    state.SetLabel(std::to_string(sources) + " sources");
}

BENCHMARK(ViewPerSource)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
