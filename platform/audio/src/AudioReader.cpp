/*
 * Gathers the sound of one take from an input that delivers on its own thread, for another thread
 * to read in pieces. captured() scales each delivery and holds it in m_history until the clock's
 * start can be matched to a frame number; place() then moves the take's part to m_samples, where
 * later deliveries go directly. Take() removes samples from there, Finish() sets the length by the
 * clock and waits for the last frames, and Stop() closes the input. m_mutex guards this shared
 * state.
 */
#include "Korrin/AudIO/AudioReader.h"

#include "InputLevel.h"

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Korrin {
namespace AudIO {

using Lock = std::lock_guard<std::mutex>;

void SimpleAudioTiming::Start()
{
    const Lock lock(m_mutex);
    m_start = Util::SteadyTime::Now();
    m_started = true;
}

void SimpleAudioTiming::Stop()
{
    const Lock lock(m_mutex);
    // m_started stays set: Finish() and place() skip a clock that is not started, and a take
    // finished after the clock's stop still needs its length.
    m_stop = Util::SteadyTime::Now();
}

Util::SteadyTime SimpleAudioTiming::GetStartTime() const
{
    const Lock lock(m_mutex);
    return m_start;
}

Util::SteadyTime SimpleAudioTiming::GetStopTime() const
{
    const Lock lock(m_mutex);
    return m_stop;
}

bool SimpleAudioTiming::IsStarted() const
{
    const Lock lock(m_mutex);
    return m_started;
}

// Opens the input at once, so its callbacks can run on the input's thread before this constructor
// ends. Without a backend, a uid or an opened capture the reader starts out ended, and Take()
// returns an empty result instead of waiting.
AudioReader::AudioReader(const std::shared_ptr<IAudioBackend>& backend, const AudioDeviceInfo& device, int quality,
    std::shared_ptr<InputLevel> level)
    : m_level(std::move(level))
{
    std::unique_ptr<IAudioCapture> capture;
    if (backend && !device.uid.empty())
        capture = backend->Open(
            device, FormatOfQuality(quality),
            [this](const int16_t* samples, std::size_t frames, int) { captured(samples, frames); }, [this] { lost(); });
    // Asked before the lock: an input that already delivers holds its own lock while it calls captured(), which takes
    // ours.
    CaptureFormat format = m_format;
    long long latencyUs = 0;
    if (capture) {
        format = capture->GetFormat();
        latencyUs = std::max<long long>(0, capture->GetLatency().count());
    }
    const Lock lock(m_mutex);
    m_format = format;
    m_latencyUs = latencyUs;
    m_capture = std::move(capture);
    // lost() may already have set m_ended during the opening, and that must not be undone.
    m_ended = m_ended || !m_capture;
    m_ready = true;
}

AudioReader::~AudioReader()
{
    Stop();
}

void AudioReader::SetTiming(boost::shared_ptr<IAudioTiming> timing)
{
    const Lock lock(m_mutex);
    m_timing = std::move(timing);
}

// Ends the take at the length the clock gives, waiting at most `bound` for frames still on their
// way, then closes the input. What is left in m_samples can still be fetched with Take().
void AudioReader::Finish(std::chrono::milliseconds bound)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ended && m_timing && m_timing->IsStarted() && m_format.sampleRate > 0) {
            // The take holds the time from the clock's start to now, from its first frame on.
            const long long elapsedUs
                = std::max(0LL, (Util::SteadyTime::Now() - m_timing->GetStartTime()).Microseconds());
            // 1.5 s at 44100 Hz make 66150 frames. Set before place(), which limits the history to
            // it.
            m_keep = elapsedUs * m_format.sampleRate / 1000000;
            place(true);
            // What the input handed over for the time after the stop is not part of the take.
            if (m_kept > m_keep) {
                const std::size_t channels = static_cast<std::size_t>(m_format.channels);
                // m_kept also counts frames Take() has removed, so only those still in m_samples
                // can be cut: with 1000 kept, 900 to keep and 60 left, 60 go and m_kept becomes
                // 940.
                const std::size_t surplus
                    = std::min(m_samples.size() / channels, static_cast<std::size_t>(m_kept - m_keep));
                m_samples.erase(m_samples.end() - static_cast<std::ptrdiff_t>(surplus * channels), m_samples.end());
                m_kept -= static_cast<long long>(surplus);
            }
            // An input that hands over nothing for a while has nothing more to hand over.
            const auto deadline = Util::SteadyTime::Now().Value() + bound;
            const auto over = [this] { return m_ended || m_interrupted || m_kept >= m_keep; };
            for (;;) {
                if (over())
                    break;
                const Util::SteadyTime start = m_timing->GetStartTime();
                const Util::SteadyTime quiet = m_delivered ? std::max(m_lastSound, start) : start;
                const auto allowed = m_delivered ? kSilenceBound : kFirstSoundWait;
                const auto until = std::min(deadline, (quiet + Util::SteadyTime::Duration(allowed)).Value());
                if (Util::SteadyTime::Now().Value() >= until)
                    break;
                // Sound that does not complete the take may come without a wake; the wait then
                // runs out and the next round works out the limit from the newer m_lastSound.
                m_arrived.wait_until(lock, until);
            }
            if (!over())
                LOG(WARNING) << "The audio input handed over " << m_kept << " of the take's " << m_keep
                             << " frames in time; the take ends with what came";
        }
    }
    Stop();
}

