/*
 * Decodes generated sound files from start to end and after seeks, checking that chunks join in
 * time and that a seek lands on the exact microsecond asked for. The ramp file gives a known value
 * for every sample index, so a lost, repeated or shifted sample shows up: SampleAt turns a time
 * into an index, RampValue gives the value expected there and FirstSample the one decoded. The
 * table of encoded tones runs through the same reading loop, but is checked by time, count, rate
 * and layout instead of by value. A null chunk marks the end of a stream.
 */
#include "DecoderTestSupport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/mathematics.h>
}

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

// Needs a chunk of signed 16-bit samples with at least one sample in it; neither is checked here.
int16_t FirstSample(Proc::IDataAudio& chunk)
{
    return reinterpret_cast<const int16_t*>(chunk.GetData(0))[0];
}

// av_rescale rounds to the nearest sample. The ramp has 8000 samples a second, so 187 us (1.496)
// gives sample 1 and 188 us (1.504) gives sample 2.
long long SampleAt(avTime time)
{
    return av_rescale(time, MediaFixtures::kRampSampleRate, 1000000);
}

TEST(AudioDecoder, ReadsContiguousChunksOfAtMost100Ms)
{
    const auto audio = Audio(MediaFixtures::LongGopMov());
    EXPECT_EQ(Conf::SAMPLE_FMT_S16, audio->GetFormatCodec()->GetSampleFormat());
    long long samples = 0;
    avTime expectedTime = 0;
    while (const auto chunk = audio->Read()) {
        ASSERT_EQ(expectedTime, chunk->GetTime());
        ASSERT_LE(chunk->GetSampleCount(), MediaFixtures::kRampSampleRate / 10);
        const Conf::SampleInfo info = chunk->GetSampleInfo();
        ASSERT_EQ(MediaFixtures::kRampSampleRate, info.sampleRate);
        ASSERT_EQ(Conf::CH_LAYOUT_MONO, info.channelLayout.layout);
        const int16_t* values = reinterpret_cast<const int16_t*>(chunk->GetData(0));
        for (int i = 0; i < chunk->GetSampleCount(); ++i)
            ASSERT_EQ(MediaFixtures::RampValue(samples + i), values[i]);
        // Moved on after the comparison, so that during it samples is the index of the chunk's
        // first sample in the whole file.
        samples += chunk->GetSampleCount();
        expectedTime += chunk->GetLength();
        // The position after a read is the end of the chunk just returned, which is also the start
        // of the next.
        ASSERT_EQ(expectedTime, audio->GetPosition());
    }
    EXPECT_EQ(40 * MediaFixtures::kRampSampleRate, samples);
}

TEST(AudioDecoder, RandomSeeksStartExactlyAtTheTargetWithTheRightSample)
{
    const auto audio = Audio(MediaFixtures::LongGopMov());
    // The fixed seed repeats the same targets on every run, and SCOPED_TRACE names the one that
    // failed.
    std::mt19937_64 random(4242);
    // Both bounds are inclusive. Stopping 1 ms, or 8 ramp samples, short of the end leaves
    // something to read after every seek.
    std::uniform_int_distribution<avTime> anyTime(0, audio->GetDuration() - 1000);
    for (int i = 0; i < 200; ++i) {
        const avTime target = anyTime(random);
        SCOPED_TRACE(target);
        Seek(*audio, target);
        EXPECT_TRUE(audio->GetSeekResult());
        const auto chunk = audio->Read();
        ASSERT_TRUE(chunk);
        EXPECT_EQ(target, chunk->GetTime());
        EXPECT_EQ(MediaFixtures::RampValue(SampleAt(target)), FirstSample(*chunk));
        const auto next = audio->Read(); // and the next chunk joins on
        // Null when the target fell in the last chunk of the file.
        if (next) {
            EXPECT_EQ(chunk->GetTime() + chunk->GetLength(), next->GetTime());
            EXPECT_EQ(MediaFixtures::RampValue(SampleAt(target) + chunk->GetSampleCount()), FirstSample(*next));
        }
    }
    // Seeking to the end succeeds in giving an empty rest, while a negative time is taken as the
    // start.
    Seek(*audio, audio->GetDuration());
    EXPECT_FALSE(audio->Read());
    Seek(*audio, -1);
    EXPECT_EQ(0, audio->Read()->GetTime());
}

