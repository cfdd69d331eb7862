// Audio sample descriptions in the layer's own codes (stored in project files; never FFmpeg's numbers).
#pragma once

#include <string>

namespace Korrin {
namespace Conf {

// Stored codes may be ones this build does not know: every int is a value of these types, and `Find` and the
// conversions answer unknown ones.
enum SampleFormats : int {
    SAMPLE_FMT_NONE = -1,
    SAMPLE_FMT_U8 = 0,
    SAMPLE_FMT_S16 = 1,
    SAMPLE_FMT_S32 = 2,
    SAMPLE_FMT_FLT = 3,
    SAMPLE_FMT_DBL = 4,
    SAMPLE_FMT_U8P = 5,
    SAMPLE_FMT_S16P = 6,
    SAMPLE_FMT_S32P = 7,
    SAMPLE_FMT_FLTP = 8,
    SAMPLE_FMT_DBLP = 9,
    SAMPLE_FMT_S64 = 10,
    SAMPLE_FMT_S64P = 11
};

// Code n (1..8) is the usual layout of n channels.
enum ChannelLayout : int {
    CH_LAYOUT_UNKNOWN = 0,
    CH_LAYOUT_MONO = 1,
    CH_LAYOUT_STEREO = 2,
    CH_LAYOUT_2POINT1 = 3,
    CH_LAYOUT_4POINT0 = 4,
    CH_LAYOUT_5POINT0 = 5,
    CH_LAYOUT_5POINT1 = 6,
    CH_LAYOUT_6POINT1 = 7,
    CH_LAYOUT_7POINT1 = 8
};

struct SampleFmtRecord
{
    SampleFormats format = SAMPLE_FMT_NONE;
    std::string name = "none";
    int bytesPerSample = 0;
    bool planar = false;

    static SampleFmtRecord Find(SampleFormats format); // unknown: the "none" record
    static SampleFmtRecord Find(const std::string& name);
};

struct LayoutRecord
{
    ChannelLayout layout = CH_LAYOUT_UNKNOWN;
    std::string name = "unknown";
    int channels = 0;

    static LayoutRecord Find(ChannelLayout layout); // unknown: the "unknown" record
    static LayoutRecord Find(const std::string& name);
    static LayoutRecord FindByChannels(int channels); // the usual layout of that many channels, or "unknown"
};

struct SampleInfo
{
    int sampleRate = -1; // any rate <= 0 counts as not set
    SampleFmtRecord sampleFormat;
    LayoutRecord channelLayout;

    void Init(SampleFormats format, int rate, ChannelLayout layout);
    // Each field that is not set takes other's value.
    void ReplaceDefaultsForm(const SampleInfo& other);
};

} // namespace Conf
} // namespace Korrin
