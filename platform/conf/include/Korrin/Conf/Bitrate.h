// The bit rates a codec record calls for, in bits per second: what the export shows and sizes its file by, and what
// an automatic constant bit rate is set to.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/Property.h"

namespace Korrin {
namespace Conf {

// The record's TAG_BITRATE when above 0; otherwise width x height x frames per second x a factor of the codec (0.10
// for "h264", 0.08 for "vp9", 0.15 for "mpeg4", 0.20 for any other), to the nearest 1000 and at least 100000. A
// record without a usable frame rate counts 25 frames per second.
long long GetDefaultVideoBitrate(const IFormatCodecVideo& codec);

// The bounds of an audio codec tree's bit rate. With TAG_BITRATE above 0 both are it. Otherwise, from the sample
// rate and the channels of TAG_SAMPLE_RATE and TAG_LAYOUT (48000 and 2 where missing or left open): PCM codecs
// ("pcm_*") rate x channels x their bits per sample for both; "flac" 0.3 and 0.7 of 16-bit PCM (of the tree's sample
// format where it has one); "vorbis" and "opus" 64000 and 256000; any other 96000 and 320000.
long long GetMinBitrate(const Core::Property& audioCodecTree);
long long GetMaxBitrate(const Core::Property& audioCodecTree);

} // namespace Conf
} // namespace Korrin
