// Preview playback through the whole chain, as the program wires it: two 20 s H.264/AAC clips with a 2 s crossfade,
// put on a timeline, composed, and played by the playback controller through the device controller's window and
// audio output (the null device, which keeps real time). At 720p25 and at 1080p25, each in a project of that format,
// on the machine as it is ("quiet") and once more with the machine loaded by busy threads of the benchmark's own, as
// many as it has processors, for the whole play ("loaded"). Counters:
//  - dropped_frames: pictures the player skipped while playing (0 when quiet; any number when loaded);
//  - max_abs_drift_ms, mean_drift_ms: each shown picture's time minus the sound clock at that moment (|drift| should
//    stay under 40 ms quiet, under 100 ms loaded: the picture follows the clock whatever it costs);
//  - busy_threads: the threads that loaded the machine (0 when quiet);
//  - first_frame_ms: from the play request to the first new picture the running player shows (should be under
//    100 ms, of which 40 ms is the picture's own time);
//  - seek_picture_ms: from a seek while stopped to the picture at the new position (should be under 100 ms);
//  - max_gui_stall_ms: the longest the GUI thread did not turn while playing (should stay under 16 ms), and
//    gui_stalls_over_16ms how many of its pauses were longer than that;
//  - max_gui_busy_ms: the most processor time the GUI thread spent within one such pause, the program's own share of
//    it; the rest is the thread waiting for a processor, which a loaded machine makes long;
//  - max_idle_thread_stall_ms, idle_thread_stalls_over_16ms: the same watch, in the same run, on a thread that does
//    nothing else: how long and how often the machine itself keeps a waiting thread from its processor, the floor
//    under the GUI thread's figures;
//  - load1: the machine's one-minute load when the run ended, since a loaded machine stretches all of these.
#include "BusyThreads.h"
#include "Playback/PreviewRig.h"
#include "PlaybackMeter.h"
#include "logic/Core/PlaybackExecutors.h"
#include "logic/Transition/Kinds.h"
#include "media/GeneratedMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using PreviewRig::Player;
using PreviewRig::Program;
using PreviewRig::runUntil;
using PreviewRig::State;
using Clock = PlaybackMeter::Clock;
using PlaybackMeter::Meter;
using PlaybackMeter::MeteredCreators;

QApplication& application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SPLICERLY_AUDIO_OUTPUT", "null");
    static int argc = 1;
    static char name[] = "playback_bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    return app;
}

