// Playback::Controller::Engine: what stands between the controller on the GUI thread and one player core on its own
// threads, for one playback object.
//
// The player core is always built with the engine as its renderers and observer:
//  - reports of position and status are kept under positionMutex (the position no further than the composition's
//    end) and, once it is let go, wake the GUI thread through a zero-interval scheduler, so that any number of
//    reports between two passes of the event loop make one playerChanged() call;
//  - every renderer call is forwarded to the real renderer of the output device under rendererMutex, or dropped when
//    there is none; the controller installs and drops the real renderers under the same mutex, so once it has
//    dropped one no call into it is running or can start;
//  - while blocked (during a release), frames are dropped; overlay pictures still pass.
// The engine also carries the controller's bookkeeping of the playback: the player core, the stage and six flags,
// touched on the GUI thread only. It is counted: the controller holds one reference, the player core and the
// executor that made it hold the others through the renderer interfaces.
#pragma once

#include "logic/Playback/Controller.h"

#include "Korrin/IRefCountable.h"
#include "Korrin/Util/Scheduler.h"

#include <QMutex>

#include <atomic>

namespace Playback {

class Controller::Engine : public Korrin::Player::IPlayerEventObserver,
                           public Korrin::Player::IVideoRenderer,
                           public Korrin::Player::IAudioRenderer,
                           public Controller::VideoRendererBlocker
{
public:
    Engine(Controller& controller, const Playback::Object* playback);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void HandlePosChange(long long positionUs) override;
    void HandleStatusChange(Korrin::Player::IPlayerControl::Statuses status) override;

    long AddRef() const override { return refCount.AddRef(); }
    long GetRefCount() const override { return refCount.GetRefCount(); }
    long Release() const override;

    void blockVideoRenderer() override;
    void unblockVideoRenderer() override;

    void DisplayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame) override;
    void DisplayOverlayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame,
        Korrin::Player::IVideoRenderer::AlignmentFlag alignment) override;
    void PrepareForRender(unsigned int width, unsigned int height) override;
    bool Initialize(Korrin::Player::IAudioDataProvider* provider) override;
    void SetStartingPosition(long long us) override;
    void Stop() override;
    bool Start() override;
    bool IsPlaying() override;
    long long GetCurrentPosition() override;

    // The scheduler's call: the controller hears of the latest reports, on the GUI thread.
    void ping();
    // Clears the picture of the real video renderer, if there is one.
    void clearRenderers();

    // GUI thread: the real renderers of the output devices (either may be null); the previous audio renderer is
    // stopped first. No reference is taken: the device side drops its relation before it lets a renderer go.
    void installRenderers(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio);
    // GUI thread: the controller is going; reports no longer reach it, and the real renderers are dropped.
    void shutDown();
    // GUI thread: the end bound of reported positions in microseconds, 0 for none. The player's threads read only
    // this copy, never the model records it comes from.
    void setEndBound(long long us);

    // Under positionMutex, for the GUI thread.
    long long playerPosition() const;
    int playerStatus() const;

    // The controller's bookkeeping; GUI thread only.
    Controller& controller;
    const Playback::Object* playback;
    boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player;
    int stage = Controller::NoPlayer;
    bool movingMarker = false;
    bool upToDate = false;
    bool streamsHanded = false;
    bool observing = false;
    bool renderersBound = false;
    bool halted = false; // told to stop at once; no task has reached the player since

private:
    Korrin::RefCountImpl refCount;
    Korrin::Util::Scheduler<Engine> scheduler;
    bool controllerGone = false;
    mutable QMutex positionMutex;
    long long position = 0; // µs, no further than endBound
    int status = 0;
    long long endBound = 0; // µs; 0: no bound
    QMutex rendererMutex;
    Korrin::Player::IVideoRenderer* videoRenderer = nullptr;
    Korrin::Player::IAudioRenderer* audioRenderer = nullptr;
    std::atomic<bool> videoBlocked { false }; // written under positionMutex, read under rendererMutex
};

} // namespace Playback
