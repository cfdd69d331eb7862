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

AudioReader::AudioReader(const std::shared_ptr<IAudioBackend>& backend, const AudioDeviceInfo& device, int quality,
    std::shared_ptr<InputLevel> level)
    : m_level(std::move(level))
{
    std::unique_ptr<IAudioCapture> capture;
    if (backend && !device.uid.empty())
        capture = backend->Open(
            device, FormatOfQuality(quality),
            [this](const int16_t* samples, std::size_t frames, int) { captured(samples, frames); }, [this] { lost(); });
    const Lock lock(m_mutex);
    if (capture)
        m_format = capture->GetFormat();
    m_capture = std::move(capture);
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

void AudioReader::Finish(std::chrono::milliseconds bound)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ended && m_timing && m_timing->IsStarted() && m_format.sampleRate > 0) {
            const long long elapsedUs = (Util::SteadyTime::Now() - m_timing->GetStartTime()).Microseconds();
            m_keep = std::max(0LL, elapsedUs) * m_format.sampleRate / 1000000;
            // A block handed over before now may reach past it: its end is sound from after the stop.
            if (m_kept > m_keep) {
                const std::size_t channels = static_cast<std::size_t>(m_format.channels);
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
    std::unique_ptr<IAudioCapture> capture;
    {
        const Lock lock(m_mutex);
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

void AudioReader::captured(const int16_t* samples, std::size_t frames)
{
    std::size_t channels = 0;
    {
        const Lock lock(m_mutex);
        m_lastSound = Util::SteadyTime::Now();
        m_delivered = true;
        if (!m_ready) // still opening: the format is not known yet
            return;
        channels = static_cast<std::size_t>(m_format.channels);
    }
    std::vector<int16_t> scaled(samples, samples + frames * channels);
    if (m_level)
        m_level->Apply(scaled.data(), scaled.size());
    {
        const Lock lock(m_mutex);
        // Sound from before the clock's start is not part of the take.
        if (m_ended || !m_timing || !m_timing->IsStarted())
            return;
        // An input that hands its sound over in blocks hands over, soon after the start, a block that reaches back
        // before it: what a take holds at any moment is no longer than the time since its start, give or take a few
        // milliseconds and what the device's clock may run ahead of ours. The oldest frames of a delivery are the
        // ones from before.
        const long long elapsedUs = (Util::SteadyTime::Now() - m_timing->GetStartTime()).Microseconds();
        const long long elapsed = std::max(0LL, elapsedUs) * m_format.sampleRate / 1000000;
        const long long room = elapsed + m_format.sampleRate / 200 + elapsed / 1000 - m_kept;
        const long long total = static_cast<long long>(frames);
        const long long older = std::clamp<long long>(total - room, 0, total);
        long long kept = total - older;
        if (m_keep >= 0) // finishing: nothing from after the stop, which is the newest
            kept = std::clamp<long long>(m_keep - m_kept, 0, kept);
        const auto first = scaled.begin() + static_cast<std::ptrdiff_t>(older) * static_cast<std::ptrdiff_t>(channels);
        m_samples.insert(
            m_samples.end(), first, first + static_cast<std::ptrdiff_t>(kept) * static_cast<std::ptrdiff_t>(channels));
        m_kept += kept;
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
        m_lost = !m_ended;
        m_ended = true;
    }
    m_arrived.notify_all();
}

std::vector<int16_t> AudioReader::Take(std::size_t frames)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::size_t channels = static_cast<std::size_t>(std::max(1, m_format.channels));
    const std::size_t wanted = frames * channels;
    m_wanted = wanted;
    m_arrived.wait(lock, [&] { return m_interrupted || m_ended || m_samples.size() >= wanted; });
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
