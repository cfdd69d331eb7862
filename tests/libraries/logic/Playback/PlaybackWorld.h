// The playback controller among stand-ins of its neighbours: a task owner that runs each playback task only when the
// test says (the real executors driving a real player core), a provider of composed streams made of synthetic
// pictures and sound, preview outputs related to recording renderers, the position marker's owner, and the player
// panel that adds and edits the playback object.
#pragma once

#include "PlayerTestSupport.h"
#include "SyntheticStreams.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Core/PlaybackExecutors.h"
#include "logic/Playback/Consumers.h"
#include "logic/Playback/Controller.h"
#include "logic/Playback/Engine.h"
#include "logic/StreamViews.h"

#include "Composition/Object.h"
#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Device/View.h"
#include "Playback/View.h"
#include "Task/View.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Player/Renderers.h"
#include "Korrin/Proc/IData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PlaybackTest {

using State = Playback::Object::State;
using VideoOutput = Device::Output<Media::Video>;
using AudioOutput = Device::Output<Media::Audio>;

// Runs the event loop until `done` holds or `ms` have passed; returns done().
inline bool runUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Lets the event loop run for a while.
inline void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

// Owns every task. A started task waits until the test runs it: its executor then runs on this thread and the task
// ends as the task runner ends it.
class OnDemandTasks : public Task::View
{
public:
    OnDemandTasks()
        : Message::Details::Agent("Task::Controller", false)
    {
        Message::View<Task::Object>::ownAllNewObjects(true);
    }
    ~OnDemandTasks() override
    {
        const std::map<const Task::Object*, Task::Object*> owned = knownObjects();
        for (const auto& entry : owned) {
            if (!entry.second)
                continue;
            forget(entry.first);
            delete entry.second->executor;
            delete entry.second;
        }
    }

    // What the oldest waiting task would do: "create", "destroy", "release" or "update" with its mode.
    static std::string kind(const Task::Object* task)
    {
        if (dynamic_cast<Playback::Controller::Creator*>(task->executor))
            return "create";
        if (dynamic_cast<Playback::Controller::Destroyer*>(task->executor))
            return "destroy";
        if (const auto* updater = dynamic_cast<Core::PlaybackUpdater*>(task->executor)) {
            static const char* const modes[] = { "play", "stop", "prev", "next", "release" };
            return updater->currentMode() == Core::PlaybackUpdater::Release
                ? "release"
                : std::string("update ") + modes[updater->currentMode()];
        }
        return "other";
    }
    std::string nextKind() const { return waiting.empty() ? "" : kind(waiting.front()); }
    Core::PlaybackUpdater* nextUpdater() const
    {
        return waiting.empty() ? nullptr : dynamic_cast<Core::PlaybackUpdater*>(waiting.front()->executor);
    }

    // Takes the oldest waiting task for the test to run, on a thread of its own as the pool would; null when none
    // waits. The test ends it with end().
    Task::Object* take()
    {
        if (waiting.empty())
            return nullptr;
        Task::Object* task = waiting.front();
        waiting.pop_front();
        done.push_back(kind(task));
        return task;
    }
    // A task taken has run: it ends as the task runner ends it.
    void end(Task::Object* task)
    {
        auto chain = taskChange(task);
        chain.value->isFinished = true;
        chain.value->isStarted = false;
        chain.value->isCancelled = false;
    }
    // Runs the oldest waiting task and ends it; false when none waits.
    bool finishNext()
    {
        Task::Object* task = take();
        if (!task)
            return false;
        task->executor->execute();
        end(task);
        return true;
    }
    // Runs tasks as they come, with the event loop turning between them, until no task has waited for `quietMs`.
    void finishAll(int quietMs = 60)
    {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < quietMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (finishNext())
                quiet.restart();
        }
    }
    // Runs tasks as they come until the condition holds; false on time-out.
    bool finishUntil(const std::function<bool()>& condition, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            finishNext();
        }
        return condition();
    }
    // Runs tasks until `what` has run (included); false when the tasks ran out first.
    bool finishThrough(const std::string& what, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const std::string next = nextKind();
            if (finishNext() && next == what)
                return true;
        }
        return false;
    }

    std::size_t ownedCount() const { return knownObjects().size(); }

    std::deque<Task::Object*> waiting;
    std::vector<std::string> done;
    int removed = 0;

protected:
    void addRequested(Task::Object* task) override
    {
        Message::View<Task::Object>::addRequested(task);
        if (task->isStarted)
            waiting.push_back(task);
    }
    void removeRequested(Task::Object* task) override
    {
        Message::View<Task::Object>::removeRequested(task);
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (*it == task) {
                waiting.erase(it);
                break;
            }
        }
        ++removed;
        delete task->executor;
        delete task;
    }
};

