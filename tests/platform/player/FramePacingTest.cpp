// The player's rule for keeping the picture to the clock: its verdicts case by case, and played out on a simulated
// clock against readings of given costs: how late the pictures are shown, how long the screen stays still, and
// whether a short stretch of the movie (a transition) still shows pictures.
#include "FramePacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Korrin::Player::FramePacing;
using Verdict = FramePacing::Verdict;

constexpr long long kFrameUs = 40000;
constexpr long long kStill = FramePacing::kStillestUs;
constexpr long long kStallAtUs = 10000000;

struct Case
{
    const char* name;
    long long nowUs; // for a frame due at 400 ms
    long long stillUs;
    bool newerDue;
    bool moving;
    bool landed;
    Verdict verdict;
    bool opening = false; // the clock started with it
};

TEST(FramePacing, JudgesEachFrameTakenByTheClockTheStillScreenAndTheReading)
{
    const Case cases[] = {
        { "due now", 400000, 0, false, false, false, Verdict::Show },
        { "within its span", 439999, 0, false, false, false, Verdict::Show },
        { "within its span, a move coming", 439999, 0, false, true, false, Verdict::Show },
        { "its span is over", 440000, 0, false, false, false, Verdict::HoldBack },
        { "far behind the clock", 2000000, kStill - 1, false, false, false, Verdict::HoldBack },
        { "late, the screen stood still long enough", 500000, kStill, false, false, false, Verdict::Show },
        { "far behind, still long enough for a frame less late", 500001, kStill, false, false, false,
            Verdict::HoldBack },
        { "far behind, the screen stood still for long", 2000000, FramePacing::kStillestFarUs, false, false, false,
            Verdict::Show },
        { "late, still long, a move coming", 2000000, 10 * kStill, false, true, false, Verdict::HoldBack },
        { "late after a move, still long, another coming", 2000000, kStill, false, true, true, Verdict::Show },
        { "late after a move, not still for long", 2000000, kStill - 1, false, true, true, Verdict::HoldBack },
        { "in time, a newer frame is due", 420000, 0, true, false, false, Verdict::Drop },
        { "late, a newer frame is due", 500000, 0, true, false, false, Verdict::Drop },
        { "a newer frame is due, however still the screen", 500000, 10 * kStill, true, false, true, Verdict::Drop },
        { "the clock started with it, in time", 400000, 0, false, false, false, Verdict::Show, true },
        { "the clock started with it, late, a newer frame due and a move coming", 2000000, 0, true, true, false,
            Verdict::Show, true },
    };
    for (const Case& c : cases) {
        FramePacing::Taking taking;
        taking.fromUs = 400000;
        taking.spanUs = kFrameUs;
        taking.nowUs = c.nowUs;
        taking.stillUs = c.stillUs;
        taking.newerDue = c.newerDue;
        taking.moving = c.moving;
        taking.landed = c.landed;
        taking.opening = c.opening;
        EXPECT_EQ(FramePacing::judge(taking), c.verdict) << c.name;
        if (c.verdict != Verdict::Drop && c.nowUs >= 440000) { // a late frame held back and looked at again
            EXPECT_EQ(FramePacing::showHeldBack(taking, false), c.verdict == Verdict::Show) << c.name;
        }
        EXPECT_TRUE(FramePacing::showHeldBack(taking, true)) << "the stream ended on it: " << c.name;
    }
}

