#include "PlaybackRun.h"

#include "Korrin/Core/ThreadName.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>

namespace Korrin {
namespace Player {

namespace {

using RunLock = std::unique_lock<std::mutex>;

constexpr long long kPaceUs = 40000; // position reports without video
constexpr long long kAheadUs = 1000000; // sound read ahead of the clock without an output
constexpr long long kLongestWaitUs = 20000; // the presenter looks again at least this often
constexpr long long kLateUs = 100000; // a picture out of time by this much means the reading cannot keep up
constexpr long long kFrameUs = 40000; // the span of a frame that gives none
constexpr std::size_t kPrefillBytes = AudioRing::kBytesPerSecond / 5;
constexpr std::chrono::seconds kLongestPrefill(5); // the start waits no longer for the sound

long long EndOf(Proc::IData& data)
{
    return data.GetTime() + std::max<long long>(data.GetLength(), 0);
}

long long spanOf(Proc::IData& frame)
{
    return frame.GetLength() > 0 ? frame.GetLength() : kFrameUs;
}

} // namespace

PlaybackRun::PlaybackRun(const Streams& streams, Listener& listener)
    : m_streams(streams)
    , m_listener(listener)
    , m_videoEnd(streams.shownUntil >= 0 ? streams.shownUntil : streams.startUs)
{
    if (m_streams.audio && m_streams.audioRenderer) {
        m_ring = std::make_unique<AudioRing>(m_streams.startUs);
        if (m_streams.audioRenderer->Initialize(m_ring.get()))
            m_streams.audioRenderer->SetStartingPosition(m_streams.startUs);
        else
            m_ring.reset();
    }
    if (m_streams.video)
        m_videoReader = std::thread([this] {
            Core::NameThisThread("player-video");
            readVideo();
        });
    if (m_streams.audio) {
        m_audioReader = std::thread([this] {
            Core::NameThisThread("player-audio");
            readAudio();
        });
    }
}

void PlaybackRun::start()
{
    IAudioRenderer* output = m_ring ? m_streams.audioRenderer.get() : nullptr;
    {
        // The clock starts once the first frame is at hand and the output has sound in its ring, so that neither the
        // picture nor the output's clock runs ahead of the other at the start.
        RunLock lock(m_mutex);
        const auto soundDue = std::chrono::steady_clock::now() + kLongestPrefill;
        // The first frame however long its read takes: a movie decoded again from a key frame far back takes seconds
        // on a slow machine, and a clock that ran meanwhile would have the pictures of that time passed over.
        m_wake.wait(
            lock, [this] { return m_stop || m_failed || !m_streams.video || m_videoRead || !m_frames.empty(); });
        // The sound for a while at most: an output started short of it plays silence first.
        m_wake.wait_until(lock, soundDue, [this, output] {
            return m_stop || m_failed || !output || m_audioRead || m_ring->Buffered() >= kPrefillBytes;
        });
        if (m_stop)
            return; // halted: the clock never runs
        if (!m_frames.empty())
            m_opening = m_frames.front(); // shown however late the presenter comes to it
    }
    if (output) {
        if (!output->Start()) {
            output = nullptr;
            m_ring->Close(); // the reader goes on at the clock's pace
        }
    }
    {
        const RunLock lock(m_mutex);
        m_clock = std::make_unique<PlaybackClock>(m_streams.startUs, output);
    }
    m_shownAt = Util::SteadyTime::Now(); // the picture at the start is on show from now
    m_wake.notify_all();
    m_presenter = std::thread([this] {
        Core::NameThisThread("player-present");
        present();
    });
}

PlaybackRun::~PlaybackRun()
{
    halt();
    if (m_presenter.joinable())
        m_presenter.join();
    if (m_videoReader.joinable())
        m_videoReader.join();
    if (m_audioReader.joinable())
        m_audioReader.join();
    if (m_streams.audioRenderer)
        m_streams.audioRenderer->Stop();
}

void PlaybackRun::halt()
{
    {
        const RunLock lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_ring)
        m_ring->Close();
}

void PlaybackRun::fail(const char* what)
{
    LOG(ERROR) << what << ": " << boost::current_exception_diagnostic_information();
    {
        const RunLock lock(m_mutex);
        m_failed = true;
    }
    m_wake.notify_all();
}

long long PlaybackRun::clockNow()
{
    PlaybackClock* clock = nullptr;
    {
        const RunLock lock(m_mutex);
        clock = m_clock.get();
    }
    // The clock asks the audio renderer: never with the run's lock held.
    return clock ? clock->Now() : -1;
}

bool PlaybackRun::moveOn(long long nextUs, long long spanUs, long long now)
{
    const long long target = m_pacing.moveTarget(nextUs, spanUs, now, m_streams.video->GetDuration());
    if (target < 0)
        return false;
    {
        const RunLock lock(m_mutex);
        m_moving = true;
    }
    // The frames read ahead stay: those still in time are shown while the stream moves.
    m_streams.video->RequestSeek(target, nullptr);
    m_streams.video->DoSeek();
    return true;
}

void PlaybackRun::readVideo()
{
    const std::size_t ahead = std::max(1u, m_streams.bufferFrames);
    long long next = m_streams.shownUntil >= 0 ? m_streams.shownUntil : m_streams.startUs;
    long long span = kFrameUs; // of the frame read last
    for (;;) {
        {
            RunLock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_frames.size() < ahead; });
            if (m_stop)
                return;
        }
        {
            const RunLock lock(m_mutex);
            m_readStarted = Util::SteadyTime::Now();
            m_reading = true;
        }
        boost::intrusive_ptr<Proc::IDataVideo> frame;
        const long long before = clockNow();
        bool moved = false;
        try {
            moved = before >= 0 && moveOn(next, span, before);
            frame = m_streams.video->Read();
        } catch (...) {
            fail("Reading the video to play failed");
            return;
        }
        const long long after = before >= 0 ? clockNow() : -1;
        if (before >= 0) {
            if (moved)
                m_pacing.moveTook(after - before);
            else
                m_pacing.readTook(after - before);
        }
        if (frame) {
            next = EndOf(*frame);
            span = spanOf(*frame);
        }
        // Whether the next read moves on, or brings a frame nearer the clock in time or on the way to it, as far as is
        // known now: the presenter holds a late frame back for it.
        const bool moveComing
            = frame && after >= 0 && m_pacing.moveTarget(next, span, after, m_streams.video->GetDuration()) >= 0;
        const bool nearerComing = frame && after >= 0 && m_pacing.nearerComes(next, span, after);
        {
            const RunLock lock(m_mutex);
            if (frame)
                m_frames.push_back(frame);
            else
                m_videoRead = true;
            m_moving = moveComing;
            m_nearerComing = nearerComing;
            m_reading = false;
            if (moved)
                m_landed = frame;
        }
        m_wake.notify_all();
        if (!frame)
            return;
    }
}

