#include "AudioSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Korrin {
namespace Player {

namespace {

constexpr std::chrono::milliseconds kPeriod(10);
constexpr std::size_t kPeriodBytes = kOutputRate / 100 * kOutputBytesPerFrame;

class NullAudioSink final : public AudioSink
{
public:
    ~NullAudioSink() override { Stop(); }

    bool Open(IAudioDataProvider* provider) override
    {
        Stop();
        m_provider = provider;
        return provider != nullptr;
    }

    bool Start() override
    {
        if (!m_provider)
            return false;
        Stop();
        m_played = 0;
        m_stop = false;
        m_thread = std::thread([this] { pull(); });
        return true;
    }

    void Stop() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    long long PlayedUs() const override { return m_played.load(); }
    void SetVolume(int) override { }

private:
    void pull()
    {
        std::vector<uint8_t> buffer(kPeriodBytes);
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
                    return;
            }
            m_provider->ReadAudio(buffer.data(), buffer.size());
            m_played += 10000;
            next += kPeriod;
        }
    }

    IAudioDataProvider* m_provider = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<long long> m_played { 0 };
};

} // namespace

std::unique_ptr<AudioSink> MakeNullSink()
{
    return std::make_unique<NullAudioSink>();
}

} // namespace Player
} // namespace Korrin