// Makes real player cores, with a log of every report of each core beside the playback engine's.
class WatchedCreators : public Task::Object::Executor::Factory<Playback::Controller::Creator>
{
public:
    class Creator : public Core::PlaybackCreator
    {
    public:
        explicit Creator(PlayerTestSupport::EventLog& log)
            : log(log)
        { }

    protected:
        boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> makePlayer() override
        {
            boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> core = new Korrin::Player::PlayerCoreImpl();
            core->GetEventSender()->RegisterObserver(&log);
            return core;
        }

    private:
        PlayerTestSupport::EventLog& log;
    };

    Playback::Controller::Creator* create() override { return new Creator(log); }

    PlayerTestSupport::EventLog log;
};

// Owns the composed stream records of the media it is given and publishes a stream for each at once, or when told.
template <class M, class I> class StreamOwner : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;

    StreamOwner()
        : Message::Details::Agent("Composition::Controller", false)
    {
        Message::View<Record>::ownAllNewObjects(true);
    }

    void publish(const Record* record)
    {
        auto chain = this->streamChange(record);
        chain.value->impl = streams.at(record->source)();
        chain.value->version += 1;
        chain.value->isAvailable = true;
    }
    void withdraw(const Record* record) { this->streamChange(record).value->isAvailable = false; }
    const Record* recordOf(const M* media) const
    {
        for (const Record* record : records) {
            if (record->source == media && this->streamIsObserved(record))
                return record;
        }
        return nullptr;
    }

    std::map<const M*, std::function<boost::intrusive_ptr<I>()>> streams;
    bool immediate = true;
    std::vector<const Record*> records;
    int removals = 0;

protected:
    void addRequested(Record* record) override
    {
        if (streams.count(record->source) == 0)
            return;
        Message::View<Record>::addRequested(record);
        records.push_back(record);
        if (immediate)
            publish(record);
    }
    void removeRequested(Record* record) override
    {
        ++removals;
        record->isUsing = false;
        Message::View<Record>::removeRequested(record);
    }
};

// The owner of preview output records (the player view and control panel), with the relations the device
// controller would make from each output to its renderer.
template <class O, class R> class OutputOwner : public Device::View<O>, public Connection::View<O, R>
{
public:
    OutputOwner()
        : Message::Details::Agent("OutputOwner", false)
    { }
    ~OutputOwner() override
    {
        for (O* output : owned) {
            if (Message::View<O>::isObserved(output))
                Message::View<O>::doRemove(output);
        }
    }

    void own(O* output)
    {
        owned.push_back(output);
        Message::View<O>::doAdd(output, true);
    }
    void connect(const O* output, const R* renderer) { Connection::View<O, R>::addConnection(output, renderer); }
    void disconnect(const O* output, const R* renderer) { Connection::View<O, R>::removeConnection(output, renderer); }
    void edit(const O* output, const std::function<void(O&)>& change)
    {
        auto chain = Message::View<O>::change(output);
        change(*chain.value);
    }
    void remove(const O* output) { Message::View<O>::doRemove(output); }

private:
    std::vector<O*> owned;
};

// The player control panel's part: owns the position markers, adds and edits playback objects, and counts what it
// hears of them.
class Panel : public Playback::View
{
public:
    Panel()
        : Message::Details::Agent("Panel", false)
    { }

    void ownMarker(Composition::Marker* marker) { Message::View<Composition::Marker>::doAdd(marker, true); }
    void seek(const Composition::Marker* marker, long long position)
    {
        auto chain = Message::View<Composition::Marker>::change(marker);
        chain.value->position = position;
        chain.value->user = true;
    }
    void add(Playback::Object* playback) { Message::View<Playback::Object>::doAdd(playback, false); }
    void edit(const Playback::Object* playback, const std::function<void(Playback::Object&)>& change)
    {
        auto chain = Message::View<Playback::Object>::change(playback);
        change(*chain.value);
    }
    void setState(const Playback::Object* playback, State state)
    {
        edit(playback, [state](Playback::Object& p) { p.state = state; });
    }
    void remove(const Playback::Object* playback) { Message::View<Playback::Object>::doRemove(playback); }

    int markerChanges = 0;
    std::vector<long long> markerPositions;

protected:
    // Reached once for each change of a marker (not for its add or removal).
    void markerChanged(const Composition::Marker* marker, const Composition::Marker* old) override
    {
        ++markerChanges;
        markerPositions.push_back(marker->position);
        Playback::View::markerChanged(marker, old);
    }
    using Playback::View::markerChanged;
};

