// The recursive media scan of a folder against `find` with the same patterns, in the same run.
#include "Filesystem.h"
#include "MediaFilters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 200 folders, ten of them at the top and nineteen below each, with 25 files each: 5,000 files, four in five of
// them media files in mixed case.
const QTemporaryDir& tree()
{
    static QTemporaryDir root;
    static bool made = false;
    if (made)
        return root;
    const char* const names[] = { "clip%1.mp4", "PHOTO%1.JPG", "song%1.mp3", "notes%1.txt", "Movie%1.Mov" };
    int folder = 0;
    for (int top = 0; top < 10; ++top) {
        for (int sub = 0; sub < 20; ++sub, ++folder) {
            const QString path = sub == 0 ? QStringLiteral("%1/top%2").arg(root.path()).arg(top)
                                          : QStringLiteral("%1/top%2/sub%3").arg(root.path()).arg(top).arg(sub);
            QDir().mkpath(path);
            for (int i = 0; i < 25; ++i) {
                QFile file(path + '/' + QString(names[i % 5]).arg(folder * 25 + i));
                if (!file.open(QIODevice::WriteOnly))
                    throw std::runtime_error("cannot write the benchmark tree");
            }
        }
    }
    made = true;
    return root;
}

// `find` over the same tree: files only, hidden entries pruned, links not followed, the same patterns in any case.
double FindSeconds(const QString& root, int& count)
{
    QStringList arguments { root, "-mindepth", "1", "-name", ".*", "-prune", "-o", "-type", "f", "(" };
    const QStringList patterns = Filesystem::supportedClipFileExtensions();
    for (int i = 0; i < patterns.size(); ++i) {
        if (i > 0)
            arguments << "-o";
        arguments << "-iname" << patterns[i];
    }
    arguments << ")"
              << "-print";
    QProcess find;
    const auto start = Clock::now();
    find.start("find", arguments);
    if (!find.waitForFinished(600000) || find.exitCode() != 0)
        throw std::runtime_error("find failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    count = QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
    return seconds;
}

void BM_ParseDirectoryAgainstFind(benchmark::State& state)
{
    application();
    const QString root = tree().path();
    parseDirectory(root); // builds the pattern cache
    std::vector<double> ours, theirs;
    int found = 0;
    int foundByFind = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        found = parseDirectory(root).size();
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        theirs.push_back(FindSeconds(root, foundByFind));
        state.ResumeTiming();
    }
    if (found != foundByFind)
        state.SkipWithError("the scan and find disagree on the files");
    state.counters["files"] = found;
    state.counters["ours_ms"] = Median(ours) * 1000; // budget: 100 ms
    state.counters["find_ms"] = Median(theirs) * 1000;
    state.counters["ratio"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_ParseDirectoryAgainstFind)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
