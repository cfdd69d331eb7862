#include "AudioSink.h"

#include "Korrin/Core/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Korrin {
namespace Player {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPeriod(10);
constexpr long long kPeriodUs = 10000;
constexpr std::size_t kPeriodBytes = kOutputRate / 100 * kOutputBytesPerFrame;
constexpr long long kStarvedUs = 500000; // of every second, for a starved sink

long long BytesFor(long long us)
{
    return us * kOutputRate / 1000000 * kOutputBytesPerFrame;
}

// Plays like a sound card that nobody hears: the sound is taken in real time from Start on, so what is heard is the
// steady time since Start, and every 10 ms the sink pulls what the card would have taken by then, one period ahead as
// a card's buffer holds. A pull that comes late takes all it owes at once and the next one keeps the beat, so the
// time heard never stalls or jumps with the pulling thread.
// A starved sink plays like a sound server that a busy machine feeds late: in the second half of every second it
// takes nothing and what is heard stands still, so that it falls behind real time by half.
class NullAudioSink final : public AudioSink
{
public:
    explicit NullAudioSink(bool starved)
        : m_starved(starved)
    { }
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
        m_heldUs = 0;
        m_stop = false;
        m_startedAt = Clock::now();
        m_playing = true;
        m_thread = std::thread([this] {
            Core::NameThisThread("audio-null");
            pull();
        });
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
        if (m_playing.load()) {
            m_heldUs = heardAfter(sinceStart());
            m_playing = false;
        }
    }

    long long PlayedUs() const override { return m_playing.load() ? heardAfter(sinceStart()) : m_heldUs.load(); }
    void SetVolume(int) override { }

private:
    long long sinceStart() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_startedAt.load()).count();
    }

    // What has been heard `us` after Start.
    long long heardAfter(long long us) const
    {
        if (!m_starved)
            return us;
        return us / 1000000 * (1000000 - kStarvedUs) + std::min(us % 1000000, 1000000 - kStarvedUs);
    }

    void pull()
    {
        std::vector<uint8_t> buffer(kPeriodBytes);
        long long pulled = 0; // bytes
        auto next = m_startedAt.load();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
                    return;
            }
            const long long due = BytesFor(heardAfter(sinceStart()) + kPeriodUs);
            while (pulled < due) {
                const std::size_t bytes = static_cast<std::size_t>(std::min<long long>(due - pulled, kPeriodBytes));
                m_provider->ReadAudio(buffer.data(), bytes);
                pulled += static_cast<long long>(bytes);
            }
            const auto now = Clock::now();
            while (next <= now)
                next += kPeriod;
        }
    }

    const bool m_starved;
    IAudioDataProvider* m_provider = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<Clock::time_point> m_startedAt { Clock::time_point() };
    std::atomic<bool> m_playing { false };
    std::atomic<long long> m_heldUs { 0 }; // heard when the sink stopped
};

} // namespace

std::unique_ptr<AudioSink> MakeNullSink(bool starved)
{
    return std::make_unique<NullAudioSink>(starved);
}

} // namespace Player
} // namespace Korrin
