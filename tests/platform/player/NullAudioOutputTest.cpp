// The audio output device without sound hardware: the null device takes the sound in real time; the starved one plays
// as a sound output fed late by a busy machine, and the device keeps real time all the same.
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The output's position, asked every 10 ms as a playing core asks it, keeps real time from the start: the null output
// plays in real time, and the starved one, which plays nothing in the second half of every second, is behind by at
// most a little and then skips the sound it missed, so that it has taken as much sound as time went by.
TEST(NullOutputs, KeepRealTimeEvenWhenStarved)
{
    for (const char* output : { "null", "null-starved" }) {
        setenv("SPLICERLY_AUDIO_OUTPUT", output, 1);
        const boost::intrusive_ptr<IAudioOutputDevice> device = CreateAudioOutputDevice();
        unsetenv("SPLICERLY_AUDIO_OUTPUT");
        const boost::intrusive_ptr<IAudioRenderer> renderer = device->GetRenderer();
        CountingProvider provider;
        ASSERT_TRUE(renderer->Initialize(&provider));
        renderer->SetStartingPosition(3000000);
        EXPECT_EQ(renderer->GetCurrentPosition(), 3000000);
        const SteadyTime started = SteadyTime::Now();
        ASSERT_TRUE(renderer->Start()) << output;
        EXPECT_TRUE(renderer->IsPlaying());
        long long position = 0;
        long long elapsed = 0;
        long long mostBehind = 0;
        while (elapsed < 1400000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const long long before = (SteadyTime::Now() - started).Microseconds();
            position = renderer->GetCurrentPosition() - 3000000;
            elapsed = (SteadyTime::Now() - started).Microseconds();
            mostBehind = std::max(mostBehind, before - position);
            EXPECT_LE(position, elapsed + 15000) << output << " ahead of the time at " << elapsed;
        }
        EXPECT_LE(mostBehind, 80000 + 15000) << output;
        // 48 kHz, 16-bit stereo: 192000 bytes a second, taken up to a period ahead of what is heard: as much as time
        // went by, the sound skipped included (the starved sink alone took 0.5 s less), give or take a pull that a
        // loaded machine holds up.
        EXPECT_NEAR(double(provider.pulled.load()), elapsed * 0.192, 192000 * 0.1) << output;
        renderer->Stop();
    }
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