void PlaybackRun::readAudio()
{
    for (;;) {
        boost::intrusive_ptr<Proc::IDataAudio> chunk;
        try {
            chunk = m_streams.audio->Read();
        } catch (...) {
            fail("Reading the sound to play failed");
            return;
        }
        if (!chunk) {
            {
                const RunLock lock(m_mutex);
                m_audioRead = true;
            }
            m_wake.notify_all();
            return;
        }
        const Conf::SampleInfo info = chunk->GetSampleInfo();
        const std::size_t bytes = static_cast<std::size_t>(std::max(chunk->GetSampleCount(), 0)) * 4;
        {
            const RunLock lock(m_mutex);
            if (m_stop)
                return;
            m_audioEnd = std::max(m_audioEnd, EndOf(*chunk));
        }
        if (info.sampleRate != 48000 || info.channelLayout.layout != Conf::CH_LAYOUT_STEREO
            || info.sampleFormat.format != Conf::SAMPLE_FMT_S16) {
            LOG(ERROR) << "The sound to play is not 48 kHz 16-bit stereo";
            const RunLock lock(m_mutex);
            m_failed = true;
            m_wake.notify_all();
            return;
        }
        if (m_ring && m_ring->Push(chunk->GetData(0), bytes)) {
            m_wake.notify_all(); // the output may wait for its first sound
            continue;
        }
        // Without a playing output the sound is read at the clock's pace, so that its end is known in time.
        for (;;) {
            PlaybackClock* clock = nullptr;
            {
                RunLock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || m_clock != nullptr; });
                if (m_stop)
                    return;
                clock = m_clock.get();
            }
            if (chunk->GetTime() <= clock->Now() + kAheadUs)
                break;
            RunLock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }
}

bool PlaybackRun::waitFor(std::unique_lock<std::mutex>& lock, long long us)
{
    const long long wait = std::max<long long>(1000, std::min(us, kLongestWaitUs));
    m_wake.wait_for(lock, std::chrono::microseconds(wait));
    return !m_stop;
}

bool PlaybackRun::finished(long long now) const
{
    const bool videoDone = !m_streams.video || (m_videoRead && m_frames.empty() && now >= m_videoEnd);
    const bool audioDone = !m_streams.audio || (m_audioRead && now >= m_audioEnd);
    return videoDone && audioDone;
}

