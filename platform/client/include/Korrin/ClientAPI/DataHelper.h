// Adjusters of codec trees: what a codec or a container requires of the codec records of an export, filled in or
// corrected in place. The export applies the codec's adjuster, then the container's.
#pragma once

#include "Korrin/Core/Property.h"
#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Conf {

class IDataHelper : public virtual IRefCountable
{
public:
    virtual void Adjust(Core::Property& codecTree) const = 0;
};

} // namespace Conf
} // namespace Korrin

// The adjuster for `key` Conf::IPreset::KEY_FILTER_VIDEO_CODEC or KEY_FILTER_AUDIO_CODEC with a codec id, or
// Conf::IPreset::KEY_FORMAT with a container name. Never null: an unknown key or value gives one that changes nothing.
//
// Codecs: "h264", "mpeg4", "vp9" and other encoders of 4:2:0 pictures round the frame down to even sizes. "aac" takes
// the nearest of its sample rates and "fltp"; "mp3" the nearest of 32000, 44100, 48000, "s16p" and at most two
// channels; "opus" 48000 and "flt"; "vorbis" "fltp"; "pcm_s16le" and "flac" "s16". Another audio codec takes the
// nearest rate and, unless its format is one the encoder takes, the first sample format of its encoder.
// Containers: "wav" turns an audio codec that is not PCM into "pcm_s16le"; "webm" turns video other than VP8 and VP9
// into "vp9" and audio other than Opus and Vorbis into "opus", each then adjusted for its new codec.
boost::intrusive_ptr<Korrin::Conf::IDataHelper> CreateDataHelper(const std::string& key, const std::string& value);
