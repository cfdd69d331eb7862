// Cost of changing one connection of a relation whose other sources are untouched: each source has its own view,
// as the composition ranges' engines do, and the changed source is listed by two views. Then the cost of a click that
// selects one clip in place of another, where several views list every clip as the program's views of a timeline do.
#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Selection/View.h"

#include <benchmark/benchmark.h>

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

} // namespace