void PlaybackRun::drop(Proc::IDataVideo& frame)
{
    ++m_dropped;
    // Its time went by all the same: the picture is not waited for up to there.
    m_videoEnd = std::max(m_videoEnd, EndOf(frame));
}

FramePacing::Taking PlaybackRun::taking(Proc::IDataVideo& frame, long long now, long long still) const
{
    FramePacing::Taking taking;
    taking.fromUs = std::max(frame.GetTime(), m_streams.startUs);
    taking.spanUs = spanOf(frame);
    taking.landed = &frame == m_landed.get();
    taking.nowUs = now;
    taking.stillUs = still;
    // A newer frame is not waited for once its read takes longer than the screen may stand still.
    const bool readOverdue
        = m_reading && (Util::SteadyTime::Now() - m_readStarted).Microseconds() >= FramePacing::kStillestUs;
    taking.moving = m_moving || (m_nearerComing && !readOverdue);
    return taking;
}

void PlaybackRun::show(const boost::intrusive_ptr<Proc::IDataVideo>& frame)
{
    {
        const RunLock lock(m_mutex);
        m_videoEnd = EndOf(*frame);
    }
    if (m_waiting) {
        m_waiting = false;
        m_listener.waitingForData(false);
    }
    m_shownAt = Util::SteadyTime::Now();
    m_listener.frameDue(frame, std::max(frame->GetTime(), m_streams.startUs));
}

void PlaybackRun::showLate(std::unique_lock<std::mutex>& lock)
{
    const boost::intrusive_ptr<Proc::IDataVideo> frame = std::move(m_lateFrame);
    m_lateFrame.reset();
    lock.unlock();
    show(frame);
}

void PlaybackRun::present()
{
    long long nextReport = m_streams.startUs;
    for (;;) {
        // The clock asks the audio renderer: never with the run's lock held.
        const long long now = m_clock->Now();
        RunLock lock(m_mutex);
        if (m_stop)
            return;
        if (m_failed) {
            lock.unlock();
            if (m_streams.audioRenderer)
                m_streams.audioRenderer->Stop();
            m_listener.runEnded(true);
            return;
        }
        const long long still = (Util::SteadyTime::Now() - m_shownAt).Microseconds();
        if (!m_frames.empty()) {
            const boost::intrusive_ptr<Proc::IDataVideo> frame = m_frames.front();
            if (m_lateFrame) { // a newer frame came: the one held back is dropped
                drop(*m_lateFrame);
                m_lateFrame.reset();
            }
            if (frame->GetTime() > now) {
                waitFor(lock, frame->GetTime() - now);
                continue;
            }
            m_frames.pop_front();
            m_wake.notify_all(); // room for the reader
            FramePacing::Taking taken = taking(*frame, now, still);
            taken.newerDue = !m_frames.empty() && m_frames.front()->GetTime() <= now;
            taken.opening = frame == m_opening;
            m_opening.reset();
            switch (FramePacing::judge(taken)) {
            case FramePacing::Verdict::Show:
                lock.unlock();
                show(frame);
                continue;
            case FramePacing::Verdict::Drop:
                drop(*frame);
                continue;
            case FramePacing::Verdict::HoldBack:
                m_lateFrame = frame;
                continue;
            }
        }
        if (m_lateFrame) {
            if (FramePacing::showHeldBack(taking(*m_lateFrame, now, still), m_videoRead)) {
                showLate(lock);
                continue;
            }
            // Until the screen stood still long enough; then for a newer frame, which wakes it, or the read overdue.
            waitFor(lock, still < FramePacing::kStillestUs ? FramePacing::kStillestUs - still : kLongestWaitUs);
            continue;
        }
        if (m_streams.video && !m_videoRead && !m_waiting && now > m_videoEnd + kLateUs) {
            m_waiting = true;
            lock.unlock();
            m_listener.waitingForData(true);
            continue;
        }
        if (!m_streams.video && now >= nextReport) {
            nextReport = now + kPaceUs;
            lock.unlock();
            m_listener.positionReached(now);
            continue;
        }
        if (finished(now)) {
            lock.unlock();
            if (m_dropped > 0)
                LOG(INFO) << "Playing dropped " << m_dropped << " late frames";
            if (m_streams.audioRenderer)
                m_streams.audioRenderer->Stop();
            m_listener.runEnded(false);
            return;
        }
        waitFor(lock, m_streams.video ? kLongestWaitUs : nextReport - now);
    }
}

} // namespace Player
} // namespace Korrin
