// The filters that change when a clip's frames come: the cut, the speed-up and the frame rate, on a generated file
// whose pictures carry their frame number (40 s at 25 fps).
#include "FilterTestSupport.h"

#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;
using namespace FilterTestSupport;

namespace {

// Reads filtered streams to the end and compares each frame's time, length and picture number with
// values worked out by hand. Chains are built by nesting Cut, Faster and AtRate, so the innermost
// filter acts first and each outer one sees only the times its input gives. Times are in
// microseconds: a source frame lasts 40000 and frame n starts at n * 40000. A stream keeps its
// read position, so tests build a fresh chain where they need an undisturbed one. ExpectRegular
// checks evenly spaced output; clipped edges, seeks and refusals are checked directly.
constexpr avTime kSecond = 1000000;

// Times and lengths are divided by the factor: 2.0 turns a 40000 frame into 20000, 0.5 into 80000.
// The factor is passed on unchecked, so the refusal test can send zero or NaN through here.
boost::intrusive_ptr<IStreamVideo> Faster(boost::intrusive_ptr<IStreamVideo> input, double factor)
{
    SettingsFilterSpeedUp speed;
    speed.SetSpeedUp(factor);
    return Filters().CreateVideoFilter(input, speed, ImplNames::DEFAULT);
}

// The pair goes to the record as given, neither reduced nor checked, so 50/2 and 25/0 can both be
// tried.
boost::intrusive_ptr<IStreamVideo> AtRate(boost::intrusive_ptr<IStreamVideo> input, long long num, long long den)
{
    return Filters().CreateVideoFilter(input, SettingsFilterFrameRate(num, den), ImplNames::DEFAULT);
}

// Frames `count` long from source frame `firstNumber`, each `step` source frames on, `length` long from time 0.
void ExpectRegular(const std::vector<FrameSeen>& frames, size_t count, int firstNumber, int step, avTime length)
{
    // A failed ASSERT leaves only this helper, not the calling test, so the caller's later checks
    // still run. It also keeps the loop from comparing a list of the wrong size.
    ASSERT_EQ(count, frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(static_cast<avTime>(i) * length, frames[i].time);
        EXPECT_EQ(length, frames[i].length);
        // A step of 0 expects the same number in each frame, as for a held still.
        EXPECT_EQ(firstNumber + static_cast<int>(i) * step, frames[i].number);
        // One wrong frame usually shifts all that follow, so the loop stops at the first.
        // HasFailure covers the whole test: after an earlier failure only frame 0 is looked at.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(CutSpeedAndRate, TheCutStartsAtItsFirstSourceFrameStampedZero)
{
    // At 25 fps the second 10 starts with source frame 250, and ten seconds hold 250 frames.
    const auto cut = Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond);
    EXPECT_EQ(10 * kSecond, cut->GetDuration());
    ExpectRegular(ReadAll(*cut), 250, 250, 1, 40000);
    // The position is in the cut's own time: at the end it equals the duration, not the 20 s of
    // the source.
    EXPECT_EQ(10 * kSecond, cut->GetPosition());
}

TEST(CutSpeedAndRate, ACutPastTheInputsEndLastsWhatIsLeft)
{
    // A 12 s input: the interval [10 s, 20 s) holds 2 s of it.
    const auto twelve = Cut(Video(MediaFixtures::LongGopMov()), 0, 12 * kSecond);
    // Fatal, because the 2 s expected below follow from this length.
    ASSERT_EQ(12 * kSecond, twelve->GetDuration());
    // The second interval counts in the first cut's time. That cut starts at 0, so 10 s is still
    // source frame 250, and 2 s give 50 frames.
    const auto cut = Cut(twelve, 10 * kSecond, 20 * kSecond);
    EXPECT_EQ(2 * kSecond, cut->GetDuration());
    ExpectRegular(ReadAll(*cut), 50, 250, 1, 40000);
}

TEST(CutSpeedAndRate, FramesOverlappingTheEdgesAreClipped)
{
    // The interval [10.01 s, 10.09 s) meets frames 250 (from 10.00 s), 251 (from 10.04 s) and 252
    // (from 10.08 s). They keep 30, 40 and 10 ms, together the 80 ms of the interval.
    const auto cut = Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond + 10000, 10 * kSecond + 90000);
    const std::vector<FrameSeen> frames = ReadAll(*cut);
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ(250, frames[0].number);
    EXPECT_EQ(0, frames[0].time);
    EXPECT_EQ(30000, frames[0].length);
    EXPECT_EQ(30000, frames[1].time);
    EXPECT_EQ(40000, frames[1].length);
    EXPECT_EQ(252, frames[2].number);
    EXPECT_EQ(70000, frames[2].time);
    EXPECT_EQ(10000, frames[2].length);
}

TEST(CutSpeedAndRate, AnIntervalThatEndsAtOrBeforeItsStartIsEmpty)
{
    // An end equal to the start and an end before it must both give 0, never a negative duration.
    for (const avTime to : { 10 * kSecond, 5 * kSecond }) {
        const auto cut = Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, to);
        EXPECT_EQ(0, cut->GetDuration());
        EXPECT_FALSE(cut->Read());
    }
}

