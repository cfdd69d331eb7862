#include "Korrin/Player/AudioOutputDevice.h"

#include "AudioSink.h"

#include "Korrin/RefCountedObject.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Korrin {
namespace Player {

namespace {

bool NullOutputAsked()
{
    const char* value = std::getenv("SPLICERLY_AUDIO_OUTPUT");
    return value && std::strcmp(value, "null") == 0;
}

// The renderer of one output device: plays through its sink, and through the null sink from the moment the real one
// fails to open or start. Positions are the starting position plus what has been heard since Start.
class OutputRenderer final : public RefCountedObject<IAudioRenderer>
{
public:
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
        if (m_sink->Open(provider))
            return true;
        return fallBack() && m_sink->Open(provider);
    }

    bool Start() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_playing)
            return true;
        if (!m_sink->Start() && !(fallBack() && m_sink->Open(m_provider) && m_sink->Start()))
            return false;
        m_playing = true;
        m_started = true;
        return true;
    }

    void Stop() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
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
        return m_started ? m_start + m_sink->PlayedUs() : m_start;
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

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<AudioSink> m_sink;
    bool m_real;
    IAudioDataProvider* m_provider = nullptr;
    bool m_playing = false;
    bool m_started = false; // Start came after the last SetStartingPosition
    long long m_start = 0;
    int m_volume = 100;
};

class AudioOutputDevice final : public RefCountedObject<IAudioOutputDevice, IAudioRendererControl>
{
public:
    AudioOutputDevice()
        : m_renderer(new OutputRenderer(NullOutputAsked() ? nullptr : MakeQtSink()))
    { }

    boost::intrusive_ptr<IAudioRendererControl> GetRendererControl() override { return this; }
    boost::intrusive_ptr<IAudioRenderer> GetRenderer() override { return m_renderer; }
    void SetVolume(int percent) override { m_renderer->SetVolume(percent); }
    int GetVolume() const override { return m_renderer->GetVolume(); }

private:
    const boost::intrusive_ptr<OutputRenderer> m_renderer;
};

} // namespace

boost::intrusive_ptr<IAudioOutputDevice> CreateAudioOutputDevice()
{
    return new AudioOutputDevice();
}

} // namespace Player
} // namespace Korrin
