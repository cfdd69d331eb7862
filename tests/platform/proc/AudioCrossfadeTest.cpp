// The audio crossfade placed over a span of an audio smart map, between two constant clips: A (1 - p) + B p per
// sample, exact at the span's ends at 48 kHz, without a step beyond the ramp's own.
#include "CompositionTestSupport.h"

#include "Korrin/Proc/SettingsComposition.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;
using FilterTestSupport::Filters;

namespace {

constexpr int kRate = 48000;

// Builds a fresh effect per call. With the linear function, p is the fraction of the span gone by:
// 3 s in the span [2 s, 4 s) gives 0.5.
boost::intrusive_ptr<ITransitionEffectAudio> Crossfade()
{
    const auto effect = Core::CoreManager::Instance()->GetEffectFactory()->CreateAudioTransitionEffect(
        SettingsEffectAudioCrossfade::CLASS_ID, ImplNames::DEFAULT);
    EXPECT_TRUE(effect);
    effect->SetProgressFunction(TimeToProgress(&TimeToProgress::Linear));
    effect->SetSettings(SettingsEffectAudioCrossfade());
    return effect;
}

// +8000 over [0, 4 s) and -8000 over [2 s, 6 s), crossed over [2 s, 4 s).
struct Crossing
{
    // Declared before the handles because their initialisers call it. Members are destroyed in
    // reverse order, so the span and stream handles go before this pointer.
    boost::intrusive_ptr<ISmartMapAudio> map = Filters().CreateSmartMapAudio(ImplNames::DEFAULT);
    boost::intrusive_ptr<IMappedStreamAudio> first = map->AddStream(DecodedAudio(ConstantClip(8000.0 / 32768, 4)));
    boost::intrusive_ptr<IMappedStreamAudio> second = map->AddStream(DecodedAudio(ConstantClip(-8000.0 / 32768, 4)));
    boost::intrusive_ptr<IMappedEffect> span;

    Crossing()
    {
        // Both clips start at 0 until this line. The move comes before AddEffect so that both
        // already cover [2 s, 4 s) when the span is placed.
        second->SetPosition(2 * kSecond);
        span = map->AddEffect(Crossfade(), 2 * kSecond, 4 * kSecond);
    }
};

TEST(AudioCrossfade, RampsSampleBySampleFromTheFirstToTheSecondOverItsSpan)
{
    Crossing crossing;
    const std::vector<int> heard = SamplesFrom(*crossing.map, 0, 6 * kRate);
    ASSERT_EQ(static_cast<size_t>(6 * kRate), heard.size());
    EXPECT_EQ(8000, heard[2 * kRate - 1]) << "before the span: the first alone";
    EXPECT_EQ(8000, heard[2 * kRate]) << "the span's first sample: progress 0";
    EXPECT_NEAR(0, heard[3 * kRate], 1) << "half-way";
    // Here p is 95999 / 96000, so the exact value is -7999.83; the tolerance of 1 allows either
    // rounding.
    EXPECT_NEAR(-8000, heard[4 * kRate - 1], 1) << "the span's last sample";
    EXPECT_EQ(-8000, heard[4 * kRate]) << "after the span: the second alone";
    int steepest = 0;
    // The last pass compares heard[4 * kRate] with the sample before it, so the step out of the
    // span is measured too.
    for (size_t i = 2 * kRate; i < static_cast<size_t>(4 * kRate); ++i) {
        steepest = std::max(steepest, std::abs(heard[i + 1] - heard[i]));
        EXPECT_NEAR(8000 - 16000.0 * (i - 2 * kRate) / (2 * kRate), heard[i], 1) << i;
        // Stops at the first wrong sample instead of reporting up to 96000 of them.
        if (HasFailure())
            break;
    }
    EXPECT_LE(steepest, 1) << "16000 steps over 96000 samples";
}

TEST(AudioCrossfade, HearsTheSameAfterASeekIntoTheSpan)
{
    Crossing crossing;
    const std::vector<int> straight = SamplesFrom(*crossing.map, 0, 6 * kRate);
    const avTime at = 3 * kSecond + 123456;
    const std::vector<int> sought = SamplesFrom(*crossing.map, at, 1000);
    // 3123456 us at 48 kHz is 149925.888, cut to 149925. The ramp moves a sixth of a unit per
    // sample, so the lost fraction stays within the tolerance of 1.
    const size_t first = static_cast<size_t>(at * kRate / kSecond);
    for (size_t i = 0; i < sought.size(); ++i)
        ASSERT_NEAR(straight[first + i], sought[i], 1) << i;
}

TEST(AudioCrossfade, RefusesOtherRecordsAndChunksThatDoNotMatch)
{
    const auto effect = Crossfade();
    EXPECT_THROW(effect->Initialize(SettingsEffectAudioMixer()), std::invalid_argument);
    const auto stereo = DecodedAudio(ToneClip(440, 1))->Read();
    const auto mono = DecodedAudio(ConstantClip(0.1, 1))->Read();
    ASSERT_TRUE(stereo && mono);
    EXPECT_THROW(effect->Render(*stereo, *mono, 0, 1), std::invalid_argument);
    // A (1 - p) + A p is A for any p, so the progress from 0.25 to 0.5 must leave no trace.
    const auto mixed = effect->Render(*stereo, *stereo, 0.25, 0.5);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(Samples(*stereo), Samples(*mixed)) << "a chunk crossed with itself stays";
}

} // namespace
