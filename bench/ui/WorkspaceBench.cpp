// The workspace's response times, with the program's application object over a fixture resources folder. A page
// switch, with every stock transition and title registered and a transition or title previewed over the program's
// preview, media and composition controllers, until the new page is drawn: under 100 ms. And the voice-over panel over
// the capture controller recording the generated input device: from the playback's first position report to the
// capture record in recording, within one 100 ms poll of the capture controller, so the take lines up with the
// picture. The playback side is a stand-in that reports a position when asked.
#include "Application.h"
#include "ShellFixture.h"
#include "VoiceOverWorld.h"

#include "PreviewControllers.h"
#include "PreviewProvider.h"

#include "logic/Capture/Controller.h"
#include "logic/EditorCollection/Controller.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Transition/Registrator.h"
#include "settings/Settings.h"

#include "CollectionView.h"
#include "TitleCollectionWidget.h"
#include "TitleScene.h"
#include "TransitionCollectionWidget.h"
#include "TransitionScene.h"

#include "Korrin/AudIO/AudioDeviceManager.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

Application& application()
{
    static int argc = 1;
    static char name[] = "workspace_bench";
    static char* argv[] = { name, nullptr };
    static bool prepared = (qputenv("QT_QPA_PLATFORM", "offscreen"), ShellFixture::prepare(), true);
    static Application app(argc, argv);
    (void)prepared;
    return app;
}

// A 48 kHz mono 16-bit WAV of a 220 Hz tone, 60 s long, for the generated input device to play.
QString toneFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = 48000u * 60u;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(48000) << quint32(96000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * 220.0 * i / 48000.0));
    return path;
}

// The program's preview and collection controllers, the capture controller on the generated input, and the
// workspace with the theme's look, bound as the main window binds it, with the stock catalogues registered.
struct World : PreviewTest::Controllers
{
    World()
    {
        setenv("SPLICERLY_AUDIO_INPUT", toneFile(recordings).toLocal8Bit().constData(), 1);
        Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
        Settings::setAudioRecordPath(recordings.path());
        capture = std::make_unique<Capture::Controller>();
        transitionPreview
            = std::make_unique<PreviewTest::Provider<Transition::Object>>(std::vector<QString> { red, blue }, 2000);
        titlePreview = std::make_unique<PreviewTest::Provider<Overlay::Preset>>(std::vector<QString> { red }, 10000);
        workspace = std::make_unique<WorkspaceWidget>();
        QFile theme(ShellFixture::resourcesRoot() + "/resources/themes/Default/style.qss");
        if (!theme.open(QIODevice::ReadOnly))
            theme.setFileName(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
        if (theme.isOpen() || theme.open(QIODevice::ReadOnly))
            workspace->setStyleSheet(QString::fromUtf8(theme.readAll()));
        workspace->setPlayback(&transport.playback);
        workspace->setTransitionPreview(&transitionPreview->record);
        workspace->setOverlayPreview(&titlePreview->record);
        workspace->setTimeline(&timeline);
        workspace->resize(900, 500);
        workspace->show();
        (void)QTest::qWaitForWindowExposed(workspace.get());
        workspace->init();
        Transition::Registrator::instance().registerTransitions();
        Overlay::Registrator::instance()->registerPresets();
        QCoreApplication::processEvents();
    }
    ~World()
    {
        workspace.reset();
        titlePreview.reset();
        transitionPreview.reset();
        capture.reset();
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
    }

    QTemporaryDir recordings;
    EditorCollection::Controller<Transition::Object> transitions;
    EditorCollection::Controller<Overlay::Preset> titles;
    std::unique_ptr<Capture::Controller> capture;
    PlayerTest::PlaybackOwner player;
    VoiceOverTest::Transport transport;
    Timeline::Object timeline;
    VoiceOverTest::CaptureLog captures;
    std::unique_ptr<PreviewTest::Provider<Transition::Object>> transitionPreview;
    std::unique_ptr<PreviewTest::Provider<Overlay::Preset>> titlePreview;
    std::unique_ptr<WorkspaceWidget> workspace;
};

World& world()
{
    application();
    static World instance;
    return instance;
}

// One switch to each page in turn, each with the preview of the page left still showing its item; the time until
// the new page is drawn.
void PageSwitch(benchmark::State& state)
{
    World& w = world();
    const Transition::Object* transition
        = w.workspace->findChild<TransitionCollectionWidget*>()->transitionScene->tiles().front()->object();
    const Overlay::Preset* title
        = w.workspace->findChild<TitleCollectionWidget*>()->titleScene->tiles().front()->object();
    void (WorkspaceWidget::*pages[])() = { &WorkspaceWidget::gotoTransitionsPage, &WorkspaceWidget::gotoTitlesPage,
        &WorkspaceWidget::gotoAddMediaPage, &WorkspaceWidget::gotoVoiceOverPage };
    double slowest = 0;
    long switches = 0;
    for (auto _ : state) {
        for (auto page : pages) {
            state.PauseTiming();
            w.transitionPreview->pick(transition);
            w.titlePreview->pick(title);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            QElapsedTimer clock;
            clock.start();
            (w.workspace.get()->*page)();
            w.workspace->repaint();
            QCoreApplication::processEvents();
            slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
            ++switches;
        }
    }
    state.counters["slowest switch ms"] = slowest;
    state.counters["switches"] = double(switches);
    state.counters["transitions"]
        = double(w.workspace->findChild<TransitionCollectionWidget*>()->transitionScene->tiles().size());
    state.counters["titles"] = double(w.workspace->findChild<TitleCollectionWidget*>()->titleScene->tiles().size());
}
BENCHMARK(PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

// A take started from the voice-over page: after the 3 s count-down the panel asks for playback; the time from the
// playback's first position report until the capture record records.
void FirstPositionToRecording(benchmark::State& state)
{
    World& w = world();
    w.workspace->gotoVoiceOverPage();
    QCoreApplication::processEvents();
    auto* start = w.workspace->voiceOverWidget()->findChild<QToolButton*>("startButton");
    auto* stop = w.workspace->voiceOverWidget()->findChild<QToolButton*>("stopButton");
    double slowest = 0;
    bool recorded = true;
    for (auto _ : state) {
        start->click();
        VoiceOverTest::waitFor(
            [&] { return w.transport.playback.state == VoiceOverTest::PlaybackState::Playing; }, 10000);
        QElapsedTimer clock;
        clock.start();
        w.transport.report(40);
        recorded = recorded && w.captures.record()->state == VoiceOverTest::CaptureState::Recording;
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        VoiceOverTest::waitFor([] { return false; }, 200);
        stop->click();
        w.transport.setState(VoiceOverTest::PlaybackState::Stopped);
    }
    if (!recorded)
        state.SkipWithError("a position report did not start the recording");
    state.counters["slowest ms"] = slowest;
    state.counters["capture poll ms"] = 100;
}
BENCHMARK(FirstPositionToRecording)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

} // namespace
