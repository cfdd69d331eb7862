/*
 * Checks the time point type and its durations, first with fixed microsecond counts and then
 * against a real sleep.
 */
#include "Korrin/Util/SteadyTime.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Korrin::Util::SteadyTime;

TEST(SteadyTimes, DurationsTruncateTowardZero)
{
    struct Case
    {
        long long us, ms;
    };
    // -1999 us must give -1 ms; rounding down would give -2.
    for (const Case& c : { Case { 1999, 1 }, Case { -1999, -1 }, Case { 999, 0 }, Case { 2000, 2 }, Case { 0, 0 } }) {
        const SteadyTime::Duration duration { std::chrono::microseconds(c.us) };
        EXPECT_EQ(duration.Milliseconds(), c.ms) << c.us;
        EXPECT_EQ(duration.Microseconds(), c.us);
    }
}

TEST(SteadyTimes, MeasureTheTimeBetweenTwoPoints)
{
    const SteadyTime before = SteadyTime::Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const SteadyTime after = SteadyTime::Now();
    // A sleep may last longer than asked but not shorter, so only the lower bound can be checked.
    EXPECT_GE((after - before).Milliseconds(), 20);
    EXPECT_LE((before - after).Milliseconds(), -20);
    EXPECT_TRUE(before < after);
    EXPECT_EQ(before + (after - before), after);
    EXPECT_TRUE(SteadyTime() < before) << "a default time lies before every Now()";
}

} // namespace
