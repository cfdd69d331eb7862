#pragma once

#include "Media/Object.h"
#include "Types/Archived.h"

namespace Media {

// An audio format. A timeline is an audio format, and so is every audio track of a file.
class Audio : public Object, public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Audio, "Audio")

public:
    int channelLayout = 2;
    int sampleRate = 44100;
    int sampleFormat = 1;
    bool forExport = false; // the output format an export adds to a composition; logged, never archived
};

template <class Archive> void Audio::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "channelLayout", channelLayout);
    Types::Archived::field(archive, "sampleRate", sampleRate);
    Types::Archived::field(archive, "sampleFormat", sampleFormat);
    if constexpr (Types::Archived::isLogging<Archive>)
        Types::Archived::field(archive, "forExport", forExport);
}

} // namespace Media

SPLICERLY_REGISTER_ARCHIVED(Media::Audio)