TEST(CutSpeedAndRate, DoubleSpeedHalvesTimesLengthsAndTheDuration)
{
    // The cut counts in source time because it is applied before the speed-up. No picture is lost:
    // the same 250 frames fill 5 s.
    const auto fast = Faster(Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond), 2.0);
    EXPECT_EQ(5 * kSecond, fast->GetDuration());
    ExpectRegular(ReadAll(*fast), 250, 250, 1, 20000);
}

TEST(CutSpeedAndRate, SpeedDurationsRoundToTheNearestMicrosecond)
{
    // 1000000 / 3 is 333333.33, which gives 333333; at half speed 1 s becomes exactly 2 s, with 25
    // frames of 80000.
    const auto slow = Faster(Cut(Video(MediaFixtures::LongGopMov()), 0, 1 * kSecond), 3.0);
    EXPECT_EQ(333333, slow->GetDuration());
    const auto half = Faster(Cut(Video(MediaFixtures::LongGopMov()), 0, 1 * kSecond), 0.5);
    EXPECT_EQ(2 * kSecond, half->GetDuration());
    ExpectRegular(ReadAll(*half), 25, 0, 1, 80000);
}

TEST(CutSpeedAndRate, AFrameRateRepeatsOrDropsFramesAndKeepsTheDuration)
{
    // 50 frames a second after the speed-up, 25 out: every other frame.
    const auto conformed
        = AtRate(Faster(Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond), 2.0), 25, 1);
    EXPECT_EQ(5 * kSecond, conformed->GetDuration());
    // 5 s at 25 fps are 125 frames, taken from source frames 250, 252 and so on up to 498.
    ExpectRegular(ReadAll(*conformed), 125, 250, 2, 40000);

    // 12.5 frames a second, 25 out: every frame twice.
    const auto slow = AtRate(Faster(Cut(Video(MediaFixtures::LongGopMov()), 0, 2 * kSecond), 0.5), 50, 2);
    const std::vector<FrameSeen> frames = ReadAll(*slow);
    ASSERT_EQ(100u, frames.size());
    // Input frame n lasts 80 ms and covers output frames 2n and 2n + 1, so output frame 7 shows
    // number 3.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(static_cast<int>(i / 2), frames[i].number) << "frame " << i;
}

