// Playback::Controller: plays the project in the preview through the player engine.
//
// Owns (message sense): every Playback::Object from its add request on; the creator keeps the storage. It writes the
// object's isBusy and isWaiting and the transport state the player actually reached, and moves the object's
// position marker after the player. At most one object plays: starting one stops the others.
// Owns (storage): one counted engine per object (the player's observer and renderer proxy, see Engine.h) and the
// four consumers that bring it the composed streams and the output devices' renderers (see Consumers.h).
// Everything that talks to the player core runs as a playback task of the task runner, at most one per engine: the
// creation of a core, its updates (streams, position, mode), the release of its streams and its destruction. A
// zero-interval scheduler moves each engine's stage machine one step whenever anything changed. A stop alone does not
// wait for its turn: the player halts at once where it stands (its RequestStop never waits), also while a play
// update still starts it, and the marker stays there; the release follows as a task.
// Signals: isBusy() once its first finished task has been removed, isIdle() once its last engine has gone and its
// last task has been removed.
// GUI thread only; the player's threads reach only the engines.
#pragma once

#include "Playback/View.h"
#include "Task/View.h"

#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Player/IPlayerEventObserver.h"
#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Util/Scheduler.h"

#include <boost/intrusive_ptr.hpp>

#include <QObject>

#include <map>
#include <unordered_set>

namespace Device {
template <class M> class Output;
}

namespace Playback {

class Controller : public QObject, public Playback::View, public Task::View
{
    Q_OBJECT

public:
    // Lets the engine's video renderer show frames again once a player has let go of its streams.
    class VideoRendererBlocker
    {
    public:
        virtual void blockVideoRenderer() = 0;
        virtual void unblockVideoRenderer() = 0;

    protected:
        ~VideoRendererBlocker() = default;
    };

    // Makes a player core and attaches the renderers to it.
    class Creator : public Task::Object::Executor
    {
    public:
        virtual void init(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio) = 0;
        // The player made by the run; null before.
        virtual Korrin::Player::PlayerCoreImpl* playerCore() = 0;
    };

    // Hands a player new streams and puts it into the wanted state; positions in milliseconds.
    class Updater : public Task::Object::Executor
    {
    public:
        virtual void setState(Korrin::Player::IPlayerEventObserver* observer, Korrin::Player::PlayerCoreImpl* player,
            long long positionMs, VideoRendererBlocker* blocker)
            = 0;
        virtual void setStreams(boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video,
            boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio, bool seek)
            = 0;
        virtual void initPlay() = 0;
        virtual void initStop() = 0;
        virtual void initPrev() = 0;
        virtual void initNext() = 0;
        virtual void initRelease() = 0;
        // After a run: whether the player holds no streams any more.
        virtual bool isStreamsReleased() = 0;
        // GUI thread, while a play update runs: the player does not start, or halts where it stands; the streams
        // stay with it.
        virtual void stopPlaying() = 0;
    };

    // Lets go of a player; the last reference destroys it on the pool thread.
    class Destroyer : public Task::Object::Executor
    {
    public:
        virtual void init(Korrin::Player::PlayerCoreImpl* player) = 0;
    };

    class Engine;
    template <class M, class I> class StreamConsumer;
    template <class O, class R> class RenderConsumer;
    using VideoStreamConsumer = StreamConsumer<Media::Video, Korrin::Proc::IStreamVideo>;
    using AudioStreamConsumer = StreamConsumer<Media::Audio, Korrin::Proc::IStreamAudio>;
    using VideoRenderConsumer = RenderConsumer<Device::Output<Media::Video>, Korrin::Player::IVideoRenderer>;
    using AudioRenderConsumer = RenderConsumer<Device::Output<Media::Audio>, Korrin::Player::IAudioRenderer>;

    // The stages of an engine's pipeline; compared as whole values.
    enum Stage {
        NoPlayer = 0x00000, // no player core
        PlayerCreated = 0x10000, // a core bound to the engine's renderer proxies
        StreamsObserved = 0x11000, // the stream records of the playback's media are requested
        StreamsReleased = 0x11010, // the core is stopped without streams and shows a still
        EndReached = 0x11110, // the core reported the end while playing; a release is due
        StreamsOccupied = 0x11111, // the core plays the composed streams
    };

