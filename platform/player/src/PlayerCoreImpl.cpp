/*
 * Plays a video and an audio stream by handing them to a PlaybackRun, and seeks, steps or shows a
 * single picture itself once the run has been ended. Calls that start, stop, seek or step hold
 * m_syncMutex throughout, so they take effect one after another. The run reports back through
 * RunListener on its presenting thread; m_mutex therefore guards the fields both sides touch, and
 * is let go before renderers or observers are called. m_stopMutex covers just the stop flag and
 * the pointer to the live run, which lets a stop get through while another call is busy.
 */
#include "Korrin/Player/PlayerCoreImpl.h"

#include "PlaybackRun.h"

#include <algorithm>

namespace Korrin {
namespace Player {

using CoreLock = std::lock_guard<std::recursive_mutex>;

void PlayerCoreImpl::EventSender::RegisterObserver(IPlayerEventObserver* observer)
{
    const CoreLock lock(m_mutex);
    // Null and an observer already listed are ignored, so nobody is called twice for one report.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void PlayerCoreImpl::EventSender::UnregisterObserver(IPlayerEventObserver* observer)
{
    const CoreLock lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// The observers are called from a copy of the list, with the lock held. The mutex is recursive, so
// an observer may register or unregister inside its callback without upsetting the loop; the
// change counts from the next report. On another thread, UnregisterObserver waits until the report
// is over.
void PlayerCoreImpl::EventSender::reportPosition(long long us)
{
    const CoreLock lock(m_mutex);
    const std::vector<IPlayerEventObserver*> observers = m_observers;
    for (IPlayerEventObserver* observer : observers)
        observer->HandlePosChange(us);
}

void PlayerCoreImpl::EventSender::reportStatus(Statuses status)
{
    const CoreLock lock(m_mutex);
    const std::vector<IPlayerEventObserver*> observers = m_observers;
    for (IPlayerEventObserver* observer : observers)
        observer->HandleStatusChange(status);
}

// What a run tells the core, on the run's presenting thread.
class PlayerCoreImpl::RunListener final : public PlaybackRun::Listener
{
public:
    explicit RunListener(PlayerCoreImpl& core)
        : m_core(core)
    { }

    void frameDue(const boost::intrusive_ptr<Proc::IDataVideo>& frame, long long position) override
    {
        // False because the run reads ahead: the stream no longer stands right after this frame,
        // so a later start has to place it again.
        m_core.show(frame, position, false);
    }

    void positionReached(long long us) override
    {
        {
            const CoreLock lock(m_core.m_mutex);
            m_core.m_position = us;
        }
        m_core.m_events.reportPosition(us);
    }

    void waitingForData(bool waiting) override { m_core.setStatus(waiting ? Buffering : Playing); }

    void runEnded(bool failed) override
    {
        if (failed)
            m_core.setStatus(Error);
        m_core.setStatus(EndReached);
    }

private:
    PlayerCoreImpl& m_core;
};

PlayerCoreImpl::PlayerCoreImpl()
    : m_listener(new RunListener(*this))
{ }

PlayerCoreImpl::~PlayerCoreImpl()
{
    // The run has to go while the listener and the fields its callbacks use still exist.
    const CoreLock call(m_syncMutex);
    stopRun();
}

long PlayerCoreImpl::Release() const
{
    // Kept in a local, since no member may be read after the delete.
    const long left = m_refCount.Release();
    if (left == 0)
        delete this;
    return left;
}

void PlayerCoreImpl::SetVideoRenderer(boost::intrusive_ptr<IVideoRenderer> renderer)
{
    const CoreLock lock(m_mutex);
    m_videoRenderer = std::move(renderer);
}

void PlayerCoreImpl::SetAudioRenderer(boost::intrusive_ptr<IAudioRenderer> renderer)
{
    // Picked up by the next StartSync, whereas show() looks up the video renderer anew for each
    // frame.
    const CoreLock lock(m_mutex);
    m_audioRenderer = std::move(renderer);
}

IPlayerEventSender* PlayerCoreImpl::GetEventSender()
{
    return &m_events;
}

void PlayerCoreImpl::setStatus(Statuses status)
{
    {
        const CoreLock lock(m_mutex);
        // An unchanged status is not reported again. The test and the change share one lock, so
        // two threads setting the same status cause one report.
        if (m_status == status)
            return;
        m_status = status;
    }
    m_events.reportStatus(status);
}

// Clears m_liveRun before destroying the run, so RequestStop cannot halt one that is gone. Call it
// with m_syncMutex held but not m_mutex, which the run's callbacks take on the presenting thread.
void PlayerCoreImpl::stopRun()
{
    {
        const std::lock_guard<std::mutex> lock(m_stopMutex);
        m_liveRun = nullptr;
    }
    m_run.reset();
}

// Takes neither m_syncMutex nor m_mutex, so it does not wait for a start or seek in progress. The
// request stays set until StopSync clears it; until then StartSync begins no playback.
void PlayerCoreImpl::RequestStop()
{
    const std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stopRequested = true;
    if (m_liveRun)
        m_liveRun->halt();
}

void PlayerCoreImpl::StopSync()
{
    const CoreLock call(m_syncMutex);
    {
        const std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopRequested = false;
    }
    const bool running = m_run != nullptr;
    stopRun();
    // Without a run to end, the audio renderer is stopped directly. Position and picture are kept,
    // so the next start goes on from there.
    if (!running) {
        boost::intrusive_ptr<IAudioRenderer> audio;
        {
            const CoreLock lock(m_mutex);
            audio = m_audioRenderer;
        }
        if (audio)
            audio->Stop();
    }
    setStatus(Stopped);
}

void PlayerCoreImpl::StartSync()
{
    const CoreLock call(m_syncMutex);
    // A run that has reached its end still counts here, until a call that uses stopRun() removes
    // it.
    if (m_run)
        return;
    PlaybackRun::Streams streams;
    {
        const CoreLock lock(m_mutex);
        streams.video = m_video;
        streams.audio = m_audio;
        streams.audioRenderer = m_audioRenderer;
        streams.startUs = m_position;
        streams.bufferFrames = m_bufferSize;
        // The picture on show covers the start and the stream reads on after it: the run goes on from there.
        if (m_video && m_image && m_videoAfterImage && m_image->GetTime() <= m_position
            && m_position < m_image->GetTime() + m_image->GetLength())
            streams.shownUntil = m_image->GetTime() + m_image->GetLength();
        m_videoAfterImage = false; // the run reads ahead
    }
    if (!streams.video && !streams.audio) {
        setStatus(Buffering); // nothing to play until streams come
        return;
    }
    // A negative shownUntil means the picture does not cover the start. With a picture at 40000
    // lasting 40000 and a position of 50000, shownUntil is 80000 and the video is not sought; at
    // position 80000 the picture is over and the stream is placed there.
    if (streams.video && streams.shownUntil < 0)
        placeVideo(*streams.video, streams.startUs);
    if (streams.audio) {
        streams.audio->RequestSeek(streams.startUs, nullptr);
        streams.audio->DoSeek();
    }
    {
        const std::lock_guard<std::mutex> lock(m_stopMutex);
        if (m_stopRequested)
            return; // a stop came first
    }
    setStatus(Playing);
    m_run.reset(new PlaybackRun(streams, *m_listener));
    {
        // From here a stop requested halts the run, also while it waits for its first frame.
        const std::lock_guard<std::mutex> lock(m_stopMutex);
        // Catches a stop that came after the check above but before the run was published here.
        // Later ones reach the run through m_liveRun, so halt() may come before start().
        m_liveRun = m_run.get();
        if (m_stopRequested)
            m_run->halt();
    }
    m_run->start();
}

void PlayerCoreImpl::SetBufferSize(unsigned int frames)
{
    const CoreLock lock(m_mutex);
    m_bufferSize = frames;
}

long long PlayerCoreImpl::GetPosition() const
{
    const CoreLock lock(m_mutex);
    return m_position;
}

// `streamFollows` says whether the video stream now stands right after `frame`, which lets
// StartSync go on without a seek. `frame` must not be null. Runs on the presenting thread as well
// as on the callers' threads.
void PlayerCoreImpl::show(const boost::intrusive_ptr<Proc::IDataVideo>& frame, long long position, bool streamFollows)
{
    boost::intrusive_ptr<IVideoRenderer> renderer;
    {
        const CoreLock lock(m_mutex);
        m_image = frame;
        m_videoAfterImage = streamFollows;
        m_position = position;
        renderer = m_videoRenderer;
    }
    // Renderers are called without the core's lock held.
    if (renderer) {
        renderer->PrepareForRender(frame->GetWidth(), frame->GetHeight());
        renderer->DisplayImage(frame);
    }
    m_events.reportPosition(position);
}

// Spares the seek when the stream already stands at `us`, as when stepping forward repeatedly
// through adjoining frames.
void PlayerCoreImpl::placeVideo(Proc::IStreamVideo& video, long long us)
{
    if (video.GetPosition() == us)
        return;
    video.RequestSeek(us, nullptr);
    video.DoSeek();
}

void PlayerCoreImpl::SetPositionSync(long long us)
{
    const CoreLock call(m_syncMutex);
    stopRun();
    boost::intrusive_ptr<Proc::IStreamVideo> video;
    boost::intrusive_ptr<Proc::IStreamAudio> audio;
    {
        const CoreLock lock(m_mutex);
        // Stored before reading, so the position holds even if there is no video or no frame comes
        // back.
        m_position = us;
        m_videoAfterImage = false; // until a frame is read after the seek
        video = m_video;
        audio = m_audio;
    }
    if (audio) {
        audio->RequestSeek(us, nullptr);
        audio->DoSeek();
    }
    if (!video)
        return;
    video->RequestSeek(us, nullptr);
    video->DoSeek();
    // The position shown is the one asked for, not the frame's start, so it may lie in the middle
    // of the frame.
    if (const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read())
        show(frame, us, true);
}

PlayerCoreImpl::Statuses PlayerCoreImpl::GetStatus() const
{
    const CoreLock lock(m_mutex);
    return m_status;
}

// Seeks to the end of the picture on show: one at 40000 lasting 40000 gives 80000. A length of 0
// counts as 1, so the target still moves past the picture's start. Without a picture, the next
// frame is read from wherever the stream stands. If no frame comes, picture and position stay as
// they were.
void PlayerCoreImpl::GoToNextFrameSync()
{
    const CoreLock call(m_syncMutex);
    stopRun();
    const boost::intrusive_ptr<Proc::IStreamVideo> video = currentVideo();
    if (!video)
        return;
    setStatus(Stepping);
    boost::intrusive_ptr<Proc::IDataVideo> current;
    {
        const CoreLock lock(m_mutex);
        current = m_image;
        m_videoAfterImage = false;
    }
    // The frame after the one on show, wherever a run left the stream.
    if (current)
        placeVideo(*video, current->GetTime() + std::max<long long>(current->GetLength(), 1));
    if (const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read())
        show(frame, frame->GetTime(), true);
}

void PlayerCoreImpl::GoToPrevFrameSync()
{
    const CoreLock call(m_syncMutex);
    stopRun();
    const boost::intrusive_ptr<Proc::IStreamVideo> video = currentVideo();
    if (!video)
        return;
    setStatus(Stepping);
    long long target = 0;
    {
        const CoreLock lock(m_mutex);
        // One microsecond before the picture's start falls in the frame before it when the two
        // adjoin: 80000 gives 79999. At the start of the stream the target stays 0.
        target = std::max<long long>(0, (m_image ? m_image->GetTime() : m_position) - 1);
        m_videoAfterImage = false;
    }
    video->RequestSeek(target, nullptr);
    video->DoSeek();
    if (const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read())
        show(frame, frame->GetTime(), true);
}

boost::intrusive_ptr<Proc::IStreamVideo> PlayerCoreImpl::currentVideo() const
{
    const CoreLock lock(m_mutex);
    return m_video;
}

void PlayerCoreImpl::SetStreamsSync(
    boost::intrusive_ptr<Proc::IStreamVideo> video, boost::intrusive_ptr<Proc::IStreamAudio> audio)
{
    const CoreLock call(m_syncMutex);
    stopRun();
    const CoreLock lock(m_mutex);
    m_video = std::move(video);
    m_audio = std::move(audio);
    // The picture on show came from the earlier streams, so the next start must seek in the new
    // ones. The position is kept.
    m_videoAfterImage = false;
}

boost::intrusive_ptr<Proc::IDataVideo> PlayerCoreImpl::GetCurrentImage() const
{
    const CoreLock lock(m_mutex);
    return m_image;
}

void PlayerCoreImpl::SetImageSync(boost::intrusive_ptr<Proc::IDataVideo> frame)
{
    const CoreLock call(m_syncMutex);
    stopRun();
    boost::intrusive_ptr<IVideoRenderer> renderer;
    {
        const CoreLock lock(m_mutex);
        m_image = frame;
        // The picture need not come from the stream, so the next start seeks to m_position, which
        // this call leaves alone.
        m_videoAfterImage = false;
        renderer = m_videoRenderer;
    }
    if (renderer) {
        // A null frame has no size to prepare for, but is still handed to the renderer.
        if (frame)
            renderer->PrepareForRender(frame->GetWidth(), frame->GetHeight());
        renderer->DisplayImage(frame);
    }
}

} // namespace Player
} // namespace Korrin
