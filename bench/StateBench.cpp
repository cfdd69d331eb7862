// Undo and redo of one move, the steps of a move of every clip and of one move among linked clips, saving and
// loading a project, a copy and paste of every clip, on timelines of 1,000 and 10,000 clips; and the time an autosave
// takes of the interface thread, on timelines of 1,536 and 10,000 clips.
#include "../ControllerWorld.h"
#include "FakeOwner.h"
#include "OffscreenApplication.h"

#include "logic/State/Controller.h"

#include "Connection/Synchronizer.h"
#include "Selection/View.h"
#include "State/View.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <list>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

namespace {

void application()
{
    TestSupport::offscreenApplication(); // pictures need a GUI application
    FLAGS_minloglevel = google::WARNING; // the load records of every round are logged at INFO
}

// The mean time of one round at 1,000 clips, per benchmark, for the ratio printed with the 10,000-clip round.
std::map<std::string, double>& meanAtThousand()
{
    static std::map<std::string, double> means;
    return means;
}

// Runs `round` once per iteration and sets the "ratio_10k_1k" counter on the 10,000-clip run.
template <typename Round> void timeRounds(benchmark::State& state, const std::string& name, Round round)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        round();
    const double mean = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(state.iterations());
    if (state.range(0) == 1000)
        meanAtThousand()[name] = mean;
    else if (state.range(0) == 10000 && meanAtThousand().count(name))
        state.counters["ratio_10k_1k"] = mean / meanAtThousand()[name];
}