    // The factories are the caller's and must outlive the controller.
    Controller(Task::Object::Executor::Factory<Creator>* creators, Task::Object::Executor::Factory<Updater>* updaters,
        Task::Object::Executor::Factory<Destroyer>* destroyers);
    // Every playback object is expected to be removed and every engine cleaned up by now; nothing is sent.
    ~Controller() override;

    // The engine of an owned playback object; null for any other.
    Engine* engineOf(const Playback::Object* playback) const;
    // Runs the stage machine of the engine on the next pass of the event loop.
    void markDirty(Engine* engine);
    // The player reported a position or a status, or an update ended: the marker follows, the end stops playing.
    void playerChanged(Engine* engine);
    // The real renderers of the engine's playback changed: the player is released and made anew with them.
    void rendererChanged(Engine* engine);

    // Engines not yet cleaned up, for tests and diagnostics.
    std::size_t liveEngineCount() const { return liveEngines.size(); }

signals:
    void isBusy();
    void isIdle();

protected:
    void playbackAdded(const Playback::Object* playback) override;
    void playbackRemoved(const Playback::Object* playback) override;
    void playbackChanged(
        const Playback::Object* playback, const Playback::Object* old, const Playback::Object* now) override;
    void videoChanged(const Playback::Object* playback) override;
    void audioChanged(const Playback::Object* playback) override;
    void positionChanged(const Playback::Object* playback) override;
    void stateChanged(const Playback::Object* playback) override;
    void isFinished(const Task::Object* task) override;
    using Playback::View::audioChanged;
    using Playback::View::playbackAdded;
    using Playback::View::playbackChanged;
    using Playback::View::playbackRemoved;
    using Playback::View::positionChanged;
    using Playback::View::stateChanged;
    using Playback::View::videoChanged;
    using Task::View::isFinished;

private:
    void scheduled();
    void tryStateChange(Engine* engine);
    void startTask(Engine* engine, Task::Object::Executor* executor);
    void startCreateTask(Engine* engine);
    void startUpdateTask(Engine* engine, bool fresh);
    void startReleaseTask(Engine* engine);
    void startDestroyTask(Engine* engine);
    void finishCreateTask(Engine* engine, Creator* creator);
    void finishDestroyTask(Engine* engine);
    void finishReleasingTask(Engine* engine);
    void finishOccupyingTask(Engine* engine);
    void mediaChanged(Engine* engine);
    void positionChanged(Engine* engine);
    void stateChanged(Engine* engine);
    // The player plays, or a play update is starting it, and the playback no longer plays: it halts at once.
    void haltPlayer(Engine* engine);
    void updateBusyState();

    // Stage steps of tryStateChange.
    void createPlayer(Engine* engine);
    void observeStreams(Engine* engine);
    void handOverStreams(Engine* engine);
    void cleanUp(Engine* engine);

    // Moves the marker of the engine's playback to the player's position when it is ahead (or on a step back).
    void followPlayer(Engine* engine);
    // Writes one change of a marker the controller moves itself; `own` raises movingMarker around it.
    void moveMarker(Engine* engine, const Composition::Marker* marker, long long position, bool own);
    // The end of the composition of the playback's marker, when the marker, its composition and range exist.
    static bool compositionEnd(const Playback::Object* playback, long long* from, long long* to);
    // Hands the engine the end of its composition as the bound of reported positions. The records are read here on
    // the GUI thread at every pass; a change of the composition's range reaches a playing engine through its stream,
    // which the provider rebuilds.
    void updateEndBound(Engine* engine);

    VideoRenderConsumer* videoRenderConsumer = nullptr;
    AudioRenderConsumer* audioRenderConsumer = nullptr;
    VideoStreamConsumer* videoStreamConsumer = nullptr;
    AudioStreamConsumer* audioStreamConsumer = nullptr;
    std::map<const Playback::Object*, Engine*> engines;
    std::map<Engine*, const Playback::Object*> liveEngines; // null value: the object is gone, the engine not yet
    std::map<Engine*, const Task::Object*> runningTasks;
    std::map<const Task::Object*, Engine*> taskEngines;
    std::unordered_set<Engine*> dirtyEngines;
    std::unordered_set<const Task::Object*> finishedTasks;
    Korrin::Util::Scheduler<Controller> scheduler;
    Task::Object::Executor::Factory<Creator>* creators;
    Task::Object::Executor::Factory<Updater>* updaters;
    Task::Object::Executor::Factory<Destroyer>* destroyers;
    bool busy = false;
};

} // namespace Playback
