#include "PlaybackRun.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>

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
    IAudioRenderer* output = nullptr;
    if (m_streams.audio && m_streams.audioRenderer) {
        m_ring = std::make_unique<AudioRing>(m_streams.startUs);
        if (m_streams.audioRenderer->Initialize(m_ring.get())) {
            m_streams.audioRenderer->SetStartingPosition(m_streams.startUs);
            output = m_streams.audioRenderer.get();
        } else {
            m_ring.reset();
        }
    }
    if (m_streams.video)
        m_videoReader = std::thread([this] { readVideo(); });
    if (m_streams.audio) {
        m_audioReader = std::thread([this] { readAudio(); });
    }
    {
        // The clock starts once the first frame is at hand and the output has sound in its ring, so that neither the
        // picture nor the output's clock runs ahead of the other at the start.
        RunLock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(5), [this, output] {
            const bool video = !m_streams.video || m_videoRead || !m_frames.empty();
            const bool audio = !output || m_audioRead || m_ring->Buffered() >= kPrefillBytes;
            return m_stop || m_failed || (video && audio);
        });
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
    m_wake.notify_all();
    m_presenter = std::thread([this] { present(); });
}

PlaybackRun::~PlaybackRun()
{
    {
        const RunLock lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_ring)
        m_ring->Close();
    if (m_presenter.joinable())
        m_presenter.join();
    if (m_videoReader.joinable())
        m_videoReader.join();
    if (m_audioReader.joinable())
        m_audioReader.join();
    if (m_streams.audioRenderer)
        m_streams.audioRenderer->Stop();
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

void PlaybackRun::readVideo()
{
    const std::size_t ahead = std::max(1u, m_streams.bufferFrames);
    for (;;) {
        {
            RunLock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_frames.size() < ahead; });
            if (m_stop)
                return;
        }
        boost::intrusive_ptr<Proc::IDataVideo> frame;
        try {
            frame = m_streams.video->Read();
        } catch (...) {
            fail("Reading the video to play failed");
            return;
        }
        {
            const RunLock lock(m_mutex);
            if (frame)
                m_frames.push_back(frame);
            else
                m_videoRead = true;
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

bool PlaybackRun::late(Proc::IDataVideo& frame, long long now) const
{
    // Its successor is due already, or its own span is over: its time passed by a frame or more.
    if (!m_frames.empty() && m_frames.front()->GetTime() <= now)
        return true;
    return now - std::max(frame.GetTime(), m_streams.startUs) >= spanOf(frame);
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
        if (!m_frames.empty()) {
            const boost::intrusive_ptr<Proc::IDataVideo> frame = m_frames.front();
            if (frame->GetTime() > now) {
                if (m_lateFrame) { // a gap in the stream: the late frame is still the one to show
                    showLate(lock);
                    continue;
                }
                waitFor(lock, frame->GetTime() - now);
                continue;
            }
            m_frames.pop_front();
            m_wake.notify_all(); // room for the reader
            if (m_lateFrame) { // a newer frame came: the one held back is dropped
                m_lateFrame.reset();
                ++m_dropped;
            }
            // A late frame is held back: a newer frame may come in time to be shown instead.
            if (late(*frame, now)) {
                m_lateFrame = frame;
                m_lateSince = now;
                continue;
            }
            lock.unlock();
            show(frame);
            continue;
        }
        // The frame held back is shown when no newer one came within its span (the reading is slower than the clock),
        // or the stream ended on it.
        if (m_lateFrame) {
            const long long span = spanOf(*m_lateFrame);
            if (m_videoRead || now - m_lateSince >= span) {
                showLate(lock);
                continue;
            }
            waitFor(lock, m_lateSince + span - now);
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
