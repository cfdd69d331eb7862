// The output device's time on a simulated clock: an output that plays in real time is followed exactly; one that a
// busy machine feeds late is kept to real time, the sound it missed skipped by its pulling thread and heard once it has
// played up to the skip; one that plays ahead is followed; a reading held up midway is not trusted.
#include "OutputTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Korrin::Player::OutputTime;

constexpr long long kBehind = OutputTime::kBehindUs;

TEST(OutputTime, StandsAtTheStartUntilTheOutputPlays)
{
    OutputTime time;
    EXPECT_EQ(time.position(0, 5000000, 5000000), 0);
    EXPECT_EQ(time.position(0, 5400000, 5400000), 0) << "an output's start-up is not taken for falling behind";
    EXPECT_EQ(time.takeSkip(0), 0);
    // Real time runs from the first sound played.
    EXPECT_EQ(time.position(10000, 5410000, 5410000), 10000);
    EXPECT_EQ(time.position(510000, 5910000, 5910000), 510000);
    EXPECT_EQ(time.takeSkip(520000), 0);
}

// Each step: the steady time, what the output has played, whether its pulling thread pulls (at what it has handed
// out, a period ahead of what it played), and the position expected.
struct Step
{
    long long now, played;
    bool pulls;
    long long position;
};

void run(OutputTime& time, const std::vector<Step>& steps, std::vector<long long>& skips)
{
    for (const Step& step : steps) {
        if (step.pulls) {
            const long long skip = time.takeSkip(step.played + 10000);
            if (skip > 0)
                skips.push_back(skip);
        }
        EXPECT_EQ(time.position(step.played, step.now, step.now), step.position)
            << "at " << step.now << " having played " << step.played;
    }
}

TEST(OutputTime, FollowsAnOutputInRealTimeExactly)
{
    OutputTime time;
    std::vector<long long> skips;
    std::vector<Step> steps;
    for (long long t = 10000; t <= 2000000; t += 10000)
        steps.push_back({ 1000000 + t, t, true, t });
    run(time, steps, skips);
    EXPECT_TRUE(skips.empty());
}

TEST(OutputTime, KeepsAStalledOutputToRealTimeAndSkipsWhatItMissed)
{
    OutputTime time;
    std::vector<long long> skips;
    run(time,
        {
            { 100000, 100000, true, 100000 },
            // The output stands still from 200 ms: the position keeps real time but for a little.
            { 200000, 200000, true, 200000 },
            { 250000, 200000, false, 200000 },
            { 280000, 200000, false, 200000 },
            { 300000, 200000, false, 300000 - kBehind },
            { 500000, 200000, false, 500000 - kBehind },
            // It plays again, and its pulling thread comes: the 300 ms missed are skipped from the sound it hands
            // out next, at 220 ms of its own time. Until it has played there, what is heard is still late.
            { 510000, 210000, true, 510000 - kBehind },
            { 515000, 215000, false, 515000 - kBehind },
            // Played past the skip: heard where real time is.
            { 530000, 230000, true, 530000 },
            { 600000, 300000, true, 600000 },
        },
        skips);
    EXPECT_EQ(skips, (std::vector<long long> { 300000 }));
}

TEST(OutputTime, SkipsOnlyOnceForEachStretchMissed)
{
    OutputTime time;
    std::vector<long long> skips;
    // An output that plays a quarter slower than real time, a stall of 250 ms at the end of every second: one skip
    // for each stall, each as long as the time lost since the one before, and never behind by more than a little.
    std::vector<Step> steps;
    long long played = 0;
    for (long long now = 10000; now <= 3100000; now += 10000) {
        const bool stalled = now % 1000000 > 750000 || now % 1000000 == 0;
        played += stalled ? 0 : 10000;
        steps.push_back({ now, played, !stalled, -1 });
    }
    long long mostBehind = 0;
    for (const Step& step : steps) {
        if (step.pulls) {
            const long long skip = time.takeSkip(step.played + 10000);
            if (skip > 0)
                skips.push_back(skip);
        }
        mostBehind = std::max(mostBehind, step.now - time.position(step.played, step.now, step.now));
    }
    EXPECT_LE(mostBehind, kBehind);
    ASSERT_EQ(skips.size(), 3u);
    long long skipped = 0;
    for (long long skip : skips)
        skipped += skip;
    EXPECT_NEAR(double(skipped), 750000.0, 10000.0) << "what was missed, and no more";
}

TEST(OutputTime, FollowsAnOutputThatPlaysAhead)
{
    OutputTime time;
    std::vector<long long> skips;
    run(time,
        {
            { 100000, 100000, true, 100000 },
            { 200000, 230000, true, 230000 },
            // Real time goes on from where it was overtaken: 60 ms later the output is behind by a little.
            { 260000, 230000, false, 230000 },
            { 300000, 330000, true, 330000 },
        },
        skips);
    EXPECT_TRUE(skips.empty());
}

// The thread that asks may lose the processor between reading the steady time and what the output played: such a
// reading, which would make the output seem ahead of real time or behind it, neither moves real time nor owes a skip.
TEST(OutputTime, AReadingHeldUpBetweenItsTimesChangesNothing)
{
    OutputTime time;
    EXPECT_EQ(time.position(50000, 0, 50000), 0) << "no start of real time from it";
    EXPECT_EQ(time.position(100000, 100000, 100000), 100000);
    // Held up for 150 ms after reading the time at 200 ms: the output played on meanwhile.
    EXPECT_EQ(time.position(350000, 200000, 350000), 350000);
    EXPECT_EQ(time.position(400000, 400000, 400000), 400000) << "real time did not move ahead";
    EXPECT_EQ(time.takeSkip(410000), 0);
}

TEST(OutputTime, ARestartForgetsWhatWasOwedAndSkipped)
{
    OutputTime time;
    EXPECT_EQ(time.position(100000, 100000, 100000), 100000);
    EXPECT_EQ(time.position(100000, 600000, 600000), 600000 - kBehind);
    EXPECT_EQ(time.takeSkip(110000), 500000);
    time.restart();
    EXPECT_EQ(time.takeSkip(0), 0);
    EXPECT_EQ(time.position(0, 700000, 700000), 0);
    EXPECT_EQ(time.position(20000, 720000, 720000), 20000);
    EXPECT_EQ(time.position(150000, 850000, 850000), 150000) << "the skip before the restart is not heard";
}

} // namespace