void AudioReader::Stop()
{
    // Moved out under the lock but destroyed after it: the destructor may wait for the input's
    // thread, which may itself be waiting for m_mutex in captured().
    std::unique_ptr<IAudioCapture> capture;
    {
        const Lock lock(m_mutex);
        if (!m_ended)
            place(true);
        capture = std::move(m_capture);
        m_ended = true;
    }
    capture.reset(); // no delivery runs after this
    m_arrived.notify_all();
}

AudioReader::InputFault AudioReader::CheckInput() const
{
    const Lock lock(m_mutex);
    if (m_lost)
        return InputFault::Lost;
    if (m_ended || !m_capture || !m_timing || !m_timing->IsStarted())
        return InputFault::None;
    const Util::SteadyTime quiet = std::max(m_lastSound, m_timing->GetStartTime());
    return (Util::SteadyTime::Now() - quiet).Value() >= kSilenceBound ? InputFault::Silent : InputFault::None;
}

bool AudioReader::IsOpen() const
{
    const Lock lock(m_mutex);
    return m_format.sampleRate > 0 && m_format.channels > 0;
}

long long AudioReader::KeptFrames() const
{
    const Lock lock(m_mutex);
    return m_kept;
}

CaptureFormat AudioReader::GetFormat() const
{
    const Lock lock(m_mutex);
    return m_format;
}

// Turns a moment into a frame number counted from the input's first frame; an earlier moment can
// give a negative one. With the origin at 4880000 us and 44100 Hz, 4930000 us is frame 2205. Needs
// m_mutex held and m_haveOrigin set.
long long AudioReader::frameAt(const Util::SteadyTime& at) const
{
    const long long sinceOriginUs = (at - Util::SteadyTime()).Microseconds() - m_originUs;
    return sinceOriginUs * m_format.sampleRate / 1000000;
}

// Fixes m_first once and moves the history from that frame on into the take. The caller holds
// m_mutex; `now` skips the settling wait, for when no further delivery may come.
void AudioReader::place(bool now)
{
    if (m_first >= 0 || !m_haveOrigin || !m_timing || !m_timing->IsStarted())
        return;
    // The pieces of a block an input hands over at once come one after the other: only the last piece of the block
    // that holds the clock's start tells when that sound was. A moment later the timing is known.
    if (!now && (!m_deliveredSinceStart || (Util::SteadyTime::Now() - m_firstDelivery).Value() < kSettle))
        return;
    m_first = std::max(m_historyStart, frameAt(m_timing->GetStartTime()));
    const std::size_t channels = static_cast<std::size_t>(m_format.channels);
    // m_first may lie beyond the history: all of it is skipped then, and captured() leaves out the
    // rest up to m_first.
    const long long skipped = std::min<long long>(m_first - m_historyStart, m_history.size() / channels);
    long long count = static_cast<long long>(m_history.size() / channels) - skipped;
    if (m_keep >= 0)
        count = std::clamp<long long>(m_keep, 0, count);
    const auto from = m_history.begin() + static_cast<std::ptrdiff_t>(skipped * static_cast<long long>(channels));
    m_samples.insert(
        m_samples.end(), from, from + static_cast<std::ptrdiff_t>(count * static_cast<long long>(channels)));
    m_kept += count;
    m_history.clear();
}

