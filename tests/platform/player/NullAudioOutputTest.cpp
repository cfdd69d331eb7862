// The audio output device without sound hardware: the null device takes the sound in real time.
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace Korrin::Player;
using Korrin::Util::SteadyTime;

class CountingProvider : public IAudioDataProvider
{
public:
    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override
    {
        std::fill(buffer, buffer + bytes, uint8_t(0));
        pulled += bytes;
        return bytes;
    }
    long long GetProvidedPosition() const override { return 0; }

    std::atomic<std::size_t> pulled { 0 };
};

class NullOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SPLICERLY_AUDIO_OUTPUT", "null", 1);
        device = CreateAudioOutputDevice();
        renderer = device->GetRenderer();
    }
    void TearDown() override { unsetenv("SPLICERLY_AUDIO_OUTPUT"); }

    boost::intrusive_ptr<IAudioOutputDevice> device;
    boost::intrusive_ptr<IAudioRenderer> renderer;
    CountingProvider provider;
};

TEST_F(NullOutput, AdvancesOneSecondPerSecond)
{
    ASSERT_TRUE(renderer->Initialize(&provider));
    renderer->SetStartingPosition(3000000);
    EXPECT_EQ(renderer->GetCurrentPosition(), 3000000);
    const SteadyTime started = SteadyTime::Now();
    ASSERT_TRUE(renderer->Start());
    EXPECT_TRUE(renderer->IsPlaying());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long position = renderer->GetCurrentPosition();
    const long long elapsed = (SteadyTime::Now() - started).Microseconds();
    EXPECT_NEAR(position - 3000000, elapsed, 50000);
    // 48 kHz, 16-bit stereo: 192000 bytes a second.
    EXPECT_NEAR(double(provider.pulled.load()), elapsed * 0.192, 192000 * 0.05);
    renderer->Stop();
}

TEST_F(NullOutput, PullsNothingAfterStop)
{
    ASSERT_TRUE(renderer->Initialize(&provider));
    ASSERT_TRUE(renderer->Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    renderer->Stop();
    EXPECT_FALSE(renderer->IsPlaying());
    const std::size_t pulled = provider.pulled.load();
    const long long position = renderer->GetCurrentPosition();
    EXPECT_GT(pulled, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(provider.pulled.load(), pulled);
    EXPECT_EQ(renderer->GetCurrentPosition(), position) << "the position stays where the sound stopped";

    renderer->SetStartingPosition(500000);
    EXPECT_EQ(renderer->GetCurrentPosition(), 500000);
    ASSERT_TRUE(renderer->Start());
    EXPECT_GE(renderer->GetCurrentPosition(), 500000);
    EXPECT_LT(renderer->GetCurrentPosition(), 500000 + 1000000);
}

TEST_F(NullOutput, StartsOnlyWithAProvider)
{
    EXPECT_FALSE(renderer->Start());
    EXPECT_FALSE(renderer->IsPlaying());
}

TEST_F(NullOutput, KeepsTheVolumeInPercent)
{
    const boost::intrusive_ptr<IAudioRendererControl> control = device->GetRendererControl();
    EXPECT_EQ(control->GetVolume(), 100);
    for (const auto& [given, kept] : { std::pair<int, int> { 28, 28 }, { 0, 0 }, { 130, 100 }, { -5, 0 } }) {
        control->SetVolume(given);
        EXPECT_EQ(control->GetVolume(), kept) << given;
    }
}

TEST_F(NullOutput, DroppingAPlayingDeviceStopsIt)
{
    ASSERT_TRUE(renderer->Initialize(&provider));
    ASSERT_TRUE(renderer->Start());
    renderer.reset();
    device.reset();
    const std::size_t pulled = provider.pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(provider.pulled.load(), pulled);
}

} // namespace
