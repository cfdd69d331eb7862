// The latency of a sound server's sink as the player's output asks it, against a server of the test's own with a null
// sink: known for the sink, 0 for a sink the server does not have and where no server answers. Skipped where
// pulseaudio cannot start.
#include "SinkLatency.h"
#include "PulseNullSink.h"
#include "SoundServerSuite.h"

#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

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
