// Timing our pipelines against the ffmpeg command doing the same work in the same run: wall-clock and processor
// seconds of both sides, and their ratios.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace AgainstFFmpeg {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall-clock and processor seconds (every thread's) of a run.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// The processor seconds this process has used so far, all threads (the ffmpeg children are not counted).
inline double ProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A child process run to its end: wall time, processor time of all its threads and its peak resident memory, from the
// kernel's accounting.
struct ChildRun
{
    double seconds = 0;
    double processorSeconds = 0;
    double peakMegabytes = 0;
};

inline ChildRun RunChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("can not start " + arguments[0]);
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
    const auto seconds = [](const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; };
    return ChildRun { Seconds(Clock::now() - start), seconds(usage.ru_utime) + seconds(usage.ru_stime),
        usage.ru_maxrss / 1024.0 };
}

// Both sides' median wall time, processor time and peak memory, and their ratios (targets: wall at most 1.1, memory
// at most 1). The machine may be shared: the processor-time ratio is the steadier one under load.
inline void ReportChildren(
    benchmark::State& state, const std::vector<ChildRun>& ours, const std::vector<ChildRun>& theirs)
{
    const auto median = [](const std::vector<ChildRun>& runs, double ChildRun::*field) {
        std::vector<double> values;
        for (const ChildRun& run : runs)
            values.push_back(run.*field);
        return Median(values);
    };
    state.counters["ours_s"] = median(ours, &ChildRun::seconds);
    state.counters["ffmpeg_s"] = median(theirs, &ChildRun::seconds);
    state.counters["ratio"] = median(ours, &ChildRun::seconds) / median(theirs, &ChildRun::seconds);
    state.counters["ours_cpu_s"] = median(ours, &ChildRun::processorSeconds);
    state.counters["ffmpeg_cpu_s"] = median(theirs, &ChildRun::processorSeconds);
    state.counters["cpu_ratio"]
        = median(ours, &ChildRun::processorSeconds) / median(theirs, &ChildRun::processorSeconds);
    state.counters["ours_peak_MB"] = median(ours, &ChildRun::peakMegabytes);
    state.counters["ffmpeg_peak_MB"] = median(theirs, &ChildRun::peakMegabytes);
    state.counters["memory_ratio"] = median(ours, &ChildRun::peakMegabytes) / median(theirs, &ChildRun::peakMegabytes);
}

// A figure "name=1.234s" of the command's -benchmark line, or -1.
inline double BenchmarkFigure(const QString& output, const QString& name)
{
    const int at = output.lastIndexOf(name + "=");
    if (at < 0)
        return -1;
    bool ok = false;
    const double value = output.mid(at + name.size() + 1).section('s', 0, 0).toDouble(&ok);
    return ok ? value : -1;
}

// The command's own measure of its processing loop (-benchmark's rtime, utime and stime), which leaves out its
// start-up.
inline Timing FFmpegTiming(const QStringList& arguments)
{
    QProcess ffmpeg;
    const auto start = Clock::now();
    ffmpeg.start("ffmpeg", QStringList { "-nostdin", "-hide_banner", "-benchmark" } << arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + QString::fromUtf8(ffmpeg.readAllStandardError()).toStdString());
    Timing timing { Seconds(Clock::now() - start), 0 };
    const QString output = QString::fromUtf8(ffmpeg.readAllStandardError());
    if (BenchmarkFigure(output, "rtime") > 0)
        timing.wall = BenchmarkFigure(output, "rtime");
    timing.cpu = std::max(0.0, BenchmarkFigure(output, "utime")) + std::max(0.0, BenchmarkFigure(output, "stime"));
    return timing;
}

// The median figures of both sides and their ratios. The machine may be shared: the processor-time ratio is the
// steadier one under load.
inline void Report(benchmark::State& state, const std::vector<Timing>& ours, const std::vector<Timing>& theirs)
{
    std::vector<double> ourWall, ourCpu, theirWall, theirCpu;
    for (const Timing& timing : ours) {
        ourWall.push_back(timing.wall);
        ourCpu.push_back(timing.cpu);
    }
    for (const Timing& timing : theirs) {
        theirWall.push_back(timing.wall);
        theirCpu.push_back(timing.cpu);
    }
    state.counters["ours_s"] = Median(ourWall);
    state.counters["ffmpeg_s"] = Median(theirWall);
    state.counters["ratio"] = Median(ourWall) / Median(theirWall);
    state.counters["ours_cpu_s"] = Median(ourCpu);
    state.counters["ffmpeg_cpu_s"] = Median(theirCpu);
    state.counters["cpu_ratio"] = Median(theirCpu) > 0 ? Median(ourCpu) / Median(theirCpu) : 0;
}

} // namespace AgainstFFmpeg
