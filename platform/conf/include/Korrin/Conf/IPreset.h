// An export preset: a container and, per stream, the filters and the codec that shape it, as property trees whose
// keys are the constants below and those of the format records.
#pragma once

#include "Korrin/Core/Property.h"
#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

namespace Korrin {
namespace Conf {

class IPreset : public virtual IRefCountable
{
public:
    static const std::string KEY_TYPE_ID; // "type" of a stream: STREAM_TYPE_VIDEO or STREAM_TYPE_AUDIO
    static const std::string STREAM_TYPE_VIDEO, STREAM_TYPE_AUDIO;
    static const std::string KEY_FILTER_VIDEO_CODEC, KEY_FILTER_AUDIO_CODEC; // a stream's codec tree
    static const std::string KEY_FORMAT; // the container's tree; also the key of its adjuster

    // A preset from one entry of a catalogue, an object with the members "id" (a non-empty string), "extension" (a
    // string), "format" (an object with the string IFormatFile::TAG_CONTAINER) and "streams" (an array of objects,
    // each with a string KEY_TYPE_ID). std::invalid_argument naming the fault for any other entry.
    static boost::intrusive_ptr<const IPreset> Create(const Core::Property& entry);

    virtual std::string GetId() const = 0; // unique in a catalogue; also the key of its display name
    virtual const Core::Property& GetFormat() const = 0;
    virtual std::string GetExtension() const = 0; // UTF-8, without the dot
    virtual unsigned GetStreamCount() const = 0;
    virtual const Core::Property& GetStream(unsigned index) const = 0; // std::out_of_range when too large
    // The indices of the streams of that type, in the preset's order (appended to `out`).
    virtual void GetStreamsByType(const std::string& type, std::vector<unsigned>& out) const = 0;
};

} // namespace Conf
} // namespace Korrin
