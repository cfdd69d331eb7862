// One run of a playing core, from its start to its stop or end: a video reading thread that reads frames ahead, an
// audio reading thread that fills the sound ring (or, without a playing output, keeps pace with the clock), and a
// presenting thread that shows each frame when the clock reaches it, reports positions, and ends the run when every
// stream has played out or a read failed. The picture follows the clock and the clock never waits for it (see
// FramePacing): a frame that comes late (a newer one is due already, or its own span is over) is dropped or held back
// for a newer one, and when the reading falls behind for good, the video reader moves it on to where the clock will
// be. A late frame is still shown when the screen stood still too long without one (a late picture beats none) or the
// stream ended on it. The run calls out without any lock held; its destructor stops and joins. A halt, from any
// thread, stops it where it stands without waiting for its threads: nothing more is shown or reported, the sound goes
// silent, and a start still waiting for its first frame returns at once without starting the clock.
#pragma once

#include "AudioRing.h"
#include "FramePacing.h"
#include "PlaybackClock.h"

#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Util/SteadyTime.h"

#include <boost/intrusive_ptr.hpp>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Korrin {
namespace Player {

class PlaybackRun
{
public:
    struct Streams
    {
        boost::intrusive_ptr<Proc::IStreamVideo> video;
        boost::intrusive_ptr<Proc::IStreamAudio> audio; // 48 kHz signed 16-bit stereo
        boost::intrusive_ptr<IAudioRenderer> audioRenderer;
        long long startUs = 0;
        unsigned int bufferFrames = 1;
        // At 0 or later: the picture on show covers the start and ends here, and the video stream reads on after it.
        // Otherwise the video stream is positioned at the start and the frame covering it is shown first.
        long long shownUntil = -1;
    };

    // What the run tells its core; called on the presenting thread.
    class Listener
    {
    public:
        // `position`: the frame's time, or the start for the frame that covers it.
        virtual void frameDue(const boost::intrusive_ptr<Proc::IDataVideo>& frame, long long position) = 0;
        virtual void positionReached(long long us) = 0; // without video, every 40 ms of the clock
        // The picture on show ran out and the next frame is late (true), or a frame came again (false).
        virtual void waitingForData(bool waiting) = 0;
        virtual void runEnded(bool failed) = 0; // the last call of the run
    protected:
        ~Listener() = default;
    };

    // The streams are positioned at `startUs` (the video after the picture on show, see `shownUntil`). Starts the
    // reading; the clock waits for start().
    PlaybackRun(const Streams& streams, Listener& listener);
    ~PlaybackRun(); // stops the output and joins the threads; no call to the listener runs after it

    // Returns once the clock runs: when the sound output has some sound and the first frame to show has been read, or
    // either stream has ended or failed; or at once when the run is halted. The first frame is waited for however long
    // its read takes, the sound for a few seconds at most. Called once, on the thread that made it.
    void start();
    // Any thread; waits for none of the run's threads. Nothing is shown, reported or heard from now on.
    void halt();

private:
    void readVideo();
    void readAudio();
    void present();
    void fail(const char* what);
    bool waitFor(std::unique_lock<std::mutex>& lock, long long us);
    bool finished(long long now) const;
    // Shows a frame on the presenting thread, without the lock held.
    void show(const boost::intrusive_ptr<Proc::IDataVideo>& frame);
    // Shows the frame held back, and leaves `lock` unlocked.
    void showLate(std::unique_lock<std::mutex>& lock);
    // What the presenter knows when it takes `frame` at `now`, the screen still for `still`. Under the lock.
    FramePacing::Taking taking(Proc::IDataVideo& frame, long long now, long long still) const;
    // Counts a frame that is not shown. Under the lock.
    void drop(Proc::IDataVideo& frame);
    // The clock, once it runs; -1 before. Without the lock held.
    long long clockNow();
    // Moves the video stream on to the clock when its next read, at `nextUs` for about `spanUs`, would come too late
    // at clock time `now`. On the video reader; returns whether it moved.
    bool moveOn(long long nextUs, long long spanUs, long long now);

    const Streams m_streams;
    Listener& m_listener;
    std::unique_ptr<AudioRing> m_ring; // while the output plays the sound

    std::mutex m_mutex; // the fields below
    std::unique_ptr<PlaybackClock> m_clock; // set once, before the presenter starts
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_failed = false;
    std::deque<boost::intrusive_ptr<Proc::IDataVideo>> m_frames;
    bool m_videoRead = false; // the reader reached the end
    long long m_videoEnd = 0; // end of the last frame shown, or the start
    bool m_audioRead = false;
    long long m_audioEnd = 0; // end of the last sound read

    boost::intrusive_ptr<Proc::IDataVideo> m_opening; // the frame at hand when the clock started, until it is taken
    boost::intrusive_ptr<Proc::IDataVideo> m_lateFrame; // a late frame held back, see present()
    bool m_moving = false; // the video reader moves the stream on and reads there, or is about to
    bool m_nearerComing = false; // the next read brings a frame in time, or nearer the clock than the last one
    bool m_reading = false; // the video reader reads, since `m_readStarted`
    Util::SteadyTime m_readStarted;
    boost::intrusive_ptr<Proc::IDataVideo> m_landed; // the frame read last after a move
    long long m_dropped = 0; // frames not shown since they came too late

    FramePacing m_pacing; // the video reader's own
    Util::SteadyTime m_shownAt; // the presenter's own: when the picture on show came, or the run started

    bool m_waiting = false; // the presenter's own: it reported waiting for a frame

    std::thread m_videoReader, m_audioReader, m_presenter;
};

} // namespace Player
} // namespace Korrin