TEST(FramePacing, MovesAReadingThatFallsBehindAheadOfTheClockByWhatAMoveCost)
{
    FramePacing pacing;
    // Nothing is known of the reading yet: a late frame is read as it comes.
    EXPECT_EQ(pacing.moveTarget(1000000, kFrameUs, 2000000, 0), -1);
    // A reading faster than the clock catches up by itself when it is a little behind, and is moved when it is far.
    pacing.readTook(20000); // gains 20 ms a read: catches up on 160 ms of reads at 160 ms behind
    EXPECT_EQ(pacing.moveTarget(1000000, kFrameUs, 1000000, 0), -1) << "in time";
    EXPECT_EQ(pacing.moveTarget(1000000, kFrameUs, 1140000, 0), -1) << "behind by 160 ms once read";
    EXPECT_EQ(pacing.moveTarget(1000000, kFrameUs, 1140001, 0), 1140001 + FramePacing::kMinLeadUs);
    // A reading slower than the clock is moved as soon as its next frame would come too late.
    FramePacing slow;
    slow.readTook(100000);
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 939999, 0), -1);
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 940000, 0), 940000 + 250000) << "two reads and a quarter";
    // The lead: a quarter more than what moves cost lately, of two the dearer.
    slow.moveTook(80000);
    EXPECT_EQ(slow.leadUs(), 100000);
    slow.moveTook(160000);
    EXPECT_EQ(slow.leadUs(), 200000);
    // One dear move among cheap ones (a source opened on the way) is not what the next one costs.
    slow.moveTook(900000);
    EXPECT_EQ(slow.leadUs(), 200000);
    // Far behind, as after a long stall: no further than a short stretch of the movie at once.
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 4000000, 0), 1000000 + FramePacing::kMaxJumpUs);
    // Never past the stream's last moment, and never back.
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 1300000, 1400000), 1399999);
    EXPECT_EQ(slow.moveTarget(1399999, kFrameUs, 1600000, 1400000), -1);
    // Moves that stay dear count: one dearer than the longest lead lands late by the rest, and is made only once it
    // gains a good deal.
    slow.moveTook(900000);
    EXPECT_EQ(slow.leadUs(), FramePacing::kMaxLeadUs) << "never past a short stretch of the movie";
    EXPECT_EQ(slow.landsLateUs(), 400000);
    const long long gain = 400000 + FramePacing::kMinGainUs;
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 1000000 + gain - 60001, 0), -1) << "read on, pictures coming";
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 1000000 + gain - 60000, 0), 1000000 + gain - 60000 + 500000);
    // A move passes over more than the short stretch when it costs more, so that each move still gains.
    EXPECT_EQ(slow.maxJumpUs(), 900000 + 500000);
    EXPECT_EQ(slow.moveTarget(1000000, kFrameUs, 4000000, 0), 1000000 + 900000 + 500000);
    // One slow read among quick ones is not taken for what the next one costs; more of them are.
    FramePacing reads;
    for (const long long us : { 20000, 20000, 20000, 20000, 100000 })
        reads.readTook(us);
    EXPECT_EQ(reads.moveTarget(1000000, kFrameUs, 1000000, 0), -1) << "a quick reading in time is not moved";
    reads.readTook(100000);
    reads.readTook(100000);
    EXPECT_EQ(reads.moveTarget(1000000, kFrameUs, 1000000, 0), 1000000 + 250000) << "a slow reading is";
    // Of two reads, the cheaper counts: a reading that keeps up catches up on its own after the clock leapt.
    FramePacing leapt;
    leapt.readTook(0);
    leapt.readTook(330000);
    EXPECT_EQ(leapt.moveTarget(1000000, kFrameUs, 1330000, 0), -1);
    FramePacing quick;
    quick.readTook(100000);
    quick.moveTook(1000);
    EXPECT_EQ(quick.leadUs(), FramePacing::kMinLeadUs);
}

// What a read costs on the clock: `readUs` for each frame composed, and for a move `moveUs` more plus `jumpUsPerS`
// for each second of the movie it passes over (the pictures decoded on the way).
struct Reading
{
    const char* name;
    long long readUs;
    long long moveUs;
    long long jumpUsPerS;
    // What the play must keep to.
    long long worstLateUs; // the most a picture may come after its time
    long long longestStillUs; // the longest the screen may show one picture
    long long perTwoSeconds; // the fewest pictures shown of any two seconds of the movie
    long long stallUs = 0; // what the first read at or after 10 s costs more, once (as a source opened there)
};

std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    return out << reading.name;
}

