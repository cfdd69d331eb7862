// The player's rule for keeping the picture to the clock, played out on a simulated clock against a reading of a
// given speed: which frames are shown, how late, and how often the reading is moved on.
#include "FramePacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using Korrin::Player::FramePacing;

constexpr long long kFrameUs = 40000;

struct Reading
{
    const char* name;
    long long readUs; // what composing one frame costs on the clock
    long long moveUs; // what moving the reading costs, before the first read there
};

std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    return out << reading.name;
}

struct Played
{
    long long shown = 0;
    long long dropped = 0;
    long long moves = 0;
    long long movesLandedInTime = 0; // moves whose first frame was shown
    long long worstLateUs = 0; // the most a shown frame came after its time
    long long longestStillUs = 0; // the longest the picture stayed the same, on the clock
    long long lastShownUs = -1;
};

// A reader that reads ahead by one frame and a presenter that shows each frame when the clock reaches it, unless it is
// too late: `durationUs` of 25 fps video played from 0, the clock running at real speed.
Played play(const Reading& reading, long long durationUs)
{
    FramePacing pacing;
    Played played;
    // The clock starts at 0 with the first frame at hand, and it is shown.
    played.shown = 1;
    played.lastShownUs = 0;
    long long shownAt = 0;
    long long readerAt = 0; // the clock when the reader is free to read again
    long long previousTime = 0; // the time of the frame read last
    long long next = kFrameUs; // where the next read starts
    while (next < durationUs) {
        // A queue of one: the frame after the next is read once the clock reached the one before.
        const long long before = std::max(readerAt, previousTime);
        const long long target = pacing.catchUpTarget(next, kFrameUs, before, durationUs);
        long long after = before + reading.readUs;
        if (target >= 0) {
            ++played.moves;
            next = target / kFrameUs * kFrameUs;
            after += reading.moveUs;
            pacing.catchUpTook(after - before);
        } else {
            pacing.readTook(after - before);
        }
        const long long time = next;
        next += kFrameUs;
        readerAt = after;
        previousTime = time;
        const long long showAt = std::max(time, after);
        if (FramePacing::tooLate(time, kFrameUs, showAt)) {
            ++played.dropped;
            continue;
        }
        if (target >= 0)
            ++played.movesLandedInTime;
        ++played.shown;
        played.worstLateUs = std::max(played.worstLateUs, showAt - time);
        played.longestStillUs = std::max(played.longestStillUs, showAt - shownAt);
        shownAt = showAt;
        played.lastShownUs = time;
    }
    return played;
}

class PacedReading : public testing::TestWithParam<Reading>
{
};

// However slow the reading, every picture shown is within its own frame of the clock, the picture keeps moving, and
// the movie's end is reached on the clock's time.
TEST_P(PacedReading, ShowsNoPictureLaterThanItsFrameAndKeepsMoving)
{
    const Reading reading = GetParam();
    const long long duration = 20000000;
    const Played played = play(reading, duration);
    EXPECT_LT(played.worstLateUs, kFrameUs);
    EXPECT_GE(played.lastShownUs, duration - FramePacing::kMaxLeadUs) << "the picture reached the movie's end";
    // Still at most for a read, a move that lands late as long as its cost is not known, and a move with its lead.
    const long long move = reading.readUs + reading.moveUs;
    const long long lead = std::clamp(move + move / 4, FramePacing::kMinLeadUs, FramePacing::kMaxLeadUs);
    EXPECT_LE(played.longestStillUs, reading.readUs + move + lead + kFrameUs);
    // Every move lands in time but the first, made before its cost is known, and the last, cut short by the end.
    EXPECT_GE(played.movesLandedInTime, played.moves - 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PacedReading,
    testing::Values(Reading { "a_little_slow", 44000, 20000 }, Reading { "one_and_a_half_times_slower", 60000, 200000 },
        Reading { "three_times_slower", 120000, 500000 }, Reading { "ten_times_slower", 400000, 1000000 }),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(FramePacing, AReadingThatKeepsUpIsNeitherDroppedNorMoved)
{
    const Played played = play({ "quick", 10000, 50000 }, 10000000);
    EXPECT_EQ(played.dropped, 0);
    EXPECT_EQ(played.moves, 0);
    EXPECT_EQ(played.shown, 250);
    EXPECT_EQ(played.worstLateUs, 0);
}

TEST(FramePacing, AFrameIsTooLateOnceTheClockLeftItsSpan)
{
    EXPECT_FALSE(FramePacing::tooLate(400000, kFrameUs, 400000));
    EXPECT_FALSE(FramePacing::tooLate(400000, kFrameUs, 439999));
    EXPECT_TRUE(FramePacing::tooLate(400000, kFrameUs, 440000));
}

TEST(FramePacing, MovesTheReadingAheadOfTheClockByWhatAMoveCost)
{
    FramePacing pacing;
    // A reading faster than the clock catches up on its own, unless it is far behind.
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 1000000 + FramePacing::kBehindUs, 0), -1);
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 2000000, 0), 2000000 + FramePacing::kMinLeadUs);
    // A reading slower than the clock is moved as soon as its next frame would come too late.
    pacing.readTook(50000);
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 989999, 0), -1);
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 990000, 0), 990000 + 125000) << "two reads and a quarter";
    // The lead: a quarter more than the last move cost, within bounds.
    pacing.catchUpTook(400000);
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 2000000, 0), 2500000);
    pacing.catchUpTook(60000000);
    EXPECT_EQ(pacing.leadUs(), FramePacing::kMaxLeadUs);
    // Never past the stream's last moment, and never back.
    EXPECT_EQ(pacing.catchUpTarget(1000000, kFrameUs, 2000000, 2400000), 2399999);
    EXPECT_EQ(pacing.catchUpTarget(2399999, kFrameUs, 2600000, 2400000), -1);
    pacing.catchUpTook(1000);
    EXPECT_EQ(pacing.leadUs(), FramePacing::kMinLeadUs);
}

} // namespace
