#include "Korrin/Player/AudioOutputDevice.h"

#include "AudioSink.h"
#include "OutputTime.h"

#include "Korrin/RefCountedObject.h"
#include "Korrin/Util/SteadyTime.h"

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Korrin {
namespace Player {

namespace {

// The output the environment asks for (tests): SPLICERLY_AUDIO_OUTPUT=null or null-starved; otherwise the machine's.
std::unique_ptr<AudioSink> AskedSink()
{
    const char* value = std::getenv("SPLICERLY_AUDIO_OUTPUT");
    if (value && std::strcmp(value, "null") == 0)
        return nullptr;
    if (value && std::strcmp(value, "null-starved") == 0)
        return MakeNullSink(true);
    return MakeQtSink();
}

long long SteadyUs()
{
    return (Util::SteadyTime::Now() - Util::SteadyTime()).Microseconds();
}

// The renderer of one output device: plays through its sink, and through the null sink from the moment the real one
// fails to open or start. Positions are the starting position plus what has been heard since Start (what the sink has
// played less its device's latency), kept to real time (OutputTime): the sink pulls through the renderer, which skips
// the sound the sink fell behind on.
class OutputRenderer final : public RefCountedObject<IAudioRenderer>, private IAudioDataProvider
{
public:
    // A null `sink`: the null sink.
    explicit OutputRenderer(std::unique_ptr<AudioSink> sink)
        : m_sink(std::move(sink))
        , m_real(m_sink != nullptr)
    {
        if (!m_sink)
            m_sink = MakeNullSink();
    }

    ~OutputRenderer() override { m_sink->Stop(); }

    bool Initialize(IAudioDataProvider* provider) override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_provider = provider;
        if (m_sink->Open(pulled()))
            return true;
        return fallBack() && m_sink->Open(pulled());
    }

    bool Start() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_playing)
            return true;
        m_time.restart();
        m_pulledBytes = 0;
        m_reportedUs = 0;
        if (!m_sink->Start() && !(fallBack() && m_sink->Open(pulled()) && m_sink->Start()))
            return false;
        m_playing = true;
        m_started = true;
        return true;
    }

    void Stop() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_playing)
            m_heldUs = position();
        m_sink->Stop();
        m_playing = false;
    }

    bool IsPlaying() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_playing;
    }

    void SetStartingPosition(long long us) override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_start = us;
        m_started = false;
    }

    long long GetCurrentPosition() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_started)
            return m_start;
        return m_start + (m_playing ? position() : m_heldUs);
    }

    void SetVolume(int percent)
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_volume = std::max(0, std::min(100, percent));
        m_sink->SetVolume(m_volume);
    }

    int GetVolume() const
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_volume;
    }

private:
    // Since the start, while playing; under the lock.
    long long position()
    {
        // Kept to real time by what the device took, which a device fed late falls behind on; heard a latency later.
        const long long from = SteadyUs();
        const long long played = m_time.position(m_sink->PlayedUs(), from, SteadyUs());
        // The latency rises when the sink takes a block or a stream asks for more: the clock then waits, never goes
        // back.
        m_reportedUs = std::max(m_reportedUs, played - m_sink->LatencyUs());
        return m_reportedUs;
    }

    // What the sink pulls from: the renderer, which hands out the provider's sound.
    IAudioDataProvider* pulled() { return m_provider.load() ? static_cast<IAudioDataProvider*>(this) : nullptr; }

    // The sink's pull, on its own thread: first the sound it fell behind on is skipped, then the sound due is handed
    // out. Takes no lock of the renderer's: a sink stops by waiting for its pulling thread.
    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override
    {
        IAudioDataProvider* const provider = m_provider.load();
        const long long pulled = m_pulledBytes.load();
        const long long skip = m_time.takeSkip(pulled * 1000000 / kBytesPerSecond);
        if (provider && skip > 0) {
            std::size_t left = static_cast<std::size_t>(skip * kOutputRate / 1000000) * kOutputBytesPerFrame;
            m_skipped.resize(kBytesPerSecond / 10);
            while (left > 0) {
                const std::size_t step = std::min(left, m_skipped.size());
                provider->ReadAudio(m_skipped.data(), step);
                left -= step;
            }
        }
        if (provider)
            provider->ReadAudio(buffer, bytes);
        else
            std::memset(buffer, 0, bytes);
        m_pulledBytes = pulled + static_cast<long long>(bytes);
        return bytes;
    }

    long long GetProvidedPosition() const override
    {
        IAudioDataProvider* const provider = m_provider.load();
        return provider ? provider->GetProvidedPosition() : 0;
    }

    // Once the real output failed, the null sink takes its place for good.
    bool fallBack()
    {
        if (!m_real)
            return false;
        LOG(ERROR) << "The audio output could not be opened; the preview plays without sound";
        m_sink->Stop();
        m_sink = MakeNullSink();
        m_real = false;
        return true;
    }

    static constexpr long long kBytesPerSecond = kOutputRate * kOutputBytesPerFrame;

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<AudioSink> m_sink;
    bool m_real;
    std::atomic<IAudioDataProvider*> m_provider { nullptr };
    bool m_playing = false;
    bool m_started = false; // Start came after the last SetStartingPosition
    long long m_start = 0;
    long long m_heldUs = 0; // the position since the start when the sound stopped
    long long m_reportedUs = 0; // the latest position since the start reported while playing
    OutputTime m_time;
    std::atomic<long long> m_pulledBytes { 0 }; // handed to the sink since Start; its pulling thread's
    std::vector<uint8_t> m_skipped; // its pulling thread's
    int m_volume = 100;
};

class AudioOutputDevice final : public RefCountedObject<IAudioOutputDevice, IAudioRendererControl>
{
public:
    AudioOutputDevice()
        : m_renderer(new OutputRenderer(AskedSink()))
    { }

    boost::intrusive_ptr<IAudioRendererControl> GetRendererControl() override { return this; }
    boost::intrusive_ptr<IAudioRenderer> GetRenderer() override { return m_renderer; }
    void SetVolume(int percent) override { m_renderer->SetVolume(percent); }
    int GetVolume() const override { return m_renderer->GetVolume(); }

private:
    const boost::intrusive_ptr<OutputRenderer> m_renderer;
};

} // namespace

boost::intrusive_ptr<IAudioRenderer> MakeOutputRenderer(std::unique_ptr<AudioSink> sink)
{
    return new OutputRenderer(std::move(sink));
}

boost::intrusive_ptr<IAudioOutputDevice> CreateAudioOutputDevice()
{
    return new AudioOutputDevice();
}

} // namespace Player
} // namespace Korrin
