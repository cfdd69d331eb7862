/*
 * Feeds small JSON trees to the adjuster that CreateDataHelper makes for a key and a value, and
 * compares the tree it leaves with the expected one. Each test fills a table of cases and runs it
 * through Adjusted, which parses, adjusts in place and writes back, while the expected text goes
 * through Normalised. Both sides are then text from the same writer, so a member in the wrong
 * place fails a case just as a wrong value does.
 */
#include "Korrin/ClientAPI/DataHelper.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Core/PropertyJson.h"

#include <gtest/gtest.h>

using namespace Korrin;
using Korrin::Conf::IPreset;

namespace {

struct Case
{
    const char* name;
    // A reference, not a copy: the string must outlive the case, so the tests bind it to the
    // preset's constants or to named locals.
    const std::string& key;
    const char* value;
    const char* before;
    const char* after;
};

// The tree after the adjuster, as JSON; members keep their order and new ones come last.
std::string Adjusted(const Case& test)
{
    Core::Property tree = Core::PropertyJson::Read(test.before);
    const auto helper = CreateDataHelper(test.key, test.value);
    // A missing adjuster becomes a text that no expected tree equals, so the case fails under its
    // own name instead of crashing the whole test.
    if (!helper)
        return "null adjuster";
    helper->Adjust(tree);
    return Core::PropertyJson::Write(tree);
}

// Sends the expected JSON through the same reader and writer as the result, so spacing in the
// table does not matter. Member order still does: a member the adjuster adds has to stand last in
// `after`.
std::string Normalised(const char* json)
{
    return Core::PropertyJson::Write(Core::PropertyJson::Read(json));
}

TEST(CreateDataHelper, CodecAdjusters)
{
    const std::string& audio = IPreset::KEY_FILTER_AUDIO_CODEC;
    const std::string& video = IPreset::KEY_FILTER_VIDEO_CODEC;
    // The codec comes from the value, not from the tree's codec_id, which most rows leave out. A
    // rate moves to the nearest one allowed: 22000 becomes 22050, and 38050, which is 6050 away
    // from both 32000 and 44100, becomes 44100. A missing sample_format is added, a missing
    // sample_rate is not, and -1 stays open. Odd sizes go down to even ones, 853 to 852, but a
    // height of 1 stays 1 rather than becoming 0.
    const Case cases[] = {
        { "aac to its nearest rate", audio, "aac", R"({"codec_id": "aac", "sample_rate": 22000})",
            R"({"codec_id": "aac", "sample_rate": 22050, "sample_format": "fltp"})" },
        { "aac keeps its rate", audio, "aac", R"({"sample_rate": 44100, "sample_format": "s16"})",
            R"({"sample_rate": 44100, "sample_format": "fltp"})" },
        { "aac leaves an open rate", audio, "aac", R"({"sample_rate": -1})",
            R"({"sample_rate": -1, "sample_format": "fltp"})" },
        { "mp3 rate, format, channels", audio, "mp3", R"({"sample_rate": 96000, "layout": "5.1"})",
            R"({"sample_rate": 48000, "layout": "stereo", "sample_format": "s16p"})" },
        { "mp3 takes the higher of two as near", audio, "mp3", R"({"sample_rate": 38050, "layout": "mono"})",
            R"({"sample_rate": 44100, "layout": "mono", "sample_format": "s16p"})" },
        { "opus", audio, "opus", R"({"sample_rate": 44100, "sample_format": "s16"})",
            R"({"sample_rate": 48000, "sample_format": "flt"})" },
        { "vorbis", audio, "vorbis", R"({"sample_rate": 22050})",
            R"({"sample_rate": 22050, "sample_format": "fltp"})" },
        { "pcm_s16le", audio, "pcm_s16le", R"({"sample_rate": 8000, "sample_format": "fltp"})",
            R"({"sample_rate": 8000, "sample_format": "s16"})" },
        { "flac", audio, "flac", R"({"sample_format": "s32"})", R"({"sample_format": "s16"})" },
        // Not in the table: the encoder's own lists (ac3 takes 32000, 44100, 48000 and fltp only).
        { "ac3 by its encoder", audio, "ac3", R"({"sample_rate": 22050, "sample_format": "s16"})",
            R"({"sample_rate": 32000, "sample_format": "fltp"})" },
        { "pcm_s24le keeps what its encoder takes", audio, "pcm_s24le",
            R"({"sample_rate": 12345, "sample_format": "s32"})", R"({"sample_rate": 12345, "sample_format": "s32"})" },
        { "h264 even sizes", video, "h264", R"({"width": 853, "height": 479})", R"({"width": 852, "height": 478})" },
        { "mpeg4 even sizes", video, "mpeg4", R"({"width": 641, "height": 480})", R"({"width": 640, "height": 480})" },
        { "vp9 even sizes", video, "vp9", R"({"width": 3, "height": 1})", R"({"width": 2, "height": 1})" },
        { "vp8 even sizes by its encoder", video, "vp8", R"({"width": 101, "height": 55})",
            R"({"width": 100, "height": 54})" },
        { "png keeps odd sizes", video, "png", R"({"width": 101, "height": 55})", R"({"width": 101, "height": 55})" },
        { "video codec as audio", audio, "h264", R"({"width": 853})", R"({"width": 853})" },
        { "unknown codec", audio, "no_such_codec", R"({"sample_rate": 22000})", R"({"sample_rate": 22000})" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Adjusted(test), Normalised(test.after)) << test.name;
}

TEST(CreateDataHelper, ContainerAdjusters)
{
    const std::string& format = IPreset::KEY_FORMAT;
    // A codec the container refuses is replaced, and the tree then has to suit the new codec: webm
    // turns h264 at width 641 into vp9 at 640, and aac at 44100 into opus at 48000 with flt. A
    // codec it keeps is left as it is, so vp8 stays at the odd width 641. Wav replaces aac but
    // leaves a video codec alone.
    const Case cases[] = {
        { "wav forces pcm_s16le", format, "wav",
            R"({"layout": "stereo", "sample_rate": 44100, "sample_format": "fltp", "codec_id": "aac"})",
            R"({"layout": "stereo", "sample_rate": 44100, "sample_format": "s16", "codec_id": "pcm_s16le"})" },
        { "wav keeps pcm", format, "wav", R"({"codec_id": "pcm_s24le", "sample_format": "s32"})",
            R"({"codec_id": "pcm_s24le", "sample_format": "s32"})" },
        { "wav leaves video", format, "wav", R"({"codec_id": "h264", "width": 640})",
            R"({"codec_id": "h264", "width": 640})" },
        { "webm replaces h264", format, "webm", R"({"codec_id": "h264", "width": 641, "height": 480})",
            R"({"codec_id": "vp9", "width": 640, "height": 480})" },
        { "webm replaces aac", format, "webm", R"({"codec_id": "aac", "sample_rate": 44100, "sample_format": "fltp"})",
            R"({"codec_id": "opus", "sample_rate": 48000, "sample_format": "flt"})" },
        { "webm keeps vorbis", format, "webm", R"({"codec_id": "vorbis", "sample_rate": 44100})",
            R"({"codec_id": "vorbis", "sample_rate": 44100})" },
        { "webm keeps vp8", format, "webm", R"({"codec_id": "vp8", "width": 641})",
            R"({"codec_id": "vp8", "width": 641})" },
        { "mp4 changes nothing", format, "mp4", R"({"codec_id": "aac", "sample_rate": 22000})",
            R"({"codec_id": "aac", "sample_rate": 22000})" },
        { "unknown container", format, "no_such_muxer", R"({"codec_id": "aac"})", R"({"codec_id": "aac"})" },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, each reported by its
    // name.
    for (const Case& test : cases)
        EXPECT_EQ(Adjusted(test), Normalised(test.after)) << test.name;
}

// An unknown key must still give an object: a null one would show up here as the text "null
// adjuster".
TEST(CreateDataHelper, UnknownKeyGivesAnAdjusterThatChangesNothing)
{
    const std::string unknown = "no_such_key";
    const std::string empty;
    const Case cases[] = {
        { "unknown key", unknown, "aac", R"({"codec_id": "aac", "sample_rate": 22000})",
            R"({"codec_id": "aac", "sample_rate": 22000})" },
        { "empty key and value", empty, "", R"({"width": 853})", R"({"width": 853})" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Adjusted(test), Normalised(test.after)) << test.name;
}

} // namespace
