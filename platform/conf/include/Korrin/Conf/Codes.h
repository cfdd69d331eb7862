// The layer's numeric codes and their FFmpeg meaning, mapped by name (FFmpeg's numbers are never our codes).
#pragma once

#include "Korrin/Conf/SampleInfo.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace Korrin {
namespace Conf {

enum PixelFormatCode { PIXEL_FORMAT_YUV420P = 0, PIXEL_FORMAT_RGB24 = 2, PIXEL_FORMAT_BGRA = 30 };

// std::invalid_argument for a code the layer does not know.
AVPixelFormat PixelFormatToAV(int code);
// -1 for a format without a code of ours.
int PixelFormatFromAV(AVPixelFormat format);

// AV_SAMPLE_FMT_NONE for SAMPLE_FMT_NONE; std::invalid_argument for an unknown code.
AVSampleFormat SampleFormatToAV(SampleFormats format);
SampleFormats SampleFormatFromAV(AVSampleFormat format);

// The FFmpeg layout of a code; std::invalid_argument for CH_LAYOUT_UNKNOWN and unknown codes.
AVChannelLayout ChannelLayoutToAV(ChannelLayout layout);

} // namespace Conf
} // namespace Korrin