struct Played
{
    std::vector<long long> shown; // the times of the pictures shown
    long long worstLateUs = 0;
    long long longestStillUs = 0;
    long long moves = 0;
};

// A reader that reads one frame ahead and a presenter that takes each frame when the clock reaches it, as the player
// does with a queue of one: `durationUs` of 25 fps video played from 0, the clock running at real speed.
Played play(const Reading& reading, long long durationUs)
{
    FramePacing pacing;
    Played played;
    long long shownAt = 0; // the clock when the picture on show came
    const auto show = [&](long long time, long long at) {
        played.shown.push_back(time);
        played.worstLateUs = std::max(played.worstLateUs, at - time);
        played.longestStillUs = std::max(played.longestStillUs, at - shownAt);
        shownAt = at;
    };
    show(0, 0); // the clock starts with the first frame at hand
    long long held = -1; // the time of a late frame held back
    bool heldLanded = false; // and whether a move brought it
    bool heldForNearer = false; // and whether a frame in time, or nearer the clock, was to come soon
    long long free = 0; // the clock when the reader may read again
    long long next = kFrameUs;
    bool stalled = false;
    while (next < durationUs) {
        const long long before = free;
        const long long target = pacing.moveTarget(next, kFrameUs, before, durationUs);
        long long cost = reading.readUs;
        long long time = next;
        if (target >= 0) {
            ++played.moves;
            time = target / kFrameUs * kFrameUs;
            cost += reading.moveUs + (time - next) * reading.jumpUsPerS / 1000000;
        }
        if (!stalled && time >= kStallAtUs) {
            stalled = true;
            cost += reading.stallUs;
        }
        const long long after = before + cost;
        if (target >= 0)
            pacing.moveTook(cost);
        else
            pacing.readTook(cost);
        // A frame held back is shown once the screen stood still long enough, unless a move brings a newer one or
        // a nearer frame comes soon; that is not waited for once its read took as long as the screen may stand still.
        const long long heldShown = std::max(shownAt + kStill, heldForNearer ? before + kStill : 0);
        if (held >= 0 && (target < 0 || heldLanded) && heldShown <= after)
            show(held, heldShown);
        held = -1; // a newer frame came
        const long long taken = std::max(after, time);
        FramePacing::Taking taking;
        taking.fromUs = time;
        taking.spanUs = kFrameUs;
        taking.landed = target >= 0;
        taking.nowUs = taken;
        taking.stillUs = taken - shownAt;
        taking.moving = pacing.moveTarget(time + kFrameUs, kFrameUs, after, durationUs) >= 0
            || pacing.nearerComes(time + kFrameUs, kFrameUs, after);
        switch (FramePacing::judge(taking)) {
        case Verdict::Show:
            show(time, taken);
            break;
        case Verdict::HoldBack:
            held = time;
            heldLanded = taking.landed;
            heldForNearer = pacing.nearerComes(time + kFrameUs, kFrameUs, after);
            break;
        case Verdict::Drop:
            break;
        }
        free = taken; // the queue has room again
        next = time + kFrameUs;
    }
    return played;
}

class PacedReading : public testing::TestWithParam<Reading>
{
};

