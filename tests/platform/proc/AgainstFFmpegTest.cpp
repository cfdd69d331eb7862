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

    // The command writes the track's samples alone; the stream puts them on the source's time line, after the
    // silence of a track that starts late (no more than a time stamp's rounding here).
    ASSERT_GE(ours.size(), theirs.size());
    const std::size_t lead = ours.size() - theirs.size();
    EXPECT_LE(lead, static_cast<std::size_t>(channels * rate / 100)) << "more than 10 ms of silence first";
    for (std::size_t i = 0; i < lead; ++i)
        ASSERT_EQ(0.0f, ours[i]) << i;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        ASSERT_EQ(theirs[i], ours[lead + i]) << "sample " << i / channels;

    if (c.sampleTolerance < 0)
        return;
    std::mt19937_64 random(20261213);
    const avTime duration = static_cast<avTime>(ours.size() / channels) * 1000000 / rate;
    std::uniform_int_distribution<avTime> anyTime(0, duration - 60000);
    for (int i = 0; i < 200; ++i) {
        const avTime target = anyTime(random);
        SCOPED_TRACE(target);
        Seek(*audio, target);
        const auto chunk = audio->Read();
        ASSERT_TRUE(chunk);
        ASSERT_EQ(target, chunk->GetTime());
        std::vector<float> got;
        ReferenceDecode::AppendSamples(*chunk, got);
        const std::size_t at = static_cast<std::size_t>(av_rescale(target, rate, 1000000)) * channels;
        ASSERT_LE(at + got.size(), ours.size());
        float worst = 0;
        for (std::size_t j = 0; j < got.size(); ++j)
            worst = std::max(worst, std::fabs(got[j] - ours[at + j]));
        ASSERT_LE(worst, c.sampleTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AgainstFFmpeg, ::testing::ValuesIn(kFiles),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

} // namespace
