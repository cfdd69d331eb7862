// Korrin::Player::PlayerCoreImpl: plays a video and an audio stream through its renderers, and reports position and
// status to its observers. Every `...Sync` call returns when done; calls on one core are serialised. Created, driven
// and dropped on task-pool threads; dropping a playing core stops and joins its threads, and nothing is reported
// after that.
//
// Positioning and stepping read and show the frame covering the position; a picture can be put on show without
// streams. Playing runs on threads of the core (see PlaybackRun): frames are shown when the clock reaches them, the
// clock being the audio renderer's position while it plays, otherwise the steady clock; the clock never waits for the
// picture: a frame read too late for its time is dropped and a reading that falls behind is moved on to the clock, so
// the picture keeps to the sound at any load (see FramePacing). Playing starts with the frame covering the position:
// the one on show when positioning or a step has just read it, else it is read again. When every stream has played out
// the core reports EndReached once and stops; a read that throws is logged and reported as Error, then EndReached.
// Starting without streams reports Buffering.
//
// A stop can overtake the calls before it: RequestStop, from any thread, never waits. The run playing halts where it
// stands, as does a start still waiting for its first frame; a start that comes after the request does not play.
// The request holds until the StopSync that follows it, which ends the run as ever.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Player/IPlayerControl.h"
#include "Korrin/Player/IPlayerEventObserver.h"
#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/Proc/IStream.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace Korrin {
namespace Player {

class PlaybackRun;

class PlayerCoreImpl : public virtual IRefCountable, public IPlayerControl
{
public:
    PlayerCoreImpl(); // never throws
    ~PlayerCoreImpl() override;
    PlayerCoreImpl(const PlayerCoreImpl&) = delete;
    PlayerCoreImpl& operator=(const PlayerCoreImpl&) = delete;

    long AddRef() const override { return m_refCount.AddRef(); }
    long GetRefCount() const override { return m_refCount.GetRefCount(); }
    long Release() const override;

    // The renderers, attached once after creation; neither throws.
    virtual void SetVideoRenderer(boost::intrusive_ptr<IVideoRenderer> renderer);
    virtual void SetAudioRenderer(boost::intrusive_ptr<IAudioRenderer> renderer);
    virtual IPlayerEventSender* GetEventSender();

    virtual void StopSync();
    virtual void StartSync();
    // Never waits, and may come while another call runs: nothing is shown or reported, and no sound heard, from
    // now until the next StopSync, and no StartSync before that plays.
    virtual void RequestStop();
    virtual void SetBufferSize(unsigned int frames);
    // Seeks both streams to `us` and shows the video frame covering it; the position is `us`.
    virtual void SetPositionSync(long long us);
    virtual Statuses GetStatus() const;
    virtual void GoToNextFrameSync();
    virtual void GoToPrevFrameSync();
    // Takes the streams (either may be null; null and null let them go). Does not seek.
    virtual void SetStreamsSync(
        boost::intrusive_ptr<Proc::IStreamVideo> video, boost::intrusive_ptr<Proc::IStreamAudio> audio);
    virtual boost::intrusive_ptr<Proc::IDataVideo> GetCurrentImage() const;
    // Shows `frame` without streams and makes it the current picture.
    virtual void SetImageSync(boost::intrusive_ptr<Proc::IDataVideo> frame);

    long long GetPosition() const;

protected:
    // Shows a frame read from the video stream: the renderer draws it, it becomes the current picture, the position
    // becomes `position`, and the observers hear of it. `streamFollows`: the stream's next read is the frame after
    // it. Called without the state lock held.
    void show(const boost::intrusive_ptr<Proc::IDataVideo>& frame, long long position, bool streamFollows);
    boost::intrusive_ptr<Proc::IStreamVideo> currentVideo() const;
    void setStatus(Statuses status);

private:
    class RunListener;
    // Ends a run, if one is on: joins its threads and stops the sound. Without the state lock.
    void stopRun();
    // Moves the video so that its next read starts at `us`, unless it is there already.
    static void placeVideo(Proc::IStreamVideo& video, long long us);

    class EventSender : public IPlayerEventSender
    {
    public:
        void RegisterObserver(IPlayerEventObserver* observer) override;
        void UnregisterObserver(IPlayerEventObserver* observer) override;
        void reportPosition(long long us);
        void reportStatus(Statuses status);

    private:
        std::recursive_mutex m_mutex; // held while reporting, so unregistering waits for a running report
        std::vector<IPlayerEventObserver*> m_observers;
    };

    RefCountImpl m_refCount;
    std::recursive_mutex m_syncMutex; // one `...Sync` call at a time
    mutable std::recursive_mutex m_mutex; // the state below; never held while a renderer or observer is called
    EventSender m_events;
    boost::intrusive_ptr<IVideoRenderer> m_videoRenderer;
    boost::intrusive_ptr<IAudioRenderer> m_audioRenderer;
    boost::intrusive_ptr<Proc::IStreamVideo> m_video;
    boost::intrusive_ptr<Proc::IStreamAudio> m_audio;
    boost::intrusive_ptr<Proc::IDataVideo> m_image;
    bool m_videoAfterImage = false; // the video stream's next read is the frame after m_image
    long long m_position = 0;
    unsigned int m_bufferSize = 0;
    Statuses m_status = Stopped;
    std::unique_ptr<RunListener> m_listener;
    std::unique_ptr<PlaybackRun> m_run; // while playing; touched only under m_syncMutex
    std::mutex m_stopMutex; // the two below; taken alone, never while waiting for anything
    PlaybackRun* m_liveRun = nullptr; // the run being started or playing, for RequestStop
    bool m_stopRequested = false; // by RequestStop, until the next StopSync
};

} // namespace Player
} // namespace Korrin
