// The Qt Multimedia output while the audio device thread is held up, as a sound server that keeps it in a device call
// does: each call of the output answers within its bound, and what a call leaves behind on the thread when it stops
// waiting meets nothing that its caller does next. Built with ThreadSanitizer too (korrin_audio_output_tsan_test),
// which sees the output's objects touched on two threads at once. Skipped where pulseaudio cannot start.
#include "AudioSink.h"
#include "SoundServerSuite.h"

#include "Korrin/Util/AudioDeviceThread.h"
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Korrin::Player::AudioSink;
using Korrin::Player::IAudioDataProvider;
using Korrin::Util::SteadyTime;
using Korrin::Util::AudioDeviceThread::RunBounded;

// How long the output's callers wait for the device thread, and what a call that did not answer may take beyond it.
constexpr long long kBoundMs = 2000;
constexpr long long kSlackMs = 1000;

// Silence that counts the pulls that come after its sink has gone.
class CountingSilence final : public IAudioDataProvider
{
public:
    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override
    {
        std::memset(buffer, 0, bytes);
        ++pulls;
        if (sinkGone)
            ++pullsAfterSinkGone;
        return bytes;
    }
    long long GetProvidedPosition() const override { return 0; }

    std::atomic<int> pulls { 0 };
    std::atomic<bool> sinkGone { false };
    std::atomic<int> pullsAfterSinkGone { 0 };
};

long long ElapsedMs(const std::function<void()>& call)
{
    const SteadyTime before = SteadyTime::Now();
    call();
    return (SteadyTime::Now() - before).Milliseconds();
}

class HeldDeviceThread : public AudioTestSupport::SoundServerSuite
{
protected:
    // Keeps the device thread busy for `held` from now, without a hand-over the caller could wait on: the thread
    // comes back by itself, as one the sound server lets go does. When it comes back.
    static SteadyTime hold(std::chrono::milliseconds held)
    {
        const SteadyTime until = SteadyTime::Now() + SteadyTime::Duration(held);
        RunBounded(
            [until] {
                while (SteadyTime::Now() < until)
                    std::this_thread::sleep_for(10ms);
            },
            0ms);
        return until;
    }

    // Until the device thread, back at `back`, has run everything that was left on it. Nothing is handed to it
    // before, so that what ran there after its callers gave up follows nothing they did since.
    static void settle(const SteadyTime& back)
    {
        while (SteadyTime::Now() < back + SteadyTime::Duration(500ms))
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(RunBounded([] {}, 30s)) << "the device thread comes back";
    }
};

// The player's calls while the thread is held up: each gives up within the bound, and the sink goes while its calls
// are still left on the thread. Once it has gone, its provider is pulled no more, not even when the thread comes back
// and runs what was left.
TEST_F(HeldDeviceThread, CallsLeftOnTheThreadMeetNothingOfTheirCaller)
{
    struct Case
    {
        const char* name;
        bool playing; // opened and started before the thread is held up
    };
    for (const Case c : { Case { "an opening left on the thread", false }, Case { "a playing output", true } }) {
        SCOPED_TRACE(c.name);
        CountingSilence provider;
        std::unique_ptr<AudioSink> sink = Korrin::Player::MakeQtSink();
        ASSERT_TRUE(sink) << "the sound server's sink is the default output";
        if (c.playing) {
            ASSERT_TRUE(sink->Open(&provider));
            ASSERT_TRUE(sink->Start());
            const SteadyTime started = SteadyTime::Now();
            while (provider.pulls == 0 && (SteadyTime::Now() - started).Milliseconds() < 10000)
                std::this_thread::sleep_for(10ms);
            ASSERT_GT(provider.pulls, 0) << "the output pulls";
        }

        // Held beyond the bounds of all the calls below, so that each gives up while the thread is still held.
        const int calls = c.playing ? 3 : 2;
        const SteadyTime back = hold(std::chrono::milliseconds(calls * kBoundMs + kSlackMs));
        CountingSilence next;
        EXPECT_LT(ElapsedMs([&] { EXPECT_FALSE(sink->Open(&next)); }), kBoundMs + kSlackMs) << "opening";
        if (c.playing) {
            EXPECT_LT(ElapsedMs([&] { sink->SetVolume(50); }), kBoundMs + kSlackMs) << "the volume";
        }
        EXPECT_LT(ElapsedMs([&] { sink.reset(); }), kBoundMs + kSlackMs) << "the sink's end";
        provider.sinkGone = true;
        next.sinkGone = true;

        settle(back);
        std::this_thread::sleep_for(300ms); // what the output would still pull
        EXPECT_EQ(provider.pullsAfterSinkGone, 0);
        EXPECT_EQ(next.pulls, 0) << "the opening that gave up hands its provider to nobody";
    }
}

} // namespace