TEST(CutSpeedAndRate, TheLastFrameOfAFrameRateIsClippedToTheDuration)
{
    // 1.01 s at 25 fps: 26 frames, the last 10 ms long; 30000/1001 gives t_k = k * 33366.7 us rounded.
    const auto conformed = AtRate(Cut(Video(MediaFixtures::LongGopMov()), 0, 1010000), 25, 1);
    std::vector<FrameSeen> frames = ReadAll(*conformed);
    ASSERT_EQ(26u, frames.size());
    EXPECT_EQ(1000000, frames.back().time);
    EXPECT_EQ(10000, frames.back().length);

    // 1 s at 30000/1001 is 29.97 frames, so there are 30 and the last is cut short.
    frames = ReadAll(*AtRate(Cut(Video(MediaFixtures::LongGopMov()), 0, 1 * kSecond), 30000, 1001));
    ASSERT_EQ(30u, frames.size());
    // Start times are rounded one by one from k * 33366.67: 33366.67 gives 33367 and 66733.33
    // gives 66733. Neighbouring distances therefore differ by a microsecond, and adding up a fixed
    // length would drift.
    EXPECT_EQ(33367, frames[1].time);
    EXPECT_EQ(66733, frames[2].time);
    EXPECT_EQ(33366, frames[2].time - frames[1].time);
    // Frame 29 starts at 967633 and has to end at the duration, which leaves it 32367.
    EXPECT_EQ(1 * kSecond, frames.back().time + frames.back().length);
}

TEST(CutSpeedAndRate, AStillHeldForFourSecondsGivesAHundredFramesAtTwentyFive)
{
    // No number is drawn into this picture; the check below expects -1 for it in each frame.
    const auto picture = DataVideoFF::Create(30, 64, 48, 1, 1);
    // This length is where the 4 s come from: 4000000 / 40000 gives the 100 frames.
    picture->SetLength(4 * kSecond);
    const auto conformed = AtRate(StreamOneFrameVideo::Create(picture), 25, 1);
    EXPECT_EQ(4 * kSecond, conformed->GetDuration());
    ExpectRegular(ReadAll(*conformed), 100, -1, 0, 40000);
}

TEST(CutSpeedAndRate, TheOriginalFrameRateMarkLeavesTheFramesAlone)
{
    // A record built without arguments keeps the input's own frames. It is not the same as the
    // rate 0/1, which is refused.
    const auto same = Filters().CreateVideoFilter(
        Cut(Video(MediaFixtures::LongGopMov()), 0, 1 * kSecond), SettingsFilterFrameRate(), ImplNames::DEFAULT);
    ExpectRegular(ReadAll(*same), 25, 0, 1, 40000);
}

// Seeks through every filter land on the frame that covers the target, stamped with its own time.
TEST(CutSpeedAndRate, SeeksLandWhereTheArithmeticSays)
{
    struct Case
    {
        const char* name;
        avTime target;
        avTime time; // of the first frame after the seek
        // The number counts in the source file, whatever the filters did to the times.
        int number;
    };
    // Each chain has its own source, since a shared one would be moved by the seeks of the others.
    const auto cut = Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond);
    const auto fast = Faster(Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond), 2.0);
    const auto conformed
        = AtRate(Faster(Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond), 2.0), 25, 1);
    // Worked targets: in the cut, 2500000 / 40000 is 62.5, so frame 62 at 2480000 is source frame
    // 312. In the speed-up, 2500000 / 20000 is 125 exactly, source frame 375. At the rate, 1010000
    // falls in output frame 25 at 1000000, which shows source frame 250 + 2 * 25 = 300.
    const struct
    {
        boost::intrusive_ptr<IStreamVideo> stream;
        std::vector<Case> cases;
    } streams[] = {
        { cut,
            { { "cut 2.5 s", 2500000, 2480000, 312 }, { "cut 0.05 s", 50000, 40000, 251 }, { "cut start", 0, 0, 250 },
                { "cut at 9.99 s", 9990000, 9960000, 499 } } },
        { fast, { { "speed 2.5 s", 2500000, 2500000, 375 }, { "speed 0.03 s", 30000, 20000, 251 } } },
        { conformed,
            { { "rate 1.01 s", 1010000, 1000000, 300 }, { "rate 4.99 s", 4990000, 4960000, 498 },
                { "rate back to 0", 0, 0, 250 } } },
    };
    for (const auto& entry : streams) {
        // The targets go backwards as well as forwards, so reading on from the current place is
        // not enough to pass.
        for (const Case& c : entry.cases) {
            SCOPED_TRACE(c.name);
            Seek(*entry.stream, c.target);
            EXPECT_TRUE(entry.stream->GetSeekResult());
            // After the seek the position is the target itself, although the frame read next may
            // start earlier.
            EXPECT_EQ(c.target, entry.stream->GetPosition());
            const auto frame = entry.stream->Read();
            ASSERT_TRUE(frame);
            EXPECT_EQ(c.time, frame->GetTime());
            EXPECT_EQ(c.number, MediaFixtures::ReadFrameNumber(*frame));
        }
        // At the duration no frame is left, so the read gives null.
        Seek(*entry.stream, entry.stream->GetDuration());
        EXPECT_FALSE(entry.stream->Read());
    }
}

