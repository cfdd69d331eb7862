// The audio smart map and the audio mixer over tones made with the ffmpeg command and decoded by the layer: who is
// heard where placements overlap, the mixing span, transitions, silence, the output description and clipping.
#include "CompositionTestSupport.h"

#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/SeekableStream.h"
#include "Korrin/Proc/SettingsComposition.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;
using DecoderTestSupport::Seek;
using FilterTestSupport::Filters;

namespace {

// The rate of the decoded tone clips. Used as a count it is one second of sound, so index kRate /
// 2 of a result lies half a second after the time it was read from.
constexpr int kRate = 48000;

IEffectFactory& Effects()
{
    // The static pointer keeps the factory alive for as long as callers use the reference returned
    // here.
    static const boost::intrusive_ptr<IEffectFactory> factory = Core::CoreManager::Instance()->GetEffectFactory();
    return *factory;
}

boost::intrusive_ptr<ISmartMapAudio> NewMap()
{
    return Filters().CreateSmartMapAudio(ImplNames::DEFAULT);
}

// The caller must hold on to the returned handle: releasing it takes the stream out of the map
// again, as HandlesSeeksAndBadInput does with the 660 Hz tone.
boost::intrusive_ptr<IMappedStreamAudio> Place(
    ISmartMapAudio& map, boost::intrusive_ptr<IStreamAudio> stream, avTime at)
{
    const auto handle = map.AddStream(stream);
    handle->SetPosition(at);
    return handle;
}

// Samples of a tone clip decoded alone, from a time.
std::vector<int> ToneSamples(int frequency, avTime from, size_t count)
{
    // Each call decodes through a stream of its own, so reading the expected sound never moves the
    // position of a stream placed in a map or mixer.
    return SamplesFrom(*DecodedAudio(ToneClip(frequency, 4)), from, count);
}

// Allows a difference of one step per sample for rounding and reports only the worst. The size
// check comes first because the loop indexes both vectors; when it fails it leaves this helper
// alone, and the calling test goes on.
void ExpectClose(const std::vector<int>& expected, const std::vector<int>& heard, const char* what)
{
    ASSERT_EQ(expected.size(), heard.size()) << what;
    int worst = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        worst = std::max(worst, std::abs(expected[i] - heard[i]));
    EXPECT_LE(worst, 1) << what;
}

// A 440 Hz tone over [0, 4 s) and a 660 Hz tone over [2 s, 6 s).
struct TwoTones
{
    // The map has to stay the first member: members are initialized in the order declared, and
    // both placements below use it.
    boost::intrusive_ptr<ISmartMapAudio> map = NewMap();
    boost::intrusive_ptr<IMappedStreamAudio> low = Place(*map, DecodedAudio(ToneClip(440, 4)), 0);
    boost::intrusive_ptr<IMappedStreamAudio> high = Place(*map, DecodedAudio(ToneClip(660, 4)), 2 * kSecond);
};

TEST(SmartMapAudio, WithoutAnEffectTheLaterPlacementIsHeardAndWithTheMixingSpanBothSum)
{
    TwoTones tones;
    EXPECT_EQ(6 * kSecond, tones.map->GetDuration());
    // The second compared starts at 2.5 s on the map, inside the overlap of 2 s to 4 s. That is
    // 2.5 s into the low tone but only 0.5 s into the high one, which starts at 2 s.
    const std::vector<int> low = ToneSamples(440, 2500000, kRate);
    const std::vector<int> high = ToneSamples(660, 500000, kRate);
    ExpectClose(high, SamplesFrom(*tones.map, 2500000, kRate), "the later placement alone");

    const auto mixing = Effects().CreateAudioEffect(SettingsEffectAudioMixer::CLASS_ID, ImplNames::DEFAULT);
    ASSERT_TRUE(mixing);
    // The span covers the whole map, so the last check below also shows that a tone sounding alone
    // under it keeps its level.
    const auto span = tones.map->AddEffect(mixing, 0, 6 * kSecond);
    std::vector<int> sum;
    for (size_t i = 0; i < low.size(); ++i)
        sum.push_back(low[i] + high[i]);
    ExpectClose(sum, SamplesFrom(*tones.map, 2500000, kRate), "both, summed");
    ExpectClose(ToneSamples(440, 1000000, kRate), SamplesFrom(*tones.map, 1000000, kRate), "one placement alone");
}

// A decoded stream outlives the composition that read it: the program hands it to the next one (a second export of
// the project). Read to its end before, it is heard from its start again in a new map and in a new mixer.
TEST(SmartMapAudio, AStreamReadToItsEndBeforeIsHeardFromItsStartInANewMapAndMixer)
{
    const std::vector<int> expected = ToneSamples(440, 0, kRate);
    const auto tone = DecodedAudio(ToneClip(440, 4));
    // Leaves `tone` at its end. The map and handle made here are gone when the lambda returns, so
    // only the position of the stream is carried over to what reads it next.
    const auto readToTheEnd = [&] {
        const auto earlier = NewMap();
        const auto placed = Place(*earlier, tone, 0);
        Seek(*earlier, 0);
        while (earlier->Read()) { }
    };

    readToTheEnd();
    const auto map = NewMap();
    const auto placed = Place(*map, tone, 0);
    ExpectClose(expected, SamplesFrom(*map, 0, kRate), "a new map");

    // Reading the new map has moved the tone again, so it is run to its end once more before the
    // mixer gets it.
    readToTheEnd();
    const auto mixer = Filters().CreateAudioMixer(ImplNames::DEFAULT);
    mixer->AddStream(tone, 100);
    ExpectClose(expected, SamplesFrom(*mixer, 0, kRate), "a new mixer");
}

TEST(SmartMapAudio, ATransitionRendersTheTwoTopmostPlacementsSampleBySampleOverItsSpan)
{
    TwoTones tones;
    // The last two arguments are the start and the end, so the span lasts one second, kRate
    // samples. The values expected are the progress times 10000: sample 24000 of 48000 gives 5000,
    // and sample 47999 gives 9999.8, about 10000.
    const auto span = tones.map->AddEffect(new SampleProgressEffect, 2 * kSecond, 3 * kSecond);
    const std::vector<int> heard = SamplesFrom(*tones.map, 2 * kSecond, kRate + 10);
    ASSERT_EQ(static_cast<size_t>(kRate + 10), heard.size());
    EXPECT_EQ(0, heard[0]);
    EXPECT_NEAR(5000, heard[kRate / 2], 1);
    EXPECT_NEAR(10000, heard[kRate - 1], 1);
    // A progress worked out once per chunk, or started anew in each, would show here as a step
    // back.
    for (size_t i = 1; i < static_cast<size_t>(kRate); ++i)
        ASSERT_GE(heard[i], heard[i - 1]) << "progress rises smoothly, also across chunks, at " << i;
    // The ten extra samples begin at 3 s on the map, which is 1 s into the tone placed at 2 s.
    ExpectClose(ToneSamples(660, kSecond, 10), std::vector<int>(heard.begin() + kRate, heard.end()),
        "after the span, the later placement");
}

TEST(SmartMapAudio, SilenceWhereNothingIsPlacedAndChunksInTheOutputDescription)
{
    const auto map = NewMap();
    const auto first = Place(*map, DecodedAudio(ToneClip(440, 4)), 0);
    const auto second = Place(*map, DecodedAudio(ToneClip(660, 4)), 6 * kSecond);
    Conf::SampleInfo info;
    info.Init(Conf::SAMPLE_FMT_S16, 44100, Conf::CH_LAYOUT_MONO);
    map->SetOutputSettings(info);
    EXPECT_EQ(44100, map->GetFormatCodec()->GetProperty()[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());

    // One second at the map's new rate, taken from the gap between the first tone's end at 4 s and
    // the second's start at 6 s.
    const std::vector<int> gap = SamplesFrom(*map, 4 * kSecond, 44100);
    EXPECT_EQ(std::vector<int>(44100, 0), gap);

    Seek(*map, 0);
    long long samples = 0;
    // Holds the end of the previous chunk; starting at 0, it also requires the first chunk to
    // begin at 0.
    avTime end = 0;
    while (const auto chunk = map->Read()) {
        const AVFrame& raw = *chunk->GetRawFrame();
        EXPECT_EQ(44100, raw.sample_rate);
        EXPECT_EQ(1, raw.ch_layout.nb_channels);
        // 4410 samples are a tenth of a second at 44.1 kHz.
        EXPECT_LE(raw.nb_samples, 4410);
        EXPECT_EQ(end, chunk->GetTime()) << "chunks join without gaps";
        end = chunk->GetTime() + chunk->GetLength();
        samples += raw.nb_samples;
    }
    // 6 s up to the second tone plus its 4 s: the silent gap is delivered as samples, not skipped.
    EXPECT_EQ(10 * 44100, samples);
    EXPECT_EQ(10 * kSecond, end);

    Conf::SampleInfo bad = info;
    bad.sampleFormat.format = static_cast<Conf::SampleFormats>(12); // no such code
    EXPECT_THROW(map->SetOutputSettings(bad), std::invalid_argument);
}

// A placed sound whose next read can be made to fail with an error of its own, no filter exception.
class FailingAudio final : public SeekableStream<IStreamAudio>
{
public:
    explicit FailingAudio(boost::intrusive_ptr<IStreamAudio> inner)
        : m_inner(std::move(inner))
    { }

    avTime GetDuration() const override { return m_inner->GetDuration(); }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override { return m_inner->GetStatistic(); }
    void ReleaseInternalData() override { m_inner->ReleaseInternalData(); }
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_inner->GetFormatCodec(); }
    boost::intrusive_ptr<IDataAudio> Read() override
    {
        // The exchange clears the flag while testing it, so one setting fails one read. The throw
        // comes before the inner stream is touched, so no chunk is lost.
        if (failNextRead.exchange(false))
            throw std::runtime_error("worn cable");
        return m_inner->Read();
    }

    std::atomic<bool> failNextRead { false };

private:
    // Hands the seek on to the wrapped stream, whose result can be asked for only after DoSeek has
    // run.
    bool SeekTo(avTime target) override
    {
        m_inner->RequestSeek(target, nullptr);
        m_inner->DoSeek();
        return m_inner->GetSeekResult();
    }

    const boost::intrusive_ptr<IStreamAudio> m_inner;
};

TEST(SmartMapAudio, AFailingPlacedStreamGivesAFilterExceptionAndTheMapWorksAgainAfterASeek)
{
    const auto map = NewMap();
    const boost::intrusive_ptr<FailingAudio> tone(new FailingAudio(DecodedAudio(ToneClip(440, 4))));
    const auto handle = Place(*map, tone, 0);
    ASSERT_TRUE(map->Read());
    tone->failNextRead = true;
    try {
        // The read that fails need not be the next one, since the map may still have sound from
        // earlier reads. The bound ends the loop if the error never arrives.
        for (int i = 0; i < 100; ++i)
            map->Read();
        ADD_FAILURE() << "the failure reached no reader";
    } catch (const FilterException& error) {
        // The original message must survive inside the filter exception; an exception of another
        // type would pass this handler and fail the test.
        EXPECT_NE(std::string::npos, std::string(error.what()).find("worn cable")) << error.what();
        ASSERT_NE(nullptr, boost::get_error_info<TagErrorCode>(error));
        EXPECT_EQ(ERROR_OTHER, *boost::get_error_info<TagErrorCode>(error));
    }
    ExpectClose(ToneSamples(440, kSecond, 1000), SamplesFrom(*map, kSecond, 1000), "read again after a seek");
}

TEST(SmartMapAudio, HandlesSeeksAndBadInput)
{
    TwoTones tones;
    // Releasing the handle removes the high tone, so the length falls from 6 s to 4 s.
    tones.high = nullptr;
    EXPECT_EQ(4 * kSecond, tones.map->GetDuration());
    ExpectClose(ToneSamples(440, 0, 100), SamplesFrom(*tones.map, -kSecond, 100), "a negative seek reads from 0");
    EXPECT_TRUE(SamplesFrom(*tones.map, 4 * kSecond, 100).empty());

    EXPECT_THROW(tones.map->AddStream(nullptr), std::invalid_argument);
    EXPECT_THROW(tones.map->AddEffect(nullptr, 0, kSecond), std::invalid_argument);
    // A valid effect, but for video: it must be refused for its kind, not for being null.
    const auto turn = Effects().CreateVideoEffect(SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT);
    EXPECT_THROW(tones.map->AddEffect(turn, 0, kSecond), std::invalid_argument) << "not an audio span effect";
    // The refused calls above have left nothing behind in the map.
    EXPECT_EQ(4 * kSecond, tones.map->GetDuration());

    const auto failing = Place(*tones.map, new FilterTestSupport::FailingStream<IStreamAudio>, 0);
    Seek(*tones.map, kSecond);
    EXPECT_THROW(tones.map->Read(), FilterException);
}

// Mono signed 16-bit constant clips: 0.6 of full scale over 2 s and 3 s.
boost::intrusive_ptr<IStreamAudio> Constant(int seconds)
{
    return DecodedAudio(ConstantClip(0.6, seconds));
}

TEST(AudioMixer, SumsItsWeightedInputsClippedAndLastsAsItsLongestInput)
{
    const auto unity = Filters().CreateAudioMixer(ImplNames::DEFAULT);
    // A mixer without inputs has no length and reads as ended, without throwing.
    EXPECT_EQ(0, unity->GetDuration());
    EXPECT_FALSE(unity->Read());
    unity->AddStream(DecodedAudio(ToneClip(440, 4)), 100);
    // 1234567 us is 59259.2 samples at 48 kHz, so the seek target falls between two samples.
    ExpectClose(ToneSamples(440, 1234567, 5000), SamplesFrom(*unity, 1234567, 5000), "weight 100 is unity");

    const auto mixer = Filters().CreateAudioMixer(ImplNames::DEFAULT);
    mixer->AddStream(Constant(2), 100);
    mixer->AddStream(Constant(3), 100);
    EXPECT_EQ(3 * kSecond, mixer->GetDuration());
    const std::vector<int> heard = SamplesFrom(*mixer, 0, 3 * kRate);
    ASSERT_EQ(static_cast<size_t>(3 * kRate), heard.size());
    const int single = SamplesFrom(*Constant(3), 0, 1)[0];
    EXPECT_NEAR(19661, single, 2);
    // At 1 s both inputs sound: 19661 + 19661 = 39322, above the 16-bit limit of 32767. Wrapped,
    // it would read -26214.
    EXPECT_EQ(32767, heard[kRate]) << "1.2 of full scale clips instead of wrapping";
    // 100 samples after the 2 s input has ended. The match is exact, so the remaining input is not
    // rescaled.
    EXPECT_EQ(single, heard[2 * kRate + 100]) << "after the shorter input ends, the longer alone";

    const auto half = Filters().CreateAudioMixer(ImplNames::DEFAULT);
    half->AddStream(Constant(2), 50);
    // Weights are percentages: 50 turns 19661 into about 9830.
    EXPECT_NEAR(single / 2.0, SamplesFrom(*half, kSecond, 1)[0], 1);
    EXPECT_THROW(half->AddStream(nullptr, 100), std::invalid_argument);
    EXPECT_THROW(half->AddStream(Constant(2), -1), std::invalid_argument);
}

TEST(AudioMixer, MixesMapsOfOtherDescriptionsInTheFirstInputsDescription)
{
    const auto map = NewMap();
    const auto tone = Place(*map, DecodedAudio(ToneClip(440, 4)), 0);
    Conf::SampleInfo mono;
    mono.Init(Conf::SAMPLE_FMT_FLT, 44100, Conf::CH_LAYOUT_MONO);
    map->SetOutputSettings(mono);
    const auto mixer = Filters().CreateAudioMixer(ImplNames::DEFAULT);
    // The order matters: the 48 kHz stereo tone goes in first and sets the output, and the map's
    // mono float sound at 44.1 kHz has to be converted to it.
    mixer->AddStream(DecodedAudio(ToneClip(660, 4)), 100);
    mixer->AddStream(map, 100);
    const auto chunk = mixer->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(kRate, chunk->GetRawFrame()->sample_rate);
    EXPECT_EQ(2, chunk->GetRawFrame()->ch_layout.nb_channels);
    EXPECT_EQ(AV_SAMPLE_FMT_S16, chunk->GetRawFrame()->format);
}

} // namespace
