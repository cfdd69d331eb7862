// The player's transport bar at work:
//  - PositionChange: what the panel does for each move of the playback marker (the slider, the LED formatting and
//    colour map, the throttle), the marker moved one 25 fps frame at a time as the playing player moves it, and once
//    while stopped, where every move redraws the LED display. Budget: 2 ms a move, an eighth of a 60 fps frame
//    (counter within_budget is 1 when the mean keeps it);
//  - PlayThroughPanel: a generated 20 s 1080p25 project played to its end through the panel (started with its play
//    slot) over the program's controllers into the player view's video window. Counters: frames_shown and
//    dropped_frames as the player core reports its pictures (dropped should be 0), ended, and load1, the machine's
//    one-minute load when the run ended.
#include "../PlaybackMeter.h"
#include "../media/GeneratedMedia.h"
#include "OffscreenApplication.h"
#include "PanelWorld.h"
#include "Playback/PreviewRig.h"
#include "PlayerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using PlayerTest::State;

// The offscreen application object, with the null audio device and the media core ready.
QApplication& application()
{
    qputenv("SPLICERLY_AUDIO_OUTPUT", "null");
    QApplication& app = TestSupport::offscreenApplication();
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    return app;
}

void PositionChange(benchmark::State& state, bool playing)
{
    application();
    PlayerTest::PlaybackOwner playbacks;
    PlayerTest::CompositionOwner project(3600000, 1920, 1080);
    PlayerControlPanel panel;
    panel.setTimerActiveColor(QColor(255, 160, 0));
    panel.setTimerIdleColor(QColor(80, 80, 80));
    panel.resize(428, 61);
    panel.show();
    panel.setComposition(&project.composition);
    if (playing)
        playbacks.setState(panel.playback(), State::Playing);
    PlayerTest::MarkerMover player(panel.marker());
    long long position = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        position = (position + 40) % 3500000;
        player.moveTo(position);
    }
    const double meanMs = double(clock.nsecsElapsed()) / 1e6 / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    state.counters["within_budget"] = meanMs < 2.0 ? 1 : 0;
    double load[1] = { 0 };
    getloadavg(load, 1);
    state.counters["load1"] = load[0];
}

BENCHMARK_CAPTURE(PositionChange, playing, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PositionChange, stopped, false)->Unit(benchmark::kMicrosecond);

void PlayThroughPanel(benchmark::State& state)
{
    application();
    const QString path = GeneratedMedia::Generate("player-panel-1080p25-20s.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=20", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=20", "-c:v", "libx264", "-preset", "veryfast", "-g", "50",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
    for (auto _ : state) {
        PlaybackMeter::MeteredCreators creators;
        PreviewRig::Program program(&creators);
        program.addFile(path.toStdString(), 0);
        const Composition::Object* composition = nullptr;
        if (!PreviewRig::runUntil(
                [&] {
                    composition = program.timeline->composition;
                    return composition && composition->range && composition->range->to > 19000;
                },
                60000)) {
            state.SkipWithError("the project was not composed");
            return;
        }

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PlayerView(&window);
        auto* panel = new PlayerControlPanel(&window);
        layout->addWidget(view, 1);
        layout->addWidget(panel);
        view->setPlayback(panel->playback());
        panel->setVideoDevice(view->videoOutput());
        window.resize(960, 600);
        window.show();
        panel->setComposition(composition);
        const Playback::Object& playback = *panel->playback();
        if (!PreviewRig::runUntil(
                [&] {
                    return !creators.meter.since(PlaybackMeter::Clock::time_point()).empty() && !playback.isBusy
                        && !playback.isWaiting;
                },
                60000)) {
            state.SkipWithError("no picture before playing");
            return;
        }
        PreviewRig::runUntil([] { return false; }, 300);

        creators.meter.ended = false;
        const PlaybackMeter::Clock::time_point playAt = PlaybackMeter::Clock::now();
        QElapsedTimer timer;
        timer.start();
        panel->start();
        PreviewRig::runUntil([&] { return creators.meter.ended.load() && playback.state == State::Stopped; }, 120000);
        state.SetIterationTime(timer.elapsed() / 1000.0);

        const std::vector<PlaybackMeter::Meter::Shown> shown = creators.meter.since(playAt);
        double load[1] = { 0 };
        getloadavg(load, 1);
        state.counters["frames_shown"] = double(shown.size());
        state.counters["dropped_frames"] = double(PlaybackMeter::droppedFrames(shown, 40000));
        state.counters["ended"] = creators.meter.ended ? 1 : 0;
        state.counters["end_position_ms"] = double(panel->currentPosition());
        state.counters["load1"] = load[0];

        panel->setComposition(nullptr);
        PreviewRig::runUntil([&] { return program.playback.liveEngineCount() == 0; }, 20000);
    }
}

BENCHMARK(PlayThroughPanel)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
