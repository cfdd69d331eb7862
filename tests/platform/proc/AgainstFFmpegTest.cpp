// The decoders against the ffmpeg command on generated files of many kinds: the same pictures (md5 of every frame),
// the same samples from the start, and after random seeks the samples a decode from the start has there.
#include "DecoderTestSupport.h"
#include "ReferenceDecode.h"
#include "ReferenceMedia.h"

#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Korrin;
using namespace DecoderTestSupport;
using MediaFixtures::Generate;

namespace {

struct FileCase
{
    const char* name;
    std::string (*path)();
    bool bgra; // pictures compared after the conversion to BGRA of the resizer
    // Of samples after a seek against the decode from the start; below 0: seeks not compared (a truncated file).
    double sampleTolerance;
};

const FileCase kFiles[] = {
    { "h264_aac_mp4", ReferenceMedia::H264AacMp4, false, 1e-4 },
    { "vp9_opus_mkv", ReferenceMedia::Vp9OpusMkv, false, 1e-6 },
    { "mp3", ReferenceMedia::Mp3, false, 1e-4 },
    { "mpeg2_ac3_ts", ReferenceMedia::Mpeg2Ac3Ts, false, 1e-4 },
    { "jpeg_baseline",
        [] {
            return Generate("ref-baseline.jpg", { "-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1" });
        },
        false, 0 },
    { "jpeg_grey",
        [] {
            return Generate(
                "ref-grey.jpg", { "-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1", "-pix_fmt", "gray" });
        },
        false, 0 },
    { "jpeg_large",
        [] {
            return Generate("ref-large.jpg", { "-f", "lavfi", "-i", "testsrc=s=3000x2000", "-frames:v", "1" });
        },
        false, 0 },
    { "bt709_as_bgra",
        [] {
            return Generate("ref-bt709.mp4",
                { "-f", "lavfi", "-i", "testsrc2=s=192x108:r=25:d=1", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                    "-preset", "ultrafast", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                    "bt709" });
        },
        true, 0 },
    { "full_range_as_bgra",
        [] {
            return Generate("ref-full-range.mp4",
                { "-f", "lavfi", "-i", "testsrc2=s=192x108:r=25:d=1", "-vf", "scale=out_range=full", "-pix_fmt",
                    "yuv420p", "-color_range", "pc", "-c:v", "libx264", "-preset", "ultrafast" });
        },
        true, 0 },
    { "truncated_webm", ReferenceMedia::TruncatedWebm, false, -1 },
};

class AgainstFFmpeg : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(AgainstFFmpeg, PicturesEqualTheCommandsFrameByFrame)
{
    const FileCase& c = GetParam();
    const std::string path = c.path();
    const auto source = ClientAPI::OpenSource(path);
    const auto raw = FirstTrack(source, Proc::IStreamRaw::MEDIA_VIDEO);
    if (!raw)
        GTEST_SKIP() << "no pictures";
    const auto video
        = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
    boost::intrusive_ptr<Proc::IResize> toBgra;
    if (c.bgra) {
        toBgra = boost::dynamic_pointer_cast<Proc::IResize>(
            Core::CoreManager::Instance()->GetEffectFactory()->CreateEffect(
                Proc::IResize::CLASS_ID, Proc::ImplNames::DEFAULT));
        toBgra->Initialize(Proc::SettingsResizer {}); // same size, BGRA
    }
    std::vector<std::string> ours;
    while (boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read()) {
        if (toBgra)
            toBgra->Process(frame);
        ours.push_back(ReferenceDecode::FrameMd5(*frame));
    }
    const std::vector<std::string> theirs
        = ReferenceDecode::FFmpegFrameMd5s(path, c.bgra ? QStringList { "-pix_fmt", "bgra" } : QStringList {});
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        ASSERT_EQ(theirs[i], ours[i]) << "frame " << i;
}

// Our decode from the start, and where in it the track's first sample is (silence before it).
std::vector<float> DecodeFromStart(Proc::IStreamAudio& audio)
{
    std::vector<float> samples;
    while (const auto chunk = audio.Read())
        ReferenceDecode::AppendSamples(*chunk, samples);
    return samples;
}

// The command writes the track's samples alone; the stream puts them on the source's time line, after the silence
// of a track that starts late (no more than a time stamp's rounding here).
::testing::AssertionResult SamplesOfTheCommand(
    const std::vector<float>& ours, const std::vector<float>& theirs, int channels, int rate)
{
    if (ours.size() < theirs.size())
        return ::testing::AssertionFailure() << "missing " << (theirs.size() - ours.size()) / channels << " samples";
    const std::size_t lead = ours.size() - theirs.size();
    if (lead > static_cast<std::size_t>(channels * rate / 100))
        return ::testing::AssertionFailure() << lead / channels << " samples of silence first, more than 10 ms";
    for (std::size_t i = 0; i < lead; ++i)
        if (ours[i] != 0.0f)
            return ::testing::AssertionFailure() << "sound in the silence before the track, value " << i;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        if (theirs[i] != ours[lead + i])
            return ::testing::AssertionFailure()
                << "sample " << i / channels << ": " << ours[lead + i] << " where the command has " << theirs[i];
    return ::testing::AssertionSuccess();
}

// After a seek to `target`, the chunk read there starts at it, `chunks` - 1 more join on, and their samples differ
// from our decode from the start (two channels) by no more than `tolerance`.
::testing::AssertionResult SeekLandsOnItsSamples(Proc::IStreamAudio& audio, avTime target, int rate,
    const std::vector<float>& fromStart, int chunks, double tolerance)
{
    Seek(audio, target);
    std::vector<float> got;
    avTime time = target;
    for (int i = 0; i < chunks; ++i) {
        const auto chunk = audio.Read();
        if (!chunk)
            return i == 0 ? ::testing::AssertionFailure() << "nothing read" : ::testing::AssertionSuccess();
        if (chunk->GetTime() != time)
            return ::testing::AssertionFailure() << "chunk " << i << " at " << chunk->GetTime() << " us, not " << time;
        ReferenceDecode::AppendSamples(*chunk, got);
        time += chunk->GetLength();
    }
    const std::size_t at = static_cast<std::size_t>(av_rescale(target, rate, 1000000)) * 2;
    if (at + got.size() > fromStart.size())
        return ::testing::AssertionFailure() << "past the end of the decode from the start";
    float worst = 0;
    for (std::size_t j = 0; j < got.size(); ++j)
        worst = std::max(worst, std::fabs(got[j] - fromStart[at + j]));
    if (worst > tolerance)
        return ::testing::AssertionFailure() << "samples differ by up to " << worst;
    return ::testing::AssertionSuccess();
}

TEST_P(AgainstFFmpeg, SamplesEqualTheCommandsAndSeeksLandOnThem)
{
    const FileCase& c = GetParam();
    const std::string path = c.path();
    const auto source = ClientAPI::OpenSource(path);
    const auto raw = FirstTrack(source, Proc::IStreamRaw::MEDIA_AUDIO);
    if (!raw)
        GTEST_SKIP() << "no sound";
    const auto audio
        = Core::CoreManager::Instance()->GetCodecFactory()->CreateAudioDecoder(raw, Proc::ImplNames::DEFAULT);
    const int rate
        = static_cast<int>(audio->GetFormatCodec()->GetProperty()[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
    const std::vector<float> ours = DecodeFromStart(*audio);
    const std::vector<float> theirs = ReferenceDecode::FFmpegSamples(path);
    const int channels = 2;

    ASSERT_TRUE(SamplesOfTheCommand(ours, theirs, channels, rate));

    if (c.sampleTolerance < 0)
        return;
    std::mt19937_64 random(20261213);
    const avTime duration = static_cast<avTime>(ours.size() / channels) * 1000000 / rate;
    std::uniform_int_distribution<avTime> anyTime(0, duration - 60000);
    for (int i = 0; i < 200; ++i) {
        const avTime target = anyTime(random);
        SCOPED_TRACE(target);
        ASSERT_TRUE(SeekLandsOnItsSamples(*audio, target, rate, ours, 1, c.sampleTolerance));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AgainstFFmpeg, ::testing::ValuesIn(kFiles),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Twelve seconds of two rising tones at 44.1 kHz: no stretch of it repeats another, so a seek that lands a few
// samples off reads sound that differs from the sound at its target.
QStringList Chirp()
{
    return { "-f", "lavfi", "-i", "aevalsrc=exprs=0.4*sin(2*PI*(200+75*t)*t)|0.3*sin(2*PI*(300+40*t)*t):s=44100:d=12" };
}

struct SoundCase
{
    const char* name;
    const char* file;
    QStringList coding;
    // Of the samples after a seek against the decode from the start: a fresh decoder settles within the pre-roll to
    // a few hundred-thousandths. A sample off, the tones differ by more than a hundredth.
    double seekTolerance = 1e-4;
};

// Raw streams store no times: the reader counts them up from each frame's length rounded to its time base, which for
// AC-3 at 44.1 kHz (1536 samples, 3134.69 ticks of 1/90000 s) falls behind by a third of a sample every frame. The
// transport streams and the wave file hold times of their own.
const SoundCase kSounds[] = {
    { "raw_ac3", "chirp.ac3", { "-c:a", "ac3" } },
    { "raw_eac3", "chirp.eac3", { "-c:a", "eac3" } },
    { "raw_adts_aac", "chirp.aac", { "-c:a", "aac", "-f", "adts" } },
    { "raw_mp2", "chirp.mp2", { "-c:a", "mp2" } },
    { "ac3_in_ts", "chirp-ac3.ts", { "-c:a", "ac3" } },
    // Ten frames to a packet: the reader counts the times of nine from the packet's, and they fall behind as far as
    // 6 ticks before the next packet's time corrects them. AC-3 fills the values it spends no bits on with noise,
    // which a fresh decoder draws anew; at 64 kb/s there are many.
    { "ac3_in_ts_ten_to_a_packet", "chirp-ac3-64k.ts", { "-c:a", "ac3", "-b:a", "64k" }, 2e-3 },
    { "pcm_wav", "chirp.wav", { "-c:a", "pcm_s16le" } },
};

class SoundAgainstFFmpeg : public ::testing::TestWithParam<SoundCase>
{
};

TEST_P(SoundAgainstFFmpeg, EverySampleAndEverySeekTargetEqualTheCommands)
{
    const SoundCase& c = GetParam();
    const std::string path = Generate(c.file, QStringList(Chirp()) << c.coding);
    const auto audio = Audio(path);
    constexpr int rate = 44100;
    constexpr int channels = 2;
    const std::vector<float> ours = DecodeFromStart(*audio);
    const std::vector<float> theirs = ReferenceDecode::FFmpegSamples(path);
    ASSERT_TRUE(SamplesOfTheCommand(ours, theirs, channels, rate));

    // Frame edges (1536 samples for AC-3, 1152 for MP2, 1024 for AAC) and points far into the file, where counted
    // times have fallen furthest behind.
    for (const long long sample : { 0LL, 1LL, 1023LL, 1024LL, 1151LL, 1535LL, 1536LL, 1537LL, 4413LL, 20479LL, 132301LL,
             321045LL, 486099LL, 520000LL }) {
        SCOPED_TRACE(sample);
        ASSERT_TRUE(SeekLandsOnItsSamples(*audio, av_rescale(sample, 1000000, rate), rate, ours, 2, c.seekTolerance));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SoundAgainstFFmpeg, ::testing::ValuesIn(kSounds),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// Files of sound alone whose container does not know their length: raw AAC, AC-3, E-AC-3 and MP2 and MP3 without a
// header store none (the container guesses it from the bit rate), and an MP3 with a LAME header states the encoder's
// delay and padding, which decoding drops. Three seconds of the chirp at the rate of each.
struct LengthCase
{
    const char* name;
    const char* file;
    int rate;
    QStringList coding;
};

const LengthCase kLengths[] = {
    { "adts_aac_44k", "length-44k.aac", 44100, { "-c:a", "aac", "-b:a", "96k" } },
    { "adts_aac_48k", "length-48k.aac", 48000, { "-c:a", "aac", "-b:a", "160k" } },
    { "raw_eac3", "length.eac3", 48000, { "-c:a", "eac3" } },
    { "raw_ac3", "length.ac3", 44100, { "-c:a", "ac3" } },
    { "raw_mp2", "length.mp2", 48000, { "-c:a", "mp2" } },
    { "mp3_lame_header_cbr", "length-cbr.mp3", 44100, { "-c:a", "libmp3lame", "-b:a", "128k" } },
    { "mp3_lame_header_vbr", "length-vbr.mp3", 48000, { "-c:a", "libmp3lame", "-q:a", "4" } },
    { "mp3_without_header", "length-bare.mp3", 44100, { "-c:a", "libmp3lame", "-write_xing", "0" } },
};

class SoundLengthAgainstFFmpeg : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(SoundLengthAgainstFFmpeg, TheOpenedLengthIsTheCommandsSampleCountAndTheEndIsWhereItsSoundEnds)
{
    const LengthCase& c = GetParam();
    QStringList arguments { "-f", "lavfi", "-i",
        QString("aevalsrc=exprs=0.4*sin(2*PI*(200+75*t)*t)|0.3*sin(2*PI*(300+40*t)*t):s=%1:d=3").arg(c.rate) };
    const std::string path = Generate(c.file, arguments << c.coding);
    constexpr int channels = 2;
    const std::vector<float> theirs = ReferenceDecode::FFmpegSamples(path);
    const long long count = static_cast<long long>(theirs.size() / channels);
    ASSERT_GT(count, 2 * c.rate);
    const avTime length = av_rescale(count, 1000000, c.rate);

    const auto source = ClientAPI::OpenSource(path);
    EXPECT_EQ(length, source->GetDuration());
    const auto raw = FirstTrack(source, Proc::IStreamRaw::MEDIA_AUDIO);
    ASSERT_TRUE(raw);
    EXPECT_EQ(length, raw->GetDuration());
    EXPECT_EQ(length, ClientAPI::OpenSource(path)->GetDuration()); // every opening measures alike

    const auto audio
        = Core::CoreManager::Instance()->GetCodecFactory()->CreateAudioDecoder(raw, Proc::ImplNames::DEFAULT);
    EXPECT_EQ(length, audio->GetDuration());
    const std::vector<float> ours = DecodeFromStart(*audio);
    ASSERT_EQ(theirs.size(), ours.size()) << "samples from the start, the encoder's delay dropped";
    ASSERT_TRUE(SamplesOfTheCommand(ours, theirs, channels, c.rate));

    // Near the end a seek reads on to the last sample of the command's and no further; at the length nothing is left.
    for (const long long before : { 1LL, 1000LL, 4801LL }) {
        SCOPED_TRACE(before);
        const avTime target = av_rescale(count - before, 1000000, c.rate);
        const long long first = av_rescale(target, c.rate, 1000000);
        Seek(*audio, target);
        std::vector<float> tail;
        while (const auto chunk = audio->Read())
            ReferenceDecode::AppendSamples(*chunk, tail);
        ASSERT_EQ(static_cast<std::size_t>((count - first) * channels), tail.size());
        float worst = 0;
        for (std::size_t i = 0; i < tail.size(); ++i)
            worst = std::max(worst, std::fabs(tail[i] - theirs[static_cast<std::size_t>(first * channels) + i]));
        EXPECT_LE(worst, 2e-3);
    }
    Seek(*audio, length);
    EXPECT_FALSE(audio->Read());
}

INSTANTIATE_TEST_SUITE_P(Files, SoundLengthAgainstFFmpeg, ::testing::ValuesIn(kLengths),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

} // namespace
