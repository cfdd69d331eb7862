// Writing then reading clip graphs: through the engine alone (a compact in-memory token tape), as an XML archive in
// memory, and as a project bundle on disk with 50 pictures. The 10,000-clip case should cost at most 12 times the
// 1,000-clip case; the closing lines print that ratio for each.

#include "ClipGraph.h"
#include "TokenTape.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

// The archive walks of the graph's records, which their header only declares.
SERIALIZE_DEFINE(Bench::File)
SERIALIZE_DEFINE(Bench::Timing)
SERIALIZE_DEFINE(Bench::Clip)
SERIALIZE_DEFINE(Bench::Timeline)

namespace {

void engineRoundTrip(benchmark::State& state)
{
    Bench::Graph const graph(static_cast<int>(state.range(0)), 0);
    Bench::TokenTape tape;
    auto write = [&]() {
        tape.clear();
        std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(tape));
        (*writer) & static_cast<Serialize::ISerializable const*>(&graph.timeline);
    };
    write(); // sizes the tape's memory before timing: the loop reuses it, so only the engine's own work is timed
    for (auto _ : state) {
        write();
        Serialize::ObjectStorage storage;
        Bench::TapePlayer player(tape, storage);
        std::unique_ptr<Serialize::IDeserializer> reader(Serialize::IDeserializer::MakeDeserializer(player));
        Serialize::ISerializable* root = nullptr;
        (*reader) & root;
        auto const* timeline = dynamic_cast<Bench::Timeline const*>(root);
        if (!timeline || timeline->clips.size() != graph.timeline.clips.size())
            state.SkipWithError("the graph was not read back whole");
        Bench::deleteRead(root);
    }
}

void xmlRoundTrip(benchmark::State& state)
{
    Bench::Graph const graph(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        QByteArray xml;
        QMap<QString, QByteArray> images;
        State::WriteBundle(xml, images, &graph.timeline);
        Serialize::ObjectStorage storage;
        Bench::deleteRead(State::ReadBundleAs<Bench::Timeline>(xml, images, storage));
    }
}

void bundleRoundTrip(benchmark::State& state)
{
    Bench::Graph const graph(static_cast<int>(state.range(0)), 50);
    QTemporaryDir folder;
    QString const path = folder.filePath("project.zvrj");
    for (auto _ : state) {
        if (!State::WriteBundle(path, &graph.timeline))
            state.SkipWithError("the bundle was not written");
        Serialize::ObjectStorage storage;
        Bench::deleteRead(State::ReadBundleAs<Bench::Timeline>(path, storage));
    }
}

BENCHMARK(engineRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(xmlRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(bundleRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and keeps their times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv); // pictures need a GUI application
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (char const* family : { "engineRoundTrip", "xmlRoundTrip", "bundleRoundTrip" }) {
        auto const small = reporter.times.find(std::string(family) + "/1000");
        auto const large = reporter.times.find(std::string(family) + "/10000");
        if (small != reporter.times.end() && large != reporter.times.end())
            std::printf("%s: 10000 clips cost %.1f times 1000 clips (target at most 12)\n", family,
                large->second / small->second);
    }
    benchmark::Shutdown();
    return 0;
}