// 20 s of a moving test picture with a tone, H.264 and AAC.
QString clip(int width, int height, int frequency)
{
    return GeneratedMedia::Generate(QString("playback-%1x%2-%3.mp4").arg(width).arg(height).arg(frequency),
        { "-f", "lavfi", "-i", QString("testsrc2=s=%1x%2:r=25:d=20").arg(width).arg(height), "-f", "lavfi", "-i",
            QString("sine=frequency=%1:sample_rate=48000:duration=20").arg(frequency), "-c:v", "libx264", "-preset",
            "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The processor time the calling thread has used, in ms.
double threadProcessorMs()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return used.tv_sec * 1000.0 + used.tv_nsec / 1e6;
}

// What a watch saw of a thread's turns. Written by the watched thread, read once the watching has stopped.
struct Turns
{
    std::atomic<bool> watching { false };
    std::atomic<double> longestPause { 0 }; // ms beyond the tick's interval
    std::atomic<double> busiestPause { 0 }; // processor ms the thread used within one pause
    std::atomic<int> pausesOver16ms { 0 };
};

// A 2 ms precise timer on the thread it is made on: each tick notes in turns how late it came while watching.
class TurnWatch
{
public:
    explicit TurnWatch(Turns& turns)
        : m_turns(turns)
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(kIntervalMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_ticker.start();
    }

private:
    static constexpr int kIntervalMs = 2;

    void tick()
    {
        const Clock::time_point now = Clock::now();
        const double used = threadProcessorMs();
        if (m_turns.watching) {
            const double pause = msBetween(m_last, now) - kIntervalMs;
            m_turns.longestPause = std::max(m_turns.longestPause.load(), pause);
            m_turns.busiestPause = std::max(m_turns.busiestPause.load(), used - m_lastUsed);
            if (pause > 16)
                ++m_turns.pausesOver16ms;
        }
        m_last = now;
        m_lastUsed = used;
    }

    Turns& m_turns;
    QTimer m_ticker;
    Clock::time_point m_last = Clock::now();
    double m_lastUsed = threadProcessorMs();
};

// A thread with nothing to do but the watch: what the machine alone costs a thread that waits in an event loop.
class IdleWatch : public QThread
{
public:
    ~IdleWatch() override
    {
        quit();
        wait();
    }

    Turns turns;

protected:
    void run() override
    {
        TurnWatch watch(turns);
        exec();
    }
};

void PlayTwoClipsWithACrossfade(benchmark::State& state, int width, int height, bool loaded)
{
    application();
    const QString first = clip(width, height, 440);
    const QString second = clip(width, height, 880);
    for (auto _ : state) {
        MeteredCreators creators;
        Program program(&creators);
        // The project has the clips' format, so that the whole chain composes and shows pictures of that size.
        program.editor.edit(program.timeline, [&](Timeline::Object& timeline) {
            timeline.width = width;
            timeline.height = height;
        });
        const Types::String firstPath(first);
        program.editor.send(Timeline::FileAddRequest(program.timeline, &firstPath, 0));
        runUntil([&] { return program.timeline->clips.size() == 2; }, 60000);
        const Types::String secondPath(second);
        program.editor.send(Timeline::FileAddRequest(program.timeline, &secondPath, -1));
        runUntil([&] { return program.timeline->clips.size() == 4; }, 60000);
        const Timeline::Clip* opening = nullptr;
        for (const auto& [clip, timing] : program.timeline->clips) {
            if (timing.track == Timeline::VideoTrack && timing.timestamp == 0)
                opening = clip;
        }
        if (!opening) {
            state.SkipWithError("the clips did not reach the timeline");
            return;
        }
        program.editor.send(Timeline::TransitionAddRequest(program.timeline, opening, new Transition::Crossfade, 2000));
        runUntil([] { return false; }, 500);
        const Composition::Object* composition = program.timeline->composition;
        if (!composition || !composition->video || composition->video->width != width
            || composition->video->height != height) {
            state.SkipWithError("the project does not compose at the clips' size");
            return;
        }

        Player player(QSize(960, 540));
        player.open(composition);
        if (!runUntil(
                [&] { return !creators.meter.since(Clock::time_point()).empty() && !player.playback.isBusy; }, 60000)) {
            state.SkipWithError("no picture before playing");
            return;
        }
        runUntil([] { return false; }, 300);

        // A seek while stopped: the picture at the new position.
        const Clock::time_point seekAt = Clock::now();
        player.seek(10000);
        runUntil(
            [&] {
                for (const Meter::Shown& s : creators.meter.since(seekAt)) {
                    if (s.position >= 10000000)
                        return true;
                }
                return false;
            },
            10000);
        double seekPicture = -1;
        for (const Meter::Shown& s : creators.meter.since(seekAt)) {
            if (s.position >= 10000000) {
                seekPicture = msBetween(seekAt, s.at);
                break;
            }
        }
        runUntil([&] { return !player.playback.isBusy; }, 10000);
        player.seek(0);
        runUntil([] { return false; }, 300);
        runUntil([&] { return !player.playback.isBusy; }, 10000);

        // Play to the end, with a timer watching the GUI thread turn.
        std::unique_ptr<BusyThreads> busy = loaded ? std::make_unique<BusyThreads>() : nullptr;
        Turns gui;
        TurnWatch guiWatch(gui);
        IdleWatch idle;
        idle.start();
        runUntil([] { return false; }, 50);
        creators.meter.ended = false;
        const Clock::time_point playAt = Clock::now();
        gui.watching = true;
        idle.turns.watching = true;
        player.setState(State::Playing);
        QElapsedTimer timer;
        timer.start();
        runUntil([&] { return creators.meter.ended.load(); }, 120000);
        gui.watching = false;
        idle.turns.watching = false;
        state.SetIterationTime(timer.elapsed() / 1000.0);

        const std::vector<Meter::Shown> shown = creators.meter.since(playAt);
        const long long dropped = PlaybackMeter::droppedFrames(shown, 40000);
        long long last = -1;
        long long worst = 0;
        double sum = 0;
        int frames = 0;
        double firstFrame = -1;
        for (const Meter::Shown& s : shown) {
            const long long index = (s.position + 20000) / 40000;
            if (last >= 0 && index <= last)
                continue; // the picture at the start, shown again by the update
            if (last >= 0 && firstFrame < 0)
                firstFrame = msBetween(playAt, s.at);
            last = index;
            const long long drift = s.position - s.soundClock;
            worst = std::max(worst, std::llabs(drift));
            sum += double(drift);
            ++frames;
        }
        double load[1] = { 0 };
        getloadavg(load, 1);
        state.counters["frames_shown"] = frames;
        state.counters["dropped_frames"] = double(dropped);
        state.counters["max_abs_drift_ms"] = worst / 1000.0;
        state.counters["mean_drift_ms"] = frames ? sum / frames / 1000.0 : 0;
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["seek_picture_ms"] = seekPicture;
        state.counters["max_gui_stall_ms"] = gui.longestPause.load();
        state.counters["gui_stalls_over_16ms"] = gui.pausesOver16ms.load();
        state.counters["max_gui_busy_ms"] = gui.busiestPause.load();
        state.counters["max_idle_thread_stall_ms"] = idle.turns.longestPause.load();
        state.counters["idle_thread_stalls_over_16ms"] = idle.turns.pausesOver16ms.load();
        state.counters["ended"] = creators.meter.ended ? 1 : 0;
        state.counters["load1"] = load[0];
        state.counters["busy_threads"] = busy ? double(busy->count()) : 0.0;

        player.close();
        runUntil([&] { return program.playback.liveEngineCount() == 0; }, 20000);
    }
}

BENCHMARK_CAPTURE(PlayTwoClipsWithACrossfade, 720p25, 1280, 720, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayTwoClipsWithACrossfade, 1080p25, 1920, 1080, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayTwoClipsWithACrossfade, 720p25_loaded, 1280, 720, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayTwoClipsWithACrossfade, 1080p25_loaded, 1920, 1080, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
