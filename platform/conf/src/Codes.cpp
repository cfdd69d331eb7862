/*
 * Converts pixel formats, sample formats and channel layouts between the layer's codes and
 * FFmpeg's, with FFmpeg's names as the bridge, so neither side depends on the other's numbers.
 * Towards FFmpeg an unknown code throws std::invalid_argument; on the way back an unmapped format
 * gives -1 or SAMPLE_FMT_NONE.
 */
#include "Korrin/Conf/Codes.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <stdexcept>
#include <string>

namespace Korrin {
namespace Conf {

namespace {

struct PixelFormatName
{
    int code;
    const char* name;
};

const PixelFormatName kPixelFormats[] = {
    { PIXEL_FORMAT_YUV420P, "yuv420p" },
    { PIXEL_FORMAT_RGB24, "rgb24" },
    { PIXEL_FORMAT_BGRA, "bgra" },
};

} // namespace

AVPixelFormat PixelFormatToAV(int code)
{
    for (const PixelFormatName& entry : kPixelFormats)
        if (entry.code == code)
            return av_get_pix_fmt(entry.name);
    throw std::invalid_argument("Unknown pixel format code " + std::to_string(code));
}

int PixelFormatFromAV(AVPixelFormat format)
{
    const char* name = av_get_pix_fmt_name(format);
    if (!name)
        return -1;
    // Wrapping in std::string compares the text; two plain char pointers would compare addresses.
    for (const PixelFormatName& entry : kPixelFormats)
        if (std::string(entry.name) == name)
            return entry.code;
    return -1;
}

AVSampleFormat SampleFormatToAV(SampleFormats format)
{
    // Answered before the lookup, since a failed search also ends in SAMPLE_FMT_NONE and throws.
    if (format == SAMPLE_FMT_NONE)
        return AV_SAMPLE_FMT_NONE;
    const SampleFmtRecord record = SampleFmtRecord::Find(format);
    if (record.format == SAMPLE_FMT_NONE)
        throw std::invalid_argument("Unknown sample format code " + std::to_string(format));
    return av_get_sample_fmt(record.name.c_str());
}

SampleFormats SampleFormatFromAV(AVSampleFormat format)
{
    const char* name = av_get_sample_fmt_name(format);
    return name ? SampleFmtRecord::Find(std::string(name)).format : SAMPLE_FMT_NONE;
}

AVChannelLayout ChannelLayoutToAV(ChannelLayout layout)
{
    const LayoutRecord record = LayoutRecord::Find(layout);
    AVChannelLayout result;
    // The name is parsed only once a record was found; a negative result means FFmpeg rejected it.
    if (record.layout == CH_LAYOUT_UNKNOWN || av_channel_layout_from_string(&result, record.name.c_str()) < 0)
        throw std::invalid_argument("Unknown channel layout code " + std::to_string(layout));
    return result;
}

} // namespace Conf
} // namespace Korrin