// However slow the reading, the pictures shown keep within a bound of the clock, the screen never stays still for
// long, and every two seconds of the movie (a cross-fade) show pictures.
TEST_P(PacedReading, KeepsThePictureNearTheClockAndShowsEveryStretchOfTheMovie)
{
    const Reading reading = GetParam();
    const long long duration = 20000000;
    const Played played = play(reading, duration);
    EXPECT_LE(played.worstLateUs, reading.worstLateUs);
    EXPECT_LE(played.longestStillUs, reading.longestStillUs);
    EXPECT_GE(played.shown.back(), duration - FramePacing::kMaxLeadUs - kFrameUs) << "the picture reached the end";
    for (long long from = 0; from + 2000000 <= duration; from += 200000) {
        const auto within = std::count_if(played.shown.begin(), played.shown.end(),
            [&](long long time) { return time >= from && time < from + 2000000; });
        EXPECT_GE(within, reading.perTwoSeconds) << "two seconds from " << from << " us";
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PacedReading,
    testing::Values(
        // Reads and moves alike cheap: every picture within its own frame of the clock.
        Reading { "a_little_slow", 44000, 20000, 100000, kFrameUs, 200000, 40 },
        // The first move, made before its cost is known, lands late.
        Reading { "one_and_a_half_times_slower", 60000, 100000, 200000, 100000, 500000, 12 },
        Reading { "three_times_slower", 120000, 150000, 300000, 100000, 600000, 4 },
        // A move costs more than the longest lead: the pictures come late by about what a move costs, no later.
        Reading { "ten_times_slower", 400000, 400000, 400000, 1200000, 1600000, 1 },
        // A read stalls once, briefly, as a busy machine keeps the reader from its processor: the reading catches up
        // on its own, and the screen waits for a picture in time rather than show a late one.
        Reading { "quick_with_a_short_stall", 10000, 20000, 100000, kFrameUs, 600000, 40, 350000 },
        // A read stalls once: the frame it brings is too late to show, the reading moves on, in two steps.
        Reading { "quick_with_a_stall", 20000, 20000, 100000, 400000, 1500000, 4, 900000 },
        // A read stalls for longer: the reading comes back to the clock in steps, a picture for each.
        Reading { "quick_with_a_long_stall", 20000, 20000, 100000, 3200000, 3800000, 1, 3500000 },
        Reading { "moves_dearer_than_reads", 50000, 900000, 200000, 1600000, 1500000, 2 }),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

class StallAtATransition : public testing::TestWithParam<Reading>
{
};

// A source opened where a two-second cross-fade starts makes the read there stall, as long as the whole cross-fade:
// the reading comes back to the clock through the cross-fade's middle, where both pictures show, rather than pass
// over it in one move; and it does come back.
TEST_P(StallAtATransition, ShowsTheMiddleOfTheTransition)
{
    const Reading reading = GetParam();
    const Played played = play(reading, 20000000);
    std::string seen;
    for (const long long time : played.shown)
        if (time >= kStallAtUs - 1000000 && time < kStallAtUs + 4000000)
            seen += std::to_string(time / 1000) + " ";
    const auto middle = std::count_if(played.shown.begin(), played.shown.end(),
        [](long long time) { return time >= kStallAtUs + 560000 && time < kStallAtUs + 1440000; });
    EXPECT_GE(middle, 1) << "shown: " << seen;
    EXPECT_LE(played.worstLateUs, reading.worstLateUs) << "shown: " << seen;
    EXPECT_LE(played.longestStillUs, reading.longestStillUs) << "shown: " << seen;
    const auto after = std::count_if(played.shown.begin(), played.shown.end(),
        [](long long time) { return time >= kStallAtUs + 5000000 && time < kStallAtUs + 7000000; });
    EXPECT_GE(after, reading.perTwoSeconds) << "back to the clock";
}

INSTANTIATE_TEST_SUITE_P(Speeds, StallAtATransition,
    testing::Values(
        // The stall comes in a plain read.
        Reading { "quick", 20000, 20000, 100000, 1800000, 2300000, 40, 1750000 },
        // The reading keeps up by moving now and then; the stall may come in a move.
        Reading { "a_little_slow", 44000, 20000, 100000, 1800000, 2300000, 40, 1750000 },
        Reading { "one_and_a_half_times_slower", 60000, 100000, 200000, 1800000, 2300000, 12, 1750000 },
        Reading { "three_times_slower", 120000, 150000, 300000, 1900000, 2400000, 4, 1750000 }),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(FramePacing, AReadingThatKeepsUpIsNeitherDroppedNorMoved)
{
    const Played played = play({ "quick", 10000, 50000, 0, 0, 0, 0 }, 10000000);
    EXPECT_EQ(played.shown.size(), 250u);
    EXPECT_EQ(played.moves, 0);
    EXPECT_EQ(played.worstLateUs, 0);
}

} // namespace