TEST(AudioDecoder, ReleasedDataResumesWhereReadingStopped)
{
    const auto audio = Audio(MediaFixtures::LongGopMov());
    Seek(*audio, 12345000);
    const auto first = audio->Read();
    // Dropping the buffers must not move the position: the next chunk still follows the first,
    // counted from sample 98760.
    audio->ReleaseInternalData();
    const auto second = audio->Read();
    ASSERT_TRUE(second);
    EXPECT_EQ(first->GetTime() + first->GetLength(), second->GetTime());
    EXPECT_EQ(MediaFixtures::RampValue(SampleAt(12345000) + first->GetSampleCount()), FirstSample(*second));
}

struct AudioCase
{
    const char* name;
    // A function, not a list, so the table builds no QStringList during static initialisation; the
    // test calls it when it runs.
    QStringList (*arguments)();
    int rate;
    Conf::ChannelLayout layout;
};

QStringList Join(QStringList a, const QStringList& b)
{
    // The first list is taken by value, so appending changes this copy alone.
    return a << b;
}

const AudioCase kAudio[] = {
    { "a-surround-96k.flac",
        [] {
            return Join(MediaFixtures::Tone(96000, 6, 1), { "-c:a", "flac" });
        },
        96000, Conf::CH_LAYOUT_5POINT1 },
    { "a-stereo.mp3",
        [] {
            return Join(MediaFixtures::Tone(44100, 2, 1), { "-c:a", "libmp3lame" });
        },
        44100, Conf::CH_LAYOUT_STEREO },
    { "a-vorbis.ogg",
        [] {
            return Join(MediaFixtures::Tone(22050, 2, 1), { "-c:a", "libvorbis" });
        },
        22050, Conf::CH_LAYOUT_STEREO },
    { "a-aac.m4a",
        [] {
            return Join(MediaFixtures::Tone(48000, 1, 1), { "-c:a", "aac" });
        },
        48000, Conf::CH_LAYOUT_MONO },
    { "a-opus.webm",
        [] {
            return Join(MediaFixtures::Tone(48000, 2, 1), { "-c:a", "libopus" });
        },
        48000, Conf::CH_LAYOUT_STEREO },
};

class AudioDecoderFormats : public ::testing::TestWithParam<AudioCase>
{
};

TEST_P(AudioDecoderFormats, DecodesTheWholeToneAndSeeksExactly)
{
    const AudioCase& c = GetParam();
    const auto audio = Audio(MediaFixtures::Generate(c.name, c.arguments()));
    long long samples = 0;
    avTime expectedTime = 0;
    while (const auto chunk = audio->Read()) {
        ASSERT_EQ(expectedTime, chunk->GetTime());
        ASSERT_LE(chunk->GetSampleCount(), c.rate / 10);
        ASSERT_EQ(c.layout, chunk->GetSampleInfo().channelLayout.layout);
        ASSERT_EQ(c.rate, chunk->GetSampleInfo().sampleRate);
        samples += chunk->GetSampleCount();
        expectedTime += chunk->GetLength();
    }
    // Encoders may pad the sound, so the count may be off by a twentieth: 2205 samples at 44.1
    // kHz.
    EXPECT_NEAR(c.rate, samples, c.rate / 20); // one second of tone
    // The order goes back as well as forward. Just the time is compared, since lossy codecs do not
    // return exact sample values.
    for (const avTime target : { 500000LL, 123457LL, 0LL, 900000LL }) {
        SCOPED_TRACE(target);
        Seek(*audio, target);
        const auto chunk = audio->Read();
        ASSERT_TRUE(chunk);
        EXPECT_EQ(target, chunk->GetTime());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AudioDecoderFormats, ::testing::ValuesIn(kAudio), TestSupport::CaseName());

} // namespace