void AudioReader::captured(const int16_t* samples, std::size_t frames)
{
    const Util::SteadyTime arrived = Util::SteadyTime::Now();
    std::size_t channels = 0;
    long long begin = 0;
    {
        const Lock lock(m_mutex);
        m_lastSound = arrived;
        m_delivered = true;
        // Frames are counted even while the reader is still opening, as the origin is reckoned
        // from all frames delivered.
        begin = m_position;
        m_position += static_cast<long long>(frames);
        if (!m_ready) // still opening: the format is not known yet
            return;
        channels = static_cast<std::size_t>(m_format.channels);
    }
    std::vector<int16_t> scaled(samples, samples + frames * channels);
    if (m_level)
        m_level->Apply(scaled.data(), scaled.size());
    {
        const Lock lock(m_mutex);
        const long long end = begin + static_cast<long long>(frames);
        const long long rate = m_format.sampleRate;
        if (m_ended || rate <= 0)
            return;
        // The time of frame 0 by this delivery: its arrival less the latency and the length of all
        // frames so far. 4410 frames at 44100 Hz, arriving at 5000000 us with 20000 us latency,
        // give 4880000. A delayed delivery only makes this later, so the smallest value is kept.
        const long long originUs = (arrived - Util::SteadyTime()).Microseconds() - m_latencyUs - end * 1000000 / rate;
        if (!m_haveOrigin || originUs < m_originUs)
            m_originUs = originUs;
        m_haveOrigin = true;
        const bool started = m_timing && m_timing->IsStarted();
        if (started && !m_deliveredSinceStart) {
            m_deliveredSinceStart = true;
            m_firstDelivery = arrived;
        }
        if (m_first < 0) {
            // Kept until the take's first frame is known: the sound of a few seconds before it at the most.
            if (m_history.empty())
                m_historyStart = begin;
            m_history.insert(m_history.end(), scaled.begin(), scaled.end());
            const std::size_t most = static_cast<std::size_t>(rate) * kHistorySeconds * channels;
            if (m_history.size() > most) {
                const std::size_t drop = (m_history.size() - most) / channels * channels;
                m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(drop));
                m_historyStart += static_cast<long long>(drop / channels);
            }
            place(false);
        } else {
            // The take holds the input's frames from its first on, up to the stop once it ends.
            const long long from = std::max(begin, m_first);
            long long to = end;
            if (m_keep >= 0)
                to = std::min(to, m_first + m_keep);
            // With begin 1000, end 1480, m_first 1200 and m_keep 100, frames 1200 to 1299 are
            // added, from offset 200 of this delivery.
            if (to > from) {
                const auto first
                    = scaled.begin() + static_cast<std::ptrdiff_t>((from - begin) * static_cast<long long>(channels));
                m_samples.insert(m_samples.end(), first,
                    first + static_cast<std::ptrdiff_t>((to - from) * static_cast<long long>(channels)));
                m_kept += to - from;
            }
        }
        const bool complete = m_keep >= 0 && m_kept >= m_keep;
        // The device delivers in small steps: waking the reader for each would cost more than the sound itself.
        if (!complete && (m_wanted == 0 || m_samples.size() < m_wanted))
            return;
    }
    m_arrived.notify_all();
}

void AudioReader::lost()
{
    LOG(ERROR) << "The audio input stopped delivering; the take ends here";
    {
        const Lock lock(m_mutex);
        // m_ended still has its old value here, so a loss after the take's end is not reported.
        // The capture is left for Stop(): this runs on the input's thread, which cannot wait for
        // its own end.
        m_lost = !m_ended;
        if (!m_ended)
            place(true);
        m_ended = true;
    }
    m_arrived.notify_all();
}

// Waits for `frames` whole frames and removes them from the take. Fewer, or none, come back once
// the take has ended; after Interrupt() the result is empty and the samples stay.
std::vector<int16_t> AudioReader::Take(std::size_t frames)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::size_t channels = static_cast<std::size_t>(std::max(1, m_format.channels));
    const std::size_t wanted = frames * channels;
    m_wanted = wanted;
    const auto there = [&] { return m_interrupted || m_ended || m_samples.size() >= wanted; };
    while (!there()) {
        // The take's first frame is fixed a moment after the first sound since the clock's start came.
        if (m_first < 0 && m_deliveredSinceStart)
            m_arrived.wait_for(lock, std::chrono::milliseconds(20));
        else
            m_arrived.wait(lock);
        // The settling time can run out between deliveries, so the reader tries to place the take
        // itself.
        place(false);
    }
    m_wanted = 0;
    if (m_interrupted)
        return {};
    const std::size_t count = std::min(wanted, m_samples.size() / channels * channels);
    std::vector<int16_t> taken(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(count));
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

void AudioReader::Interrupt()
{
    {
        const Lock lock(m_mutex);
        m_interrupted = true;
    }
    m_arrived.notify_all();
}

} // namespace AudIO
} // namespace Korrin
