// The output device's renderer over a device of the test's own whose latency is known: its positions are what is
// heard, not what the device has been handed, and a playing core shows each picture when the sound of its time is
// heard.
#include "AudioSink.h"
#include "PlayerTestSupport.h"
#include "SyntheticStreams.h"

#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace PlayerTestSupport;
using Korrin::Player::AudioSink;
using Korrin::Player::IAudioDataProvider;
using Korrin::Util::SteadyTime;

// A device that plays in real time from Start, or as far as the test says, and whose sound takes `latency` to be
// heard. It pulls nothing.
class LatentSink final : public AudioSink
{
public:
    explicit LatentSink(long long latencyUs)
        : m_latencyUs(latencyUs)
    { }

    bool Open(IAudioDataProvider*) override { return true; }
    bool Start() override
    {
        startedAt = SteadyTime::Now();
        m_playing = true;
        return true;
    }
    void Stop() override { m_playing = false; }
    long long PlayedUs() const override
    {
        const long long set = played.load();
        if (set >= 0)
            return set;
        return m_playing ? (SteadyTime::Now() - startedAt).Microseconds() : 0;
    }
    long long LatencyUs() const override { return m_latencyUs; }
    void SetVolume(int) override { }

    std::atomic<long long> played { -1 }; // -1: what the steady clock ran since Start
    SteadyTime startedAt; // written by Start, before the player reads any position

private:
    const long long m_latencyUs;
    std::atomic<bool> m_playing { false };
};

class Silence final : public IAudioDataProvider
{
public:
    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override
    {
        std::memset(buffer, 0, bytes);
        return bytes;
    }
    long long GetProvidedPosition() const override { return 0; }
};

TEST(OutputLatency, PositionIsWhatIsHeard)
{
    struct Case
    {
        long long latencyUs;
        long long playedUs;
        long long heardUs; // since the start
    };
    const Case cases[] = {
        { 0, 400000, 400000 },
        { 150000, 400000, 250000 },
        { 150000, 100000, 0 }, // handed on, nothing heard yet
        { 150000, 150000, 0 },
    };
    for (const Case& c : cases) {
        auto sink = std::make_unique<LatentSink>(c.latencyUs);
        sink->played = c.playedUs;
        const auto renderer = Korrin::Player::MakeOutputRenderer(std::move(sink));
        Silence silence;
        ASSERT_TRUE(renderer->Initialize(&silence));
        renderer->SetStartingPosition(1000000);
        ASSERT_TRUE(renderer->Start());
        EXPECT_EQ(renderer->GetCurrentPosition(), 1000000 + c.heardUs)
            << "latency " << c.latencyUs << " us, played " << c.playedUs << " us";
        renderer->Stop();
    }
}

TEST(OutputLatency, PictureShownWhenItsSoundIsHeard)
{
    constexpr long long kLatencyUs = 300000;
    auto owned = std::make_unique<LatentSink>(kLatencyUs);
    LatentSink* sink = owned.get();
    const auto renderer = Korrin::Player::MakeOutputRenderer(std::move(owned));
    const boost::intrusive_ptr<RecordingVideoRenderer> video = new RecordingVideoRenderer();
    std::vector<std::pair<long long, long long>> shown; // the frame's time, and when it was shown since Start
    video->onFrame = [&](const boost::intrusive_ptr<Korrin::Proc::IDataVideo>& frame) {
        shown.emplace_back(frame->GetTime(), (SteadyTime::Now() - sink->startedAt).Microseconds());
    };
    EventLog log;
    {
        boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> core = new Korrin::Player::PlayerCoreImpl();
        core->SetVideoRenderer(video);
        core->SetAudioRenderer(renderer);
        core->GetEventSender()->RegisterObserver(&log);
        core->SetStreamsSync(new CompositionTestSupport::SyntheticVideo(3000000, 90), new SyntheticAudio(3000000));
        core->SetBufferSize(10);
        core->SetPositionSync(0);
        {
            const std::lock_guard<std::mutex> lock(video->mutex);
            shown.clear(); // the picture positioning showed
        }
        core->StartSync();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        core->StopSync();
        core->GetEventSender()->UnregisterObserver(&log);
    }
    const std::lock_guard<std::mutex> lock(video->mutex);
    std::vector<long long> lateness; // after its sound was heard
    for (const auto& [time, at] : shown) {
        if (time <= 0)
            continue; // the opening picture, on show from the start
        lateness.push_back(at - (time + kLatencyUs));
    }
    ASSERT_GE(lateness.size(), 10u) << "pictures shown while playing";
    EXPECT_GE(*std::min_element(lateness.begin(), lateness.end()), -20000)
        << "no picture is shown before its sound is heard";
    std::sort(lateness.begin(), lateness.end());
    EXPECT_LE(lateness[lateness.size() / 2], 60000) << "the pictures come when their sound is heard, not later";
}

} // namespace
