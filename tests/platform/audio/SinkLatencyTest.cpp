// The latency of a sound server's sink as the player's output asks it, against a server of the test's own with a null
// sink: known for the sink, the one just after the sink took a block where it takes long ones, 0 for a sink the server
// does not have and where no server answers. Skipped where pulseaudio cannot start.
#include "SinkLatency.h"
#include "PulseNullSink.h"
#include "SoundServerSuite.h"

#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using AudioTestSupport::PulseNullSink;
using Korrin::Player::SinkLatency;
using Korrin::Util::SteadyTime;

class SinkLatencyOfServer : public AudioTestSupport::SoundServerSuite
{
protected:
    // The latency asked for a while (every 20 ms), and the largest seen.
    static long long largestIn(SinkLatency& latency, int ms)
    {
        long long largest = 0;
        const SteadyTime from = SteadyTime::Now();
        while ((SteadyTime::Now() - from).Milliseconds() < ms) {
            largest = std::max(largest, latency.Us());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return largest;
    }
};

TEST_F(SinkLatencyOfServer, KnownForTheSinkWhileAsked)
{
    SinkLatency latency(PulseNullSink::kSink);
    EXPECT_EQ(largestIn(latency, 300), 0) << "not asked yet";
    latency.SetAsking(true);
    const long long asked = largestIn(latency, 1000);
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 3000000) << "a null sink holds at most 2 s";
}

// A reader of the null sink's monitor in 200 ms fragments has the sink take its streams' sound in blocks of about that
// much, its latency falling from a block's length to nothing before the next. An output's position moves on when a
// block is taken, and runs ahead of what is heard by the latency at that moment: the latency kept is that one, not the
// mean over a block, half as much.
TEST_F(SinkLatencyOfServer, TheLatencyJustAfterTheSinkTookABlock)
{
    pa_sample_spec samples {};
    samples.format = PA_SAMPLE_S16LE;
    samples.rate = 48000;
    samples.channels = 2;
    pa_buffer_attr buffer {};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(-1);
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = 48000 * 4 / 5; // 200 ms
    pa_simple* reader = pa_simple_new(nullptr, "sink-latency-test", PA_STREAM_RECORD, PulseNullSink::kMonitor, "blocks",
        &samples, nullptr, &buffer, nullptr);
    ASSERT_NE(reader, nullptr);
    std::atomic<bool> stop { false };
    std::thread reading([&] {
        std::vector<char> sound(48000 * 4 / 10);
        while (!stop && pa_simple_read(reader, sound.data(), sound.size(), nullptr) == 0) { }
    });

    SinkLatency latency(PulseNullSink::kSink);
    latency.SetAsking(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // a second of answers, over several blocks
    long long smallest = latency.Us();
    const SteadyTime from = SteadyTime::Now();
    while ((SteadyTime::Now() - from).Milliseconds() < 600) {
        smallest = std::min(smallest, latency.Us());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    reading.join();
    pa_simple_free(reader);
    // Blocks of 150 to 200 ms: their mean latency is below 100 ms.
    EXPECT_GT(smallest, 120000);
    EXPECT_LT(smallest, 400000);
}

TEST_F(SinkLatencyOfServer, NothingForASinkTheServerDoesNotHave)
{
    SinkLatency latency("no_such_sink");
    latency.SetAsking(true);
    EXPECT_EQ(largestIn(latency, 500), 0);
}

TEST_F(SinkLatencyOfServer, NothingAndNoWaitWhereNoServerAnswers)
{
    const std::string ours = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", "unix:/nonexistent/splicerly-no-server", 1);
    const SteadyTime from = SteadyTime::Now();
    {
        SinkLatency latency(PulseNullSink::kSink);
        latency.SetAsking(true);
        EXPECT_EQ(largestIn(latency, 300), 0);
    }
    setenv("PULSE_SERVER", ours.c_str(), 1);
    EXPECT_LT((SteadyTime::Now() - from).Milliseconds(), 2000) << "made, asked and ended without waiting";
}

} // namespace
