// The audio filter (volume, speed, conversion to the player's description), the audio cut and the silence
// generator, on generated files.
#include "FilterTestSupport.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;
using namespace FilterTestSupport;

namespace {

constexpr avTime kSecond = 1000000;

// The first channel of every chunk as doubles in [-1, 1], and the checks every chunk must pass.
struct Heard
{
    std::vector<double> samples;
    // The start time of each chunk, in the order read.
    std::vector<avTime> times;
    // The end of the last chunk read; it stays 0 when the stream gave none.
    avTime end = 0;
};

// Scales 16-bit values by 1/32768, so multiplying by 32768 and rounding gives the stored integer
// back. Float samples are returned as they are. Any other format fails the test and reads as 0.
double SampleAt(const AVFrame& chunk, int index)
{
    const AVSampleFormat format = static_cast<AVSampleFormat>(chunk.format);
    // Packed formats interleave the channels, so sample 3 of a stereo chunk is element 6. In
    // planar formats the first plane holds the first channel alone.
    const int stride = av_sample_fmt_is_planar(format) ? 1 : chunk.ch_layout.nb_channels;
    const uint8_t* data = chunk.extended_data[0];
    // Maps a planar format to its packed twin, so one case serves both; the stride already
    // accounts for the difference.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(data)[index * stride] / 32768.0;
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(data)[index * stride];
    default:
        ADD_FAILURE() << "unexpected sample format " << format;
        return 0;
    }
}

// Reads on from the stream's current position until a null chunk or the given number of chunks.
// That limit also ends the loop for a stream that never finishes.
Heard Listen(IStreamAudio& stream, size_t mostChunks = 100000)
{
    Heard heard;
    for (size_t i = 0; i < mostChunks; ++i) {
        const auto chunk = stream.Read();
        if (!chunk)
            break;
        const AVFrame& raw = *chunk->GetRawFrame();
        // A chunk may last 100 ms and one sample more, to leave room for rounding: 4801 samples at
        // 48 kHz.
        EXPECT_LE(raw.nb_samples, raw.sample_rate / 10 + 1);
        // The first chunk has no predecessor and its time is not checked here; tests that expect a
        // start at 0 look at times.front().
        if (!heard.times.empty()) {
            EXPECT_EQ(heard.end, chunk->GetTime()) << "chunks join without gaps";
        }
        heard.times.push_back(chunk->GetTime());
        heard.end = chunk->GetTime() + chunk->GetLength();
        for (int n = 0; n < raw.nb_samples; ++n)
            heard.samples.push_back(SampleAt(raw, n));
    }
    return heard;
}

// The factor multiplies the samples: 1 would leave them, 0.5 halves them. A negative or NaN factor
// throws std::invalid_argument.
boost::intrusive_ptr<IFilterAudio> Louder(boost::intrusive_ptr<IStreamAudio> input, double factor)
{
    SettingsFilterAudioVolume volume;
    volume.SetVolume(factor);
    return Filters().CreateAudioFilter(input, volume, ImplNames::DEFAULT);
}

// The output lasts the input's length divided by the factor: 1 s at 0.5 becomes 2 s, at 2.0 half a
// second. The factor must be finite and above zero, or this throws.
boost::intrusive_ptr<IFilterAudio> Faster(boost::intrusive_ptr<IStreamAudio> input, double factor)
{
    SettingsFilterSpeedUp speed;
    speed.SetSpeedUp(factor);
    return Filters().CreateAudioFilter(input, speed, ImplNames::DEFAULT);
}

// Uses the creation call without a settings record, then sets the wanted description on the filter
// before anything is read from it.
boost::intrusive_ptr<IFilterAudio> ForThePlayer(boost::intrusive_ptr<IStreamAudio> input)
{
    Conf::SampleInfo info;
    info.Init(Conf::SAMPLE_FMT_S16, 48000, Conf::CH_LAYOUT_STEREO);
    const auto filter = Filters().CreateAudioFilter(input, ImplNames::DEFAULT);
    filter->SetSampleInfo(info);
    return filter;
}

