/*
 * Checks presets built from JSON and the bitrate rules that work on codec settings. A preset is
 * created from a parsed tree, which is validated at creation, and is then queried for its streams
 * by index or by type. The bitrate tests run tables of settings through the default video rate and
 * the audio minimum and maximum. In both, a positive stated bitrate wins, and otherwise a value is
 * worked out from the codec and its parameters.
 */
#include "Korrin/Conf/Bitrate.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Core/PropertyJson.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using Korrin::Conf::IFormatCodecVideo;
using Korrin::Conf::IPreset;

namespace {

Core::Property Json(const std::string& text)
{
    return Core::PropertyJson::Read(text);
}

// The stream types sit at indices 0 audio, 1 video, 2 audio and 3 subtitle, so a search for audio
// must give 0 and 2 in that order.
TEST(Preset, KeepsItsTreesAndFindsStreamsByTypeInOrder)
{
    const auto preset = IPreset::Create(Json(R"({"id": "p", "tags": ["t"], "extension": "mkv",
        "format": {"container": "matroska"},
        "streams": [{"type": "audio", "audio_codec": {"codec_id": "aac"}}, {"type": "video"},
                    {"type": "audio", "audio_codec": {"codec_id": "opus"}}, {"type": "subtitle"}]})"));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->GetId(), "p");
    EXPECT_EQ(preset->GetExtension(), "mkv");
    EXPECT_EQ(preset->GetFormat()[Conf::IFormatFile::TAG_CONTAINER].GetString(), "matroska");
    EXPECT_EQ(preset->GetStreamCount(), 4u);
    // The 99 is there beforehand to show that results are appended: GetStreamsByType does not
    // clear the caller's vector, so a reused vector keeps its earlier entries.
    std::vector<unsigned> audio { 99 };
    preset->GetStreamsByType(IPreset::STREAM_TYPE_AUDIO, audio);
    EXPECT_EQ(audio, (std::vector<unsigned> { 99, 0, 2 }));
    std::vector<unsigned> video;
    preset->GetStreamsByType(IPreset::STREAM_TYPE_VIDEO, video);
    EXPECT_EQ(video, std::vector<unsigned> { 1 });
    EXPECT_EQ(
        preset->GetStream(2)[IPreset::KEY_FILTER_AUDIO_CODEC][Conf::IFormatCodec::TAG_CODEC_ID].GetString(), "opus");
    // With four streams the last valid index is 3, so 4 is the first one that must throw.
    EXPECT_THROW(preset->GetStream(4), std::out_of_range);

    // A pointer to const shares the same count, so holding the preset twice gives 2.
    boost::intrusive_ptr<const IPreset> second = preset;
    EXPECT_EQ(preset->GetRefCount(), 2);
}

// An empty stream list is valid, unlike a missing one, which the next test expects to be refused.
TEST(Preset, WithoutStreamsHasNone)
{
    const auto preset = IPreset::Create(
        Json(R"({"id": "empty", "extension": "mp4", "format": {"container": "mp4"}, "streams": []})"));
    std::vector<unsigned> none;
    preset->GetStreamsByType(IPreset::STREAM_TYPE_VIDEO, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(preset->GetStreamCount(), 0u);
}

TEST(Preset, RefusesEntriesItCannotServe)
{
    struct Case
    {
        const char* name;
        const char* json;
    };
    // After the first case, the entries take the shape accepted in the previous test and break one
    // thing, so the exception can be tied to that field. The last one shows that a stream needs
    // its type stated: having a video_codec does not imply it.
    const Case cases[] = {
        { "not an object", R"(["id"])" },
        { "no id", R"({"extension": "mp4", "format": {"container": "mp4"}, "streams": []})" },
        { "empty id", R"({"id": "", "extension": "mp4", "format": {"container": "mp4"}, "streams": []})" },
        { "numeric id", R"({"id": 7, "extension": "mp4", "format": {"container": "mp4"}, "streams": []})" },
        { "no extension", R"({"id": "p", "format": {"container": "mp4"}, "streams": []})" },
        { "no container", R"({"id": "p", "extension": "mp4", "format": {}, "streams": []})" },
        { "no streams", R"({"id": "p", "extension": "mp4", "format": {"container": "mp4"}})" },
        { "streams not a list", R"({"id": "p", "extension": "mp4", "format": {"container": "mp4"}, "streams": {}})" },
        { "untyped stream",
            R"({"id": "p", "extension": "mp4", "format": {"container": "mp4"}, "streams": [{"video_codec": {}}]})" },
    };
    for (const Case& test : cases)
        EXPECT_THROW(IPreset::Create(Json(test.json)), std::invalid_argument) << test.name;
}

// Builds a record with square aspect and writes the optional values conditionally. A frame rate of
// 0/0 means SetFrameRate is not called, while 25/0 is passed on, so both forms of an unusable rate
// can be tried. A negative bitrate leaves the tag out of the tree, while 0 is stored and must be
// treated as not stated.
boost::intrusive_ptr<IFormatCodecVideo> VideoRecord(
    const std::string& codec, unsigned width, unsigned height, Core::Ratio fps, long long bitrate)
{
    const auto record = IFormatCodecVideo::Create();
    record->InitByFrameAspect(width, height, 1, 1);
    record->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, codec);
    if (fps.num != 0 || fps.den != 0)
        record->SetFrameRate(fps.num, fps.den);
    if (bitrate >= 0)
        record->GetProperty().SetChildT(Conf::IFormatCodec::TAG_BITRATE, bitrate);
    return record;
}

TEST(BitrateRules, VideoTakesTheStatedRateElseOneFromFrameRateAndCodec)
{
    struct Case
    {
        const char* codec;
        unsigned width, height;
        Core::Ratio fps;
        long long bitrate; // -1: none
        long long expected;
    };
    // Without a stated rate the result is width x height x frame rate x a factor for the codec,
    // rounded to the nearest thousand. 1280 x 720 x 25 is 23,040,000 pixels a second: h264 at 0.1
    // gives 2,304,000, vp9 at 0.08 gives 1,843,200 and so 1,843,000, mpeg4 at 0.15 gives 3,456,000
    // and mjpeg at 0.2 gives 4,608,000. Small results are raised to 100,000: 64 x 64 at 25 would
    // give just 10,240.
    const Case cases[] = {
        { "h264", 1280, 720, { 25, 1 }, 0, 2304000 },
        { "h264", 1280, 720, { 25, 1 }, 4500000, 4500000 },
        { "vp9", 1280, 720, { 25, 1 }, -1, 1843000 },
        { "mpeg4", 1280, 720, { 25, 1 }, 0, 3456000 },
        { "mjpeg", 1280, 720, { 25, 1 }, 0, 4608000 },
        // 1920 x 1080 x 30000/1001 x 0.1 = 6,214,585: to the nearest thousand.
        { "h264", 1920, 1080, { 30000, 1001 }, 0, 6215000 },
        // No usable frame rate counts 25.
        { "h264", 640, 480, { 0, 0 }, 0, 768000 },
        { "h264", 640, 480, { 25, 0 }, 0, 768000 },
        { "h264", 64, 64, { 25, 1 }, 0, 100000 },
        { "h264", 0, 0, { 25, 1 }, 0, 100000 },
        { "h264", 1280, 720, { 25, 1 }, -5, 2304000 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(
            Conf::GetDefaultVideoBitrate(*VideoRecord(test.codec, test.width, test.height, test.fps, test.bitrate)),
            test.expected)
            << test.codec << " " << test.width << "x" << test.height << " at " << test.bitrate;
}

TEST(BitrateRules, AudioRangesByCodec)
{
    struct Case
    {
        const char* tree;
        long long min, max;
    };
    // Uncompressed PCM has one exact rate, so minimum and maximum agree: 44100 x 2 channels x 16
    // bits = 1,411,200. FLAC is given 30 to 70 percent of the PCM rate, here 423,360 to 987,840.
    // It counts 16 bits when no sample format is stated; with s32 the base is 48000 x 2 x 32 =
    // 3,072,000, giving 921,600 to 2,150,400. The lossy codecs without a stated rate have fixed
    // ranges, and a tree without a codec gets the same range as mp3.
    const Case cases[] = {
        { R"({"codec_id": "aac", "bitrate": 192000})", 192000, 192000 },
        { R"({"codec_id": "pcm_s16le", "bitrate": 0, "sample_rate": 44100, "layout": "stereo"})", 1411200, 1411200 },
        { R"({"codec_id": "pcm_s24le", "sample_rate": 48000, "layout": "mono"})", 1152000, 1152000 },
        // Open rate and layout count 48000 and two channels.
        { R"({"codec_id": "pcm_s16le", "sample_rate": -1, "layout": "unknown"})", 1536000, 1536000 },
        { R"({"codec_id": "flac", "sample_rate": 44100, "layout": "stereo"})", 423360, 987840 },
        { R"({"codec_id": "flac", "sample_rate": 48000, "layout": "stereo", "sample_format": "s32"})", 921600,
            2150400 },
        { R"({"codec_id": "vorbis", "bitrate": 0})", 64000, 256000 },
        { R"({"codec_id": "opus"})", 64000, 256000 },
        { R"({"codec_id": "mp3", "bitrate": 0})", 96000, 320000 },
        { R"({"codec_id": "mp3", "bitrate": 128000})", 128000, 128000 },
        { R"({})", 96000, 320000 },
    };
    for (const Case& test : cases) {
        const Core::Property tree = Json(test.tree);
        EXPECT_EQ(Conf::GetMinBitrate(tree), test.min) << test.tree;
        EXPECT_EQ(Conf::GetMaxBitrate(tree), test.max) << test.tree;
    }
}

} // namespace
