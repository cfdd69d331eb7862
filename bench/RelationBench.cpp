// Cost of changing one connection of a relation whose other sources are untouched: each source has its own view,
// as the composition ranges' engines do, and the changed source is listed by two views.
#include "Connection/Synchronizer.h"
#include "Connection/View.h"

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

} // namespace