// Rising zero crossings a second over the samples [from, from + rate).
int Frequency(const std::vector<double>& samples, size_t from, int rate)
{
    int crossings = 0;
    // Starts one past from because it looks back a sample. Zero counts as positive, so -1, 0, 1 is
    // one crossing. If the samples run out before a full second, the count comes out too low.
    for (size_t i = from + 1; i < from + rate && i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    return crossings;
}

TEST(AudioCut, TheCutIsExactToTheSample)
{
    const auto cut = Cut(Audio(MediaFixtures::LongGopMov()), 1 * kSecond, 2 * kSecond);
    EXPECT_EQ(kSecond, cut->GetDuration());
    const Heard heard = Listen(*cut);
    ASSERT_EQ(8000u, heard.samples.size());
    EXPECT_EQ(0, heard.times.front());
    EXPECT_EQ(kSecond, heard.end);
    // The ramp has 8000 samples a second, so sample n of the cut is sample 8000 + n of the file. A
    // step of 997 probes nine places across the second.
    for (size_t n = 0; n < heard.samples.size(); n += 997)
        EXPECT_EQ(MediaFixtures::RampValue(8000 + n), std::lround(heard.samples[n] * 32768)) << n;

    // Times in the cut count from its own start: 0.5 s here is 1.5 s of the file, sample 12000.
    Seek(*cut, 500000);
    const auto chunk = cut->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(500000, chunk->GetTime());
    EXPECT_EQ(MediaFixtures::RampValue(12000), std::lround(SampleAt(*chunk->GetRawFrame(), 0) * 32768));
}

TEST(AudioVolume, HalfHalvesTheSamplesAndDoubleClipsAtFullScale)
{
    // Three separate decoders and cuts, because each reading runs its stream to the end.
    const Heard plain = Listen(*Cut(Audio(MediaFixtures::LongGopMov()), 3 * kSecond, 4 * kSecond));
    const Heard half = Listen(*Louder(Cut(Audio(MediaFixtures::LongGopMov()), 3 * kSecond, 4 * kSecond), 0.5));
    const Heard twice = Listen(*Louder(Cut(Audio(MediaFixtures::LongGopMov()), 3 * kSecond, 4 * kSecond), 2.0));
    ASSERT_EQ(8000u, plain.samples.size());
    ASSERT_EQ(plain.samples.size(), half.samples.size());
    ASSERT_EQ(plain.samples.size(), twice.samples.size());
    for (size_t n = 0; n < plain.samples.size(); n += 7) {
        const long value = std::lround(plain.samples[n] * 32768);
        // Half of an odd value lies between two integers, so either neighbour passes: 101 may
        // become 50 or 51.
        EXPECT_NEAR(value / 2.0, std::lround(half.samples[n] * 32768), 0.5) << n;
        // A sample of 16383 doubles to 32766, while 16384 would give 32768 and is held at 32767.
        // Just the upper limit is applied, so this expectation suits values down to -16384.
        EXPECT_EQ(std::min(2 * value, 32767L), std::lround(twice.samples[n] * 32768)) << n;
    }
}

TEST(AudioSpeed, HalfSpeedDoublesTheLengthAndDoubleHalvesIt)
{
    const auto slow = Faster(Cut(Audio(MediaFixtures::LongGopMov()), 0, 1 * kSecond), 0.5);
    // The sample rate stays at 8000, so twice the length means twice the samples: 16000.
    EXPECT_EQ(2 * kSecond, slow->GetDuration());
    const Heard heard = Listen(*slow);
    EXPECT_EQ(16000u, heard.samples.size());
    EXPECT_EQ(2 * kSecond, heard.end);
    // The ramp climbs half as fast.
    EXPECT_NEAR(MediaFixtures::RampValue(2000) / 32768.0, heard.samples[4000], 0.01);

    const auto fast = Faster(Cut(Audio(MediaFixtures::LongGopMov()), 0, 1 * kSecond), 2.0);
    EXPECT_EQ(kSecond / 2, fast->GetDuration());
    EXPECT_EQ(4000u, Listen(*fast).samples.size());

    // A seek takes a time of the output, not of the input, and must land on it exactly although
    // the input time behind it differs.
    Seek(*slow, 1250000);
    const auto chunk = slow->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(1250000, chunk->GetTime());
    // 1.25 s at half speed is 0.625 s of the input, its sample 5000; 100 samples on is 50 input samples on.
    EXPECT_NEAR(MediaFixtures::RampValue(5050) / 32768.0, SampleAt(*chunk->GetRawFrame(), 100), 0.01);
}

// A second squeezed into a few output samples, or into less than one, as a voice-over take spoken while the preview
// barely moved is: the resampler for ratios like these could not be made, and every read failed.
TEST(AudioSpeed, ThousandsOfTimesFasterStillGivesItsFewSamples)
{
    // The expected count goes from 124 samples at 64.5 times down to far less than one at 1e12,
    // where an empty result is allowed as well as a single sample.
    for (const double speed : { 64.5, 250.5, 2345.6789, 7999.9, 65535.5, 65536.5, 300000.0, 1e7, 1e12 }) {
        SCOPED_TRACE(speed);
        const auto fast = Faster(Cut(Audio(MediaFixtures::LongGopMov()), 0, 1 * kSecond), speed);
        const Heard heard = Listen(*fast);
        EXPECT_NEAR(8000 / speed, double(heard.samples.size()), 1.0);
        // One sample at 8 kHz lasts 125 us. When nothing is heard the end is 0, and the duration
        // must be within that distance of it.
        EXPECT_NEAR(double(fast->GetDuration()), double(heard.end), kSecond / 8000.0) << "to a sample";
    }
}

// Speeds that are no simple fraction, as a voice-over take's is (its length against the movie time it covers): the
// resampler for many of them (one in seven of 0.01 to 64 times, at 44.1 kHz) could not be made.
TEST(AudioSpeed, AnySpeedPlaysAtItsLengthAndPitch)
{
    const std::string file = MediaFixtures::Generate("tone-441.wav",
        { "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=2", "-c:a", "pcm_s16le" });
    for (const double speed : { 0.762704507489, 0.778034868089, 1.20542309238, 1.22965209654, 30.2875826732 }) {
        SCOPED_TRACE(speed);
        const auto faster = Faster(Audio(file), speed);
        const Heard heard = Listen(*faster);
        // 88200 input samples at 30.2875826732 times give about 2912.
        EXPECT_NEAR(2 * 44100 / speed, double(heard.samples.size()), 1.0);
        // The pitch follows the speed, so 0.7627 times turns 1000 Hz into about 763 Hz. The window
        // ends at output sample 48510, which the slower speeds reach: 1.2297 times still leaves
        // about 71700 samples. At 30 times there is less than a second of output, and the tone
        // would lie above half the sample rate.
        if (speed < 1.5) // a second of the output, past its start
            EXPECT_NEAR(1000 * speed, Frequency(heard.samples, 4410, 44100), 1000 * speed / 100);
    }
}

// Tones of 1 kHz in the descriptions files come in, converted to the player's 48 kHz, 16-bit stereo.
TEST(AudioConversion, ToThePlayersDescriptionKeepsLengthPitchAndSeeks)
{
    struct Case
    {
        const char* name;
        QStringList recipe;
        const char* file;
    };
    // The inputs differ from the target in rate, channel count or sample format, so resampling,
    // mixing of channels and format conversion are all exercised.
    const Case cases[] = {
        { "44.1 kHz S16 mono",
            { "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=2", "-c:a", "pcm_s16le" },
            "tone-mono.wav" },
        { "48 kHz FLTP 5.1",
            { "-f", "lavfi", "-i",
                "aevalsrc=exprs=0.4*sin(2*PI*1000*t)|0.4*sin(2*PI*1000*t)|0.4*sin(2*PI*1000*t)|0.4*sin(2*PI*1000*t)|"
                "0.4*sin(2*PI*1000*t)|0.4*sin(2*PI*1000*t):s=48000:d=2:c=5.1",
                "-c:a", "aac", "-b:a", "256k" },
            "tone-51.m4a" },
        { "22.05 kHz stereo",
            { "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=22050:duration=2", "-ac", "2", "-c:a",
                "pcm_s16le" },
            "tone-stereo.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = MediaFixtures::Generate(c.file, c.recipe);
        const auto converted = ForThePlayer(Audio(file));
        const auto format = converted->GetFormatCodec();
        EXPECT_EQ(Conf::SAMPLE_FMT_S16, format->GetSampleFormat());
        EXPECT_EQ(Conf::CH_LAYOUT_STEREO, format->GetChannelLayout());
        const avTime duration = converted->GetDuration();
        const Heard heard = Listen(*converted);
        // Computed from the duration the filter reports, not from the 2 s asked of the encoder,
        // because an encoded file may differ a little. Exactly 2 s would be 96000 samples.
        EXPECT_EQ(av_rescale(duration, 48000, AV_TIME_BASE), static_cast<long long>(heard.samples.size()));
        EXPECT_EQ(duration, heard.end);
        // Counts over the second that begins half a second in, away from the start. The tolerance
        // of 1 covers a crossing that falls on the edge of the window.
        EXPECT_NEAR(1000, Frequency(heard.samples, 24000, 48000), 1);

        // The lambda is called on the spot, so that the seek and the read together initialise one
        // constant.
        const auto chunk = [&] {
            Seek(*converted, 730000);
            return converted->Read();
        }();
        ASSERT_TRUE(chunk);
        EXPECT_EQ(730000, chunk->GetTime());
        const AVFrame& raw = *chunk->GetRawFrame();
        EXPECT_EQ(48000, raw.sample_rate);
        EXPECT_EQ(2, raw.ch_layout.nb_channels);
        EXPECT_EQ(AV_SAMPLE_FMT_S16, raw.format);
        // The samples after the seek are those of the reading from the start at 0.73 s: same phase, same level.
        const size_t at = 730 * 48;
        double worst = 0;
        // Leaves out the first 32 samples, where a resampler restarted by the seek may still lack
        // the input before them; the straight reading had that input.
        for (int n = 32; n < raw.nb_samples; ++n)
            worst = std::max(worst, std::fabs(SampleAt(raw, n) - heard.samples[at + n]));
        EXPECT_LT(worst, 0.02);
    }
}

TEST(AudioFilter, ReadingResumesInPlaceAfterTheBuffersAreReleased)
{
    const auto filter = Louder(Faster(Cut(Audio(MediaFixtures::LongGopMov()), 0, 4 * kSecond), 2.0), 0.5);
    // Three chunks of about 100 ms at most leave plenty of the 2 s output to read afterwards, so
    // the later null check is about resuming, not about the end.
    const Heard first = Listen(*filter, 3);
    filter->ReleaseInternalData();
    const auto next = filter->Read();
    ASSERT_TRUE(next);
    EXPECT_EQ(first.end, next->GetTime());
    // The position is the end of the last chunk read, so subtracting that chunk's length gives its
    // start, which must be where the first reading stopped.
    EXPECT_EQ(first.end, filter->GetPosition() - next->GetLength());
}

TEST(AudioFilter, RefusedInputsThrowAndInputErrorsPassThrough)
{
    const auto input = Audio(MediaFixtures::LongGopMov());
    EXPECT_THROW(Filters().CreateAudioFilter(nullptr, ImplNames::DEFAULT), std::invalid_argument);
    // A frame rate record is a valid settings object but not one for sound, so its type alone has
    // to be refused.
    EXPECT_THROW(
        Filters().CreateAudioFilter(input, SettingsFilterFrameRate(25, 1), ImplNames::DEFAULT), std::invalid_argument);
    // NaN needs its own case: every ordering comparison with it is false, so a check written as
    // factor <= 0 would let it through.
    for (const double factor : { 0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(factor);
        EXPECT_THROW(Faster(input, factor), std::invalid_argument);
    }
    EXPECT_THROW(Louder(input, -1.0), std::invalid_argument);
    EXPECT_THROW(Louder(input, std::nan("")), std::invalid_argument);
    EXPECT_THROW(Filters().CreateTimeMapAudio(ImplNames::DEFAULT)->Apply(nullptr), std::invalid_argument);

    // One failing input serves all four wrappers. Its exception must reach the caller as a
    // FilterException through volume, conversion, cut and a chain without effects.
    const boost::intrusive_ptr<IStreamAudio> failing = new FailingStream<IStreamAudio>;
    EXPECT_THROW(Louder(failing, 0.5)->Read(), FilterException);
    EXPECT_THROW(ForThePlayer(failing)->Read(), FilterException);
    EXPECT_THROW(Cut(failing, 0, kSecond)->Read(), FilterException);
    EXPECT_THROW(Filters().CreateEffectChainAudio(failing, ImplNames::DEFAULT)->Read(), FilterException);
}

// A stream of stereo chunks of 1,000 samples without a sample rate, which no converter takes.
class RatelessStream final : public SeekableStream<IStreamAudio>
{
public:
    avTime GetDuration() const override { return 10 * kSecond; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override { return Core::Statistic(); }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<IDataAudio> Read() override
    {
        // AV_CHANNEL_LAYOUT_STEREO is an initialiser, not an object, so a variable is needed to
        // have an address to copy from.
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        FramePtr chunk = AllocateFrame();
        chunk->format = AV_SAMPLE_FMT_S16;
        chunk->sample_rate = 0;
        chunk->nb_samples = 1000;
        av_channel_layout_copy(&chunk->ch_layout, &stereo);
        // av_frame_get_buffer works out the size from the format, the sample count and the channel
        // layout, so those are set before it.
        if (av_frame_get_buffer(chunk.get(), 0) < 0)
            throw std::bad_alloc();
        // The frame moves into the chunk, which owns it from here on.
        return DataFF::AdoptAudio(std::move(chunk));
    }
    // No format is announced either, so the stream gives no rate by this way or in its chunks.
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return nullptr; }

private:
    // Accepts any seek without keeping a position, as every chunk is alike and the stream does not
    // end.
    bool SeekTo(avTime) override { return true; }
};

// The player reads again after a failed read: every read of a stream that cannot be converted fails the same way.
TEST(AudioFilter, AStreamThatCannotBeConvertedFailsEveryRead)
{
    const auto filter = ForThePlayer(new RatelessStream);
    // The same filter is read each time, so state left by the first failure must not turn a later
    // read into a chunk or a quiet end of stream.
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        EXPECT_THROW(filter->Read(), FilterException);
    }
}

// Format and layout are plain integer codes, not enum values, so that the tests can pass codes
// that do not exist.
SettingsAudioGenerator Generator(long long duration, int chunk, int rate, int format, int layout)
{
    SettingsAudioGenerator settings;
    settings.duration = duration;
    settings.samplesPerChunk = chunk;
    settings.reserved = 0;
    settings.sampleRate = rate;
    settings.sampleFormat = format;
    settings.channelLayout = layout;
    return settings;
}

TEST(AudioGenerator, TwoSecondsComeAsTwentySilentChunks)
{
    // 4410 samples at 44100 Hz last 100 ms, so 2 s make 20 chunks and 88200 samples in all.
    const auto silence = Filters().CreateAudioGenerator(Generator(2 * kSecond, 4410, 44100, 1, 2), ImplNames::DEFAULT);
    ASSERT_TRUE(silence);
    EXPECT_EQ(2 * kSecond, silence->GetDuration());
    EXPECT_EQ(Conf::SAMPLE_FMT_S16, silence->GetFormatCodec()->GetSampleFormat());
    const Heard heard = Listen(*silence);
    ASSERT_EQ(20u, heard.times.size());
    for (size_t i = 0; i < heard.times.size(); ++i)
        EXPECT_EQ(static_cast<avTime>(i) * 100000, heard.times[i]);
    EXPECT_EQ(88200u, heard.samples.size());
    for (const double sample : heard.samples)
        ASSERT_EQ(0.0, sample);

    // The target lies inside the chunk that began at 1200000. The generator starts a new full
    // chunk at the exact time instead of returning to that grid.
    Seek(*silence, 1234567);
    const auto chunk = silence->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(1234567, chunk->GetTime());
    EXPECT_EQ(4410, chunk->GetSampleCount());
}

// A bad record gives a null pointer here, unlike CreateAudioFilter, which throws, so callers have
// to test the result.
TEST(AudioGenerator, InvalidRecordsGiveNull)
{
    struct Case
    {
        const char* name;
        SettingsAudioGenerator settings;
    };
    // Each row spoils a single field and keeps the others valid, so a null result can be put down
    // to that field.
    const Case cases[] = {
        { "unknown sample format", Generator(kSecond, 4410, 44100, 99, 2) },
        { "no sample format", Generator(kSecond, 4410, 44100, -1, 2) },
        { "unknown layout", Generator(kSecond, 4410, 44100, 1, 99) },
        { "no layout", Generator(kSecond, 4410, 44100, 1, 0) },
        { "no rate", Generator(kSecond, 4410, 0, 1, 2) },
        { "no chunk size", Generator(kSecond, 0, 44100, 1, 2) },
        { "negative duration", Generator(-1, 4410, 44100, 1, 2) },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Filters().CreateAudioGenerator(c.settings, ImplNames::DEFAULT)) << c.name;
    // A duration of zero is valid, unlike -1 above: the generator exists and ends at its first
    // read.
    const auto empty = Filters().CreateAudioGenerator(Generator(0, 4410, 44100, 1, 2), ImplNames::DEFAULT);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->Read());
}

} // namespace
