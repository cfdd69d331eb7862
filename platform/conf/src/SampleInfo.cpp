/*
 * Finds sample format and channel layout records in two fixed tables and combines them into a
 * sample description. The searches are linear and return copies; a miss gives a
 * default-constructed record, which callers detect by its code. SampleInfo::Init() fills a
 * description from codes, and ReplaceDefaultsForm() can then complete it from another one.
 */
#include "Korrin/Conf/SampleInfo.h"

#include <array>

namespace Korrin {
namespace Conf {

namespace {

// Names are FFmpeg's sample format names, which the layer also maps by (Codes.cpp).
const std::array<SampleFmtRecord, 12> kSampleFormats = { {
    { SAMPLE_FMT_U8, "u8", 1, false },
    { SAMPLE_FMT_S16, "s16", 2, false },
    { SAMPLE_FMT_S32, "s32", 4, false },
    { SAMPLE_FMT_FLT, "flt", 4, false },
    { SAMPLE_FMT_DBL, "dbl", 8, false },
    { SAMPLE_FMT_U8P, "u8p", 1, true },
    { SAMPLE_FMT_S16P, "s16p", 2, true },
    { SAMPLE_FMT_S32P, "s32p", 4, true },
    { SAMPLE_FMT_FLTP, "fltp", 4, true },
    { SAMPLE_FMT_DBLP, "dblp", 8, true },
    { SAMPLE_FMT_S64, "s64", 8, false },
    { SAMPLE_FMT_S64P, "s64p", 8, true },
} };

// Codes.cpp gives these names to FFmpeg's layout parser, so they must be ones it knows. Each
// channel count from 1 to 8 appears once, which keeps FindByChannels() unambiguous.
const std::array<LayoutRecord, 8> kLayouts = { {
    { CH_LAYOUT_MONO, "mono", 1 },
    { CH_LAYOUT_STEREO, "stereo", 2 },
    { CH_LAYOUT_2POINT1, "2.1", 3 },
    { CH_LAYOUT_4POINT0, "4.0", 4 },
    { CH_LAYOUT_5POINT0, "5.0", 5 },
    { CH_LAYOUT_5POINT1, "5.1", 6 },
    { CH_LAYOUT_6POINT1, "6.1", 7 },
    { CH_LAYOUT_7POINT1, "7.1", 8 },
} };

} // namespace

SampleFmtRecord SampleFmtRecord::Find(SampleFormats format)
{
    for (const SampleFmtRecord& record : kSampleFormats)
        if (record.format == format)
            return record;
    return SampleFmtRecord();
}

SampleFmtRecord SampleFmtRecord::Find(const std::string& name)
{
    for (const SampleFmtRecord& record : kSampleFormats)
        if (record.name == name)
            return record;
    return SampleFmtRecord();
}

LayoutRecord LayoutRecord::Find(ChannelLayout layout)
{
    for (const LayoutRecord& record : kLayouts)
        if (record.layout == layout)
            return record;
    return LayoutRecord();
}

LayoutRecord LayoutRecord::Find(const std::string& name)
{
    for (const LayoutRecord& record : kLayouts)
        if (record.name == name)
            return record;
    return LayoutRecord();
}

// 6 channels give "5.1"; 0 or 9 match no row and give a default record. If two rows shared a
// count, the earlier one would win.
LayoutRecord LayoutRecord::FindByChannels(int channels)
{
    for (const LayoutRecord& record : kLayouts)
        if (record.channels == channels)
            return record;
    return LayoutRecord();
}

// The rate is stored unchecked; zero or less counts as missing later.
void SampleInfo::Init(SampleFormats format, int rate, ChannelLayout layout)
{
    sampleRate = rate;
    sampleFormat = SampleFmtRecord::Find(format);
    channelLayout = LayoutRecord::Find(layout);
}

// Each field is judged alone: 0 Hz, s16, stereo completed from 48000 Hz, fltp, mono gives 48000
// Hz, s16, stereo. A field missing on both sides stays missing.
void SampleInfo::ReplaceDefaultsForm(const SampleInfo& other)
{
    if (sampleRate <= 0)
        sampleRate = other.sampleRate;
    if (sampleFormat.format == SAMPLE_FMT_NONE)
        sampleFormat = other.sampleFormat;
    if (channelLayout.layout == CH_LAYOUT_UNKNOWN)
        channelLayout = other.channelLayout;
}

} // namespace Conf
} // namespace Korrin