// A line of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), or 0 where there is none.
double statusKilobytes(const QByteArray& key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The bytes the heap has handed out and not had back: unlike the resident size, it falls when memory is freed.
double allocatedBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

// Lets VmHWM start again from the current resident size.
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The bytes of every entry of a bundle once unpacked, and of its pictures once decoded (four bytes a pixel).
std::pair<double, double> unpackedAndDecoded(const QString& path)
{
    double unpacked = 0;
    double decoded = 0;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return { 0, 0 };
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = entry.readAll();
        unpacked += bytes.size();
        if (zip.getCurrentFileName().endsWith(".png")) {
            QBuffer buffer(&bytes);
            const QSize size = QImageReader(&buffer, "PNG").size();
            decoded += 4.0 * size.width() * size.height();
        }
    }
    return { unpacked, decoded };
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
                clip->sourceDuration = 1000; // a load refuses a clip of a source of no length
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

// A change that moves every clip, as a trim near the start of a packed line moves nearly all: its record (which lets
// go of the step undone before), its undo, redo and undo again.
void BM_StepsOfMovingEveryClip(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        {
            Message::View<Timeline::Object>& view = project.editor;
            auto chain = view.change(project.timeline);
            for (auto& placed : chain.value->clips)
                placed.second.timestamp += 10;
        }
        settle();
        for (const int step : { 0, 1, 0 })
            project.client.publish(State::UndoRedo<Timeline::Object>(project.timeline, step));
    }
    state.SetItemsProcessed(4 * state.iterations()); // one item: a recorded change, an undo or a redo
}
BENCHMARK(BM_StepsOfMovingEveryClip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)), 50);
    const QString path = project.folder.path() + "/p.zvrj";
    timeRounds(state, "save",
        [&] { project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Save, path); });
}
BENCHMARK(BM_SaveProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)), 50);
    const QString path = project.folder.path() + "/p.zvrj";
    project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Save, path);
    const auto load = [&] {
        project.client.request(project.timeline, State::SaveLoad<Timeline::Object>::Load, path);
        // The file is read on a thread of the load's own; its findings come back through the event loop.
        while (project.client.open && !project.client.open->isStarted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        {
            auto chain = project.client.loadStateChange(project.client.open);
            chain.value->isFinished = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // One load alone first, for the memory it takes: the peak above the resident size before it, against the budget
    // of three times the unpacked bundle and its decoded pictures.
    const double before = statusKilobytes("VmRSS");
    resetPeak();
    load();
    const double peak = statusKilobytes("VmHWM");
    const auto [unpacked, decoded] = unpackedAndDecoded(path);
    state.counters["peak_rss_MB"] = peak / 1024;
    state.counters["load_peak_growth_MB"] = (peak - before) / 1024;
    state.counters["budget_MB"] = 3 * (unpacked + decoded) / (1024 * 1024);
    timeRounds(state, "load", load);
}
BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Selects every clip of a timeline, as the timeline scene does.
struct Picker : Selection::View<Timeline::Clip>
{
    Picker()
        : Message::Details::Agent("Bench::Picker", false)
    { }
    void pickAll(const Timeline::Object* timeline)
    {
        std::vector<const Timeline::Clip*> all;
        for (const auto& entry : timeline->clips)
            all.push_back(entry.first);
        observeChanges(all.begin(), all.end(), shown.begin(), shown.end());
        shown = all;
        auto chain = selectionChange();
        for (const Timeline::Clip* clip : all)
            chain.select(clip);
    }
    std::vector<const Timeline::Clip*> shown;
};

// Fills the project's timeline with `pairs` video clips of one file, each leading a linked sound at its start, one
// after the other, in one change; gives the sounds.
std::vector<const Timeline::Clip*> linkedPairs(Project& project, int pairs)
{
    std::vector<const Timeline::Clip*> sounds;
    Message::View<Timeline::Object>& view = project.editor;
    auto chain = view.change(project.timeline);
    auto* file = new Media::File;
    file->path = &project.strings.emplace_back("/media/file.mp4");
    for (int i = 0; i < pairs; ++i) {
        Timeline::ClipTiming timing;
        timing.timestamp = i * 1000LL;
        timing.duration = 1000;
        timing.sourceDuration = 1000;
        auto* video = new Timeline::Clip;
        video->file = file;
        timing.track = Timeline::VideoTrack;
        chain.value->clips[video] = timing;
        auto* sound = new Timeline::Clip;
        sound->file = file;
        timing.track = Timeline::LinkedAudioTrack;
        chain.value->clips[sound] = timing;
        chain.value->addLink(video, sound, 0);
        sounds.push_back(sound);
    }
    return sounds;
}

// A copy of every clip of a timeline of video clips that each lead a linked sound, its paste at the end and the
// paste's undo; range(0) clips in all.
void BM_CopyPasteOfLinkedClips(benchmark::State& state)
{
    Project project(0);
    const int pairs = static_cast<int>(state.range(0)) / 2;
    linkedPairs(project, pairs);
    settle();
    Picker picker;
    picker.pickAll(project.timeline);
    using Op = State::CopyPaste<Timeline::Object>;
    timeRounds(state, "copy_paste", [&] {
        project.client.publish(Op(project.timeline, Op::Copy, 0));
        project.client.publish(Op(project.timeline, Op::Paste, pairs * 1000LL));
        settle();
        project.client.publish(State::UndoRedo<Timeline::Object>(project.timeline, 0));
        picker.pickAll(project.timeline);
    });
    if (project.timeline->clips.size() != static_cast<size_t>(2 * pairs))
        state.SkipWithError("the undo did not take the pasted clips away");
}
BENCHMARK(BM_CopyPasteOfLinkedClips)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A timeline of range(0) clips in pairs, a video clip leading a linked sound, where one sound moves: the step's record
// (which lets go of the step undone before), its undo, redo and undo again. Then a hundred such moves recorded one
// after the other, for the memory each step keeps ("step_kB", the growth of the heap in use over them).
void BM_StepsOfOneMoveAmongLinkedClips(benchmark::State& state)
{
    Project project(0);
    const int pairs = static_cast<int>(state.range(0)) / 2;
    const std::vector<const Timeline::Clip*> sounds = linkedPairs(project, pairs);
    settle();
    Message::View<Timeline::Object>& view = project.editor;
    // The sound moves 10 ms further along its video clip, which its link tells.
    const auto move = [&](const Timeline::Clip* sound) {
        auto chain = view.change(project.timeline);
        chain.value->clips.at(sound).timestamp += 10;
        chain.value->links.at(sound).offset += 10;
    };
    for (auto _ : state) {
        move(sounds.front());
        settle();
        for (const int step : { 0, 1, 0 })
            project.client.publish(State::UndoRedo<Timeline::Object>(project.timeline, step));
    }
    state.SetItemsProcessed(4 * state.iterations()); // one item: a recorded change, an undo or a redo
    const double before = allocatedBytes();
    for (int i = 0; i < 100; ++i) {
        move(sounds[static_cast<std::size_t>(i) % sounds.size()]);
        settle();
    }
    state.counters["step_kB"] = (allocatedBytes() - before) / 100 / 1024;
}
BENCHMARK(BM_StepsOfOneMoveAmongLinkedClips)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The timeline controller and its rules under the project state, on a packed line of `clips` clips in pairs, a video
// clip and its own sound.
struct RulesWorld
{
    explicit RulesWorld(int clips)
        : controller(std::make_unique<State::Controller>())
    {
        controller->projectsFolder = folder.path();
        // The project state sees the timeline arrive, as it does in the program.
        world.editor.remove(world.timeline);
        world.timeline = world.editor.addTimeline();
        world.settle();
        world.editor.edit(world.timeline, [&](Timeline::Object& e) {
            for (int i = 0; i < clips / 2; ++i) {
                Timeline::Clip* video = world.clipIn(e, { Timeline::VideoTrack, i * 1000LL, 1000 });
                e.addLink(video, world.clipIn(e, { Timeline::VideoAudioTrack, i * 1000LL, 1000 }), 0);
            }
        });
        world.settle();
    }
    ~RulesWorld()
    {
        world.editor.remove(world.timeline);
        world.timeline = nullptr;
        world.settle();
        controller.reset();
    }
    void undo()
    {
        client.publish(State::UndoRedo<Timeline::Object>(world.timeline, 0));
        world.settle();
    }

    struct Started
    {
        Started() { application(); }
    } started; // the application before any controller
    TimelineTest::ControllerWorld world;
    QTemporaryDir folder;
    std::unique_ptr<State::Controller> controller;
    Client client;
};

// The second video clip deleted (its sound goes with it, and every clip after it moves up one place), then the
// deletion undone, on range(0) clips.
void BM_DeletionOfOneClipAndItsUndoThroughTheRules(benchmark::State& state)
{
    RulesWorld rules(static_cast<int>(state.range(0)));
    Timeline::Object*& timeline = rules.world.timeline;
    for (auto _ : state) {
        const Timeline::Clip* second = nullptr;
        for (const auto& [clip, timing] : timeline->clips) {
            if (timing.track == Timeline::VideoTrack && timing.timestamp == 1000)
                second = clip;
        }
        rules.world.editor.edit(timeline, [&](Timeline::Object& e) { e.removeClip(second); });
        rules.world.settle();
        rules.undo();
    }
    state.SetItemsProcessed(2 * state.iterations()); // one item: the deletion or its undo
    if (timeline->clips.size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the undo did not give the deleted clips back");
}
BENCHMARK(BM_DeletionOfOneClipAndItsUndoThroughTheRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every clip of range(0) deleted in one change, then the deletion undone.
void BM_DeletionOfEveryClipAndItsUndoThroughTheRules(benchmark::State& state)
{
    RulesWorld rules(static_cast<int>(state.range(0)));
    Timeline::Object*& timeline = rules.world.timeline;
    for (auto _ : state) {
        rules.world.editor.edit(timeline, [&](Timeline::Object& e) { e.clips.clear(); });
        rules.world.settle();
        rules.undo();
    }
    state.SetItemsProcessed(2 * state.iterations()); // one item: the deletion or its undo
    if (timeline->clips.size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the undo did not give the deleted clips back");
}
BENCHMARK(BM_DeletionOfEveryClipAndItsUndoThroughTheRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The autosave's tick after an edit, as the interface thread spends it (its own processor time is counted too); the
// write that goes on beside it is waited for outside the timing. The machine's load average is printed beside it.
void BM_AutoSaveTick(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)), 50);
    QDateTime now = QDateTime::currentDateTimeUtc();
    project.controller.setClock([&now] { return now; });
    const Timeline::Clip* moved = project.timeline->clips.begin()->first;
    const auto threadTime = [] {
        timespec time {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    };
    double spent = 0;
    for (auto _ : state) {
        {
            Message::View<Timeline::Object>& view = project.editor;
            auto chain = view.change(project.timeline);
            chain.value->clips.at(moved).timestamp += 1;
        }
        settle();
        now = now.addSecs(10);
        const auto start = std::chrono::steady_clock::now();
        const double before = threadTime();
        project.controller.periodic();
        spent += threadTime() - before;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!project.controller.finishAutoSaves(60000))
            state.SkipWithError("the autosave did not finish");
    }
    state.counters["thread_cpu_ms"] = 1000 * spent / static_cast<double>(state.iterations());
    double load[1] = { 0 };
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_AutoSaveTick)->Arg(1536)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
