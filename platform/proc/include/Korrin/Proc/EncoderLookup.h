// Which FFmpeg encoder writes a codec id of the codec trees: the one the codec factory's encoders use.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Korrin {
namespace Proc {

// FFmpeg's encoder of that name, the encoder we prefer for a codec ("h264" is written by libx264, "mp3" by
// libmp3lame, ...), or FFmpeg's first encoder of the codec; null when this FFmpeg build has none of `type`.
const AVCodec* LookUpEncoder(const std::string& codecId, AVMediaType type);

} // namespace Proc
} // namespace Korrin
