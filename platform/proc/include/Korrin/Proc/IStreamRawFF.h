// What a decoder needs of a raw stream beyond IStreamRaw: FFmpeg's codec parameters and timing of the track.
#pragma once

#include "Korrin/Proc/IStream.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/rational.h>
}

namespace Korrin {
namespace Proc {

class IStreamRawFF : public IStreamRaw
{
public:
    virtual const AVCodecParameters* GetCodecParameters() const = 0;
    virtual AVRational GetTimeBase() const = 0; // of the packets' pts, dts and duration
    // Microseconds subtracted from every packet time so the source starts at 0 (the container's start time).
    virtual avTime GetTimeOffset() const = 0;
    virtual AVRational GetFrameRate() const = 0; // the track's average rate, {0, 1} when unknown
    virtual bool IsImage() const = 0;
    // The time of the last key frame at or before `time` by the container's index; AV_NOPTS_VALUE when unknown.
    virtual avTime GetKeyFrameTime(avTime time) const = 0;
    // Degrees (0, 90, 180 or 270) to turn the track's pictures clockwise so they stand as the file means them to.
    virtual int GetRotation() const = 0;
    // Whether the pictures, once turned, are flipped left to right to stand as meant (a mirrored camera picture).
    virtual bool IsMirrored() const = 0;
    // A raw stream of the same track with its own reading position: reading or seeking one never moves another.
    // Decoders read through one of their own. Throws FilterException (code 27) when the file can not be read again.
    virtual boost::intrusive_ptr<IStreamRawFF> OpenReader() const = 0;
};

} // namespace Proc
} // namespace Korrin