TEST(CutSpeedAndRate, ReadingResumesInPlaceAfterTheBuffersAreReleased)
{
    const auto conformed
        = AtRate(Faster(Cut(Video(MediaFixtures::LongGopMov()), 10 * kSecond, 20 * kSecond), 2.0), 25, 1);
    ASSERT_EQ(3u, ReadAll(*conformed, 3).size());
    // Released in the middle of reading: output frames 0 to 2 are out, so frame 3 must follow, at
    // 3 * 40000 = 120000 with source number 250 + 3 * 2 = 256.
    conformed->ReleaseInternalData();
    const std::vector<FrameSeen> next = ReadAll(*conformed, 2);
    ASSERT_EQ(2u, next.size());
    EXPECT_EQ(120000, next[0].time);
    EXPECT_EQ(256, next[0].number);
    EXPECT_EQ(258, next[1].number);
}

TEST(CutSpeedAndRate, RefusedRecordsThrowAtCreation)
{
    const auto input = Video(MediaFixtures::LongGopMov());
    // Null input is refused with and without a settings record.
    EXPECT_THROW(Filters().CreateVideoFilter(nullptr, ImplNames::DEFAULT), std::invalid_argument);
    EXPECT_THROW(
        Filters().CreateVideoFilter(nullptr, SettingsFilterSpeedUp(), ImplNames::DEFAULT), std::invalid_argument);
    // A record meant for sound is refused by the video factory call.
    EXPECT_THROW(
        Filters().CreateVideoFilter(input, SettingsFilterAudioVolume(), ImplNames::DEFAULT), std::invalid_argument);
    // The factor has to be positive and finite. The check accepts the throw from setting the
    // factor or from creating the filter, as Faster does both.
    for (const double factor : { 0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(factor);
        EXPECT_THROW(Faster(input, factor), std::invalid_argument);
    }
    for (const Core::Ratio rate : { Core::Ratio { 25, 0 }, Core::Ratio { 0, 1 }, Core::Ratio { -25, 1 } }) {
        SCOPED_TRACE(testing::Message() << rate.num << "/" << rate.den);
        EXPECT_THROW(AtRate(input, rate.num, rate.den), std::invalid_argument);
    }
    // A refused record leaves a filter as it was.
    const auto filter = Filters().CreateVideoFilter(Cut(input, 0, kSecond), ImplNames::DEFAULT);
    EXPECT_THROW(filter->SetSettings(SettingsFilterFrameRate(0, 1)), std::invalid_argument);
    EXPECT_EQ(25u, ReadAll(*filter).size());
    EXPECT_THROW(Filters().CreateTimeMapVideo(ImplNames::DEFAULT)->Apply(nullptr), std::invalid_argument);
}

TEST(CutSpeedAndRate, AnInputsFilterExceptionPassesThrough)
{
    // All four chains read from this one stream, which has no state the tests depend on beyond its
    // failing.
    const boost::intrusive_ptr<IStreamVideo> failing = new FailingStream<IStreamVideo>;
    // The exception has to arrive as a FilterException; an unrelated type would fail the check.
    EXPECT_THROW(AtRate(failing, 25, 1)->Read(), FilterException);
    EXPECT_THROW(Faster(failing, 2.0)->Read(), FilterException);
    EXPECT_THROW(Cut(failing, 0, kSecond)->Read(), FilterException);
    EXPECT_THROW(Filters().CreateEffectChainVideo(failing, ImplNames::DEFAULT)->Read(), FilterException);
}

} // namespace
