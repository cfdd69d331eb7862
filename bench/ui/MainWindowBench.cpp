// The main window over the program's own controllers: the time from its constructor to its first paint, and the
// window's reactions (its panels, its availability controller, its project's provider and observers) to one change of
// a clip in a project of 1,000 clips. The program's application object runs over a fixture resources folder.
#include "Application.h"
#include "Controllers.h"
#include "MainWindow.h"
#include "ShellFixture.h"

#include "Timeline/Object.h"
#include "Timeline/View.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times two kinds of work on a real main window. Both benchmarks first call program(), which
// builds the application object and the controllers once for the process, so that cost stays
// outside the timed loops. One benchmark creates and destroys a window on each pass and pumps
// events until an event filter sees a paint. The other keeps a single window, fills its timeline
// through Editor, then times a volume edit together with settle(), which delivers the queued
// events. Function-local statics fix the build order: fixture, application, sample pictures, then
// controllers.
Application& application()
{
    // Qt keeps a reference to argc and uses argv later, so both must live as long as the
    // application object.
    static int argc = 1;
    static char name[] = "main_window_bench";
    static char* argv[] = { name, nullptr };
    static bool prepared = (ShellFixture::prepare(), true);
    static Application app(argc, argv);
    (void)prepared;
    static bool samples = [] {
        const QString to = ShellFixture::resourcesRoot() + "/resources/samples/";
        QDir().mkpath(to);
        for (const char* sample : { "transitionPreview1.png", "transitionPreview2.png", "overlayPreview.png" })
            QFile::copy(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/samples/") + sample, to + sample);
        return true;
    }();
    (void)samples;
    return app;
}

struct Program
{
    Program()
        : controllers(folder.path(), QString())
    { }
    // Members are built in this order: the application first, then the folder whose path the
    // controllers take. Destruction runs in reverse, so the controllers are gone before the
    // temporary folder is removed.
    QApplication& app = application();
    QTemporaryDir folder;
    Controllers controllers;
};

Program& program()
{
    static Program instance;
    return instance;
}

void settle()
{
    // Handling one event can post others, so a single pass may leave work queued; the fixed count
    // keeps the wait bounded.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Notes the first paint of the window.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        // False passes the event on to the window. The filter runs before the window paints, but
        // the waiting loop tests the flag only after processEvents returns, so that paint is still
        // timed.
        return false;
    }
};

void ConstructorToFirstPaint(benchmark::State& state)
{
    program();
    for (auto _ : state) {
        auto* window = new MainWindow(nullptr);
        PaintWatch watch;
        window->installEventFilter(&watch);
        window->resize(1280, 800);
        window->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        window->removeEventFilter(&watch);
        delete window;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(ConstructorToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Edits the project timeline as the panels do.
class Editor : public Timeline::View
{
public:
    // Agent is a virtual base, so this most derived class has to initialise it itself.
    explicit Editor(const Timeline::Object* timeline)
        : Message::Details::Agent("Bench::Editor", false)
    {
        timelineObserve(timeline);
    }
    // 600 video clips of 4 s with their own audio on the video track's sound, and 400 titles.
    void fill(const Timeline::Object* timeline)
    {
        auto chain = timelineChange(timeline);
        const auto place = [&](Timeline::TrackType track, Timeline::TrackType type, long long start, long long length) {
            auto* clip = new Timeline::Clip();
            clip->timeline = timeline;
            clip->type = type;
            clip->unlimitedDuration = type == Timeline::TitleTrack;
            clip->sourceDuration = length;
            Timeline::ClipTiming timing;
            timing.track = track;
            timing.timestamp = start;
            timing.duration = length;
            timing.sourceDuration = length;
            chain.value->clips[clip] = timing;
            return clip;
        };
        // 300 linked pairs make 600 clips, and the 400 titles bring the total to 1,000. Video runs
        // without gaps to 1,200,000 ms; the last title spans 1,197,000 to 1,199,000 ms.
        for (int i = 0; i < 300; ++i) {
            Timeline::Clip* video = place(Timeline::VideoTrack, Timeline::VideoTrack, i * 4000LL, 4000);
            chain.value->addLink(
                video, place(Timeline::VideoAudioTrack, Timeline::VideoAudioTrack, i * 4000LL, 4000), 0);
        }
        for (int i = 0; i < 400; ++i)
            place(Timeline::TitleTrack, Timeline::TitleTrack, i * 3000LL, 2000);
    }
    void setVolume(const Timeline::Clip* clip, int volume)
    {
        auto chain = clipChange(clip);
        chain.value->volume = volume;
    }
};

void ReactionsToOneClipChangeOfThousandClips(benchmark::State& state)
{
    program();
    MainWindow window(nullptr);
    window.resize(1280, 800);
    window.show();
    Editor editor(window.projectTimeline());
    editor.fill(window.projectTimeline());
    settle();
    const Timeline::Clip* clip = window.projectTimeline()->clips.begin()->first;
    int volume = 50;
    for (auto _ : state) {
        editor.setVolume(clip, volume);
        settle();
        // Alternating 50 and 60 makes each edit differ from the one before it.
        volume = volume == 50 ? 60 : 50;
    }
    state.counters["clips"] = double(window.projectTimeline()->clips.size());
}
BENCHMARK(ReactionsToOneClipChangeOfThousandClips)->Unit(benchmark::kMillisecond);

} // namespace
