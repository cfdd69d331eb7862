// Undo and redo of one move, and saving and loading a project, on timelines of 1,000 and 10,000 clips.
#include "FakeOwner.h"

#include "logic/State/Controller.h"

#include "Connection/Synchronizer.h"
#include "State/View.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <list>

namespace {

void application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv); // pictures need a GUI application
    FLAGS_minloglevel = google::WARNING; // the load records of every round are logged at INFO
}

void settle()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

struct Client : State::View<Timeline::Object>, State::LoadStateView<Timeline::Object>
{
    Client()
        : Message::Details::Agent("Bench::Client", false)
    {
        Message::View<State::LoadState<Timeline::Object>>::observeAllNewObjects(true);
    }
    void request(const Timeline::Object* timeline, int operation, const QString& path)
    {
        const Types::String text(path);
        publish(State::SaveLoad<Timeline::Object>(timeline, operation, &text));
    }
    const State::LoadState<Timeline::Object>* open = nullptr;

protected:
    void loadStateAdded(const State::LoadState<Timeline::Object>* record) override { open = record; }
    void loadStateRemoved(const State::LoadState<Timeline::Object>*) override { open = nullptr; }
};

// A timeline of `count` clips spread over the tracks, with `pictures` distinct previews, recorded as one step.
struct Project
{
    explicit Project(int count, int pictures = 0)
    {
        application();
        controller.projectsFolder = folder.path();
        timeline = owner.addTimeline();
        std::vector<Types::Image> images;
        for (int i = 0; i < pictures; ++i) {
            QPixmap pixmap(64, 48);
            pixmap.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            images.emplace_back();
            static_cast<QPixmap&>(images.back()) = pixmap;
        }
        Message::View<Timeline::Object>& view = editor;
        {
            auto chain = view.change(timeline);
            for (int i = 0; i < count; ++i) {
                auto* clip = new Timeline::Clip;
                clip->name = &strings.emplace_back(QString("clip %1").arg(i));
                if (pictures)
                    clip->preview = &images[i % pictures];
                auto* file = new Media::File;
                file->path = &strings.emplace_back(QString("/media/file%1.mp4").arg(i % 200));
                clip->file = file;
                Timeline::ClipTiming timing;
                timing.track = Timeline::FreeAudioTrack;
                timing.timestamp = i * 1000LL;
                timing.duration = 1000;
                timing.sourceDuration = 1000;
                chain.value->clips[clip] = timing;
            }
        }
        settle();
    }

    QTemporaryDir folder;
    Connection::Synchronizer synchronizer;
    StateTest::FakeOwner owner;
    State::Controller controller;
    struct Editor : Message::View<Timeline::Object>
    {
        Editor()
            : Message::Details::Agent("Bench::Editor", false)
        { }
    } editor;
    Client client;
    Timeline::Object* timeline = nullptr;
    std::list<Types::String> strings;
};

void BM_UndoRedoOfOneMove(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    {
        Message::View<Timeline::Object>& view = project.editor;
        auto chain = view.change(project.timeline);
        chain.value->clips.begin()->second.timestamp += 10;
    }
    settle();
    for (auto _ : state) {
        project.client.publish(State::UndoRedo<Timeline::Object>(project.timeline, 0));
        project.client.publish(State::UndoRedo<Timeline::Object>(project.timeline, 1));
    }
    state.SetItemsProcessed(2 * state.iterations()); // one item: one undo or one redo
}
BENCHMARK(BM_UndoRedoOfOneMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)), 50);
    const QString path = project.folder.path() + "/p.zvrj";
    for (auto _ : state)
        project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Save, path);
}
BENCHMARK(BM_SaveProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)), 50);
    const QString path = project.folder.path() + "/p.zvrj";
    project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Save, path);
    for (auto _ : state) {
        project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Load, path);
        {
            auto chain = project.client.loadStateChange(project.client.open);
            chain.value->isFinished = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