// One composition with its range and marker, the media descriptors of its streams, and a playback object of them.
struct Project
{
    Project(long long lengthMs)
    {
        range.from = 0;
        range.to = lengthMs;
        composition.range = &range;
        composition.marker = &marker;
        composition.video = &video;
        composition.audio = &audio;
        marker.parent = &composition;
        playback.video = &video;
        playback.audio = &audio;
        playback.position = &marker;
    }

    Composition::Range range;
    Composition::Marker marker;
    Composition::Object composition;
    Media::Video video;
    Media::Audio audio;
    Playback::Object playback;
};

// The controller with real executors and player cores, its tasks run on demand.
struct World
{
    World()
        : controller(&creators, &executors, &executors)
        , busy(&controller, &Playback::Controller::isBusy)
        , idle(&controller, &Playback::Controller::isIdle)
    {
        if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
            Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    }
    ~World()
    {
        for (Project* project : added) {
            if (controller.engineOf(&project->playback))
                panel.remove(&project->playback);
        }
        tasks.finishAll();
    }

    // A project of `lengthMs` whose composed video (and audio, unless `withAudio` is off) are synthetic streams of
    // that length, with the marker at `markerMs`; its playback is added to the controller.
    Project& project(long long lengthMs, long long markerMs = 0, bool withAudio = true)
    {
        projects.push_back(std::make_unique<Project>(lengthMs));
        Project& made = *projects.back();
        made.marker.position = markerMs;
        const long long lengthUs = lengthMs * 1000;
        pictures.streams[&made.video] = [this, lengthUs]() {
            lastVideo = new CompositionTestSupport::SyntheticVideo(lengthUs, 128);
            return boost::intrusive_ptr<Korrin::Proc::IStreamVideo>(lastVideo.get());
        };
        if (withAudio) {
            sounds.streams[&made.audio] = [lengthUs]() {
                return boost::intrusive_ptr<Korrin::Proc::IStreamAudio>(
                    new PlayerTestSupport::SyntheticAudio(lengthUs));
            };
        } else {
            made.playback.audio = nullptr;
        }
        panel.ownMarker(&made.marker);
        panel.add(&made.playback);
        added.push_back(&made);
        return made;
    }
    // A video output of the playback with a recording renderer, connected as the device controller connects it.
    PlayerTestSupport::RecordingVideoRenderer& screen(const Playback::Object* playback)
    {
        outputs.push_back(std::make_unique<VideoOutput>());
        VideoOutput* output = outputs.back().get();
        output->playback = playback;
        renderers.push_back(new PlayerTestSupport::RecordingVideoRenderer());
        videoOutputs.own(output);
        videoOutputs.connect(output, renderers.back().get());
        return *renderers.back();
    }
    Playback::Controller::Engine* engine(const Project& project) { return controller.engineOf(&project.playback); }

    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executors;
    WatchedCreators creators;
    OnDemandTasks tasks;
    StreamOwner<Media::Video, Korrin::Proc::IStreamVideo> pictures;
    StreamOwner<Media::Audio, Korrin::Proc::IStreamAudio> sounds;
    Panel panel;
    std::vector<std::unique_ptr<Project>> projects;
    std::vector<std::unique_ptr<VideoOutput>> outputs;
    std::vector<boost::intrusive_ptr<PlayerTestSupport::RecordingVideoRenderer>> renderers;
    Playback::Controller controller;
    OutputOwner<VideoOutput, Korrin::Player::IVideoRenderer> videoOutputs;
    QSignalSpy busy;
    QSignalSpy idle;
    std::vector<Project*> added;
    boost::intrusive_ptr<CompositionTestSupport::SyntheticVideo> lastVideo;
};

// The playback gets a screen and its player, which shows the picture at the marker and rests.
inline void settle(World& world, Project& project)
{
    world.screen(&project.playback);
    ASSERT_TRUE(world.tasks.finishThrough("create"));
    ASSERT_TRUE(world.tasks.finishThrough("update stop"));
    world.tasks.finishAll();
    ASSERT_EQ(Playback::Controller::StreamsReleased, world.engine(project)->stage);
}

// A BGRA picture of one colour.
inline boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture(int width, int height)
{
    const auto frame = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, width, height, 1, 1);
    frame->Fill(static_cast<uint32_t>(height), 0, 0, 0, Korrin::Proc::ColorRGB { 10, 20, 30 });
    return frame;
}

} // namespace PlaybackTest
