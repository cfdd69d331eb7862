#pragma once

#include "Types/Archived.h"

namespace Media {
class Video;
class Audio;
} // namespace Media
namespace Playback {
class Object;
}

namespace Device {

// A preview output bound to the playback it shows: the video output area or the audio output. The user-interface part
// that shows the output owns the record as a member; the device and playback controllers observe it. Run-time records:
// archives hold an empty body, only the log shows fields.
template <class M> class Output;

template <> class Output<Media::Video> : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Output, "VideoOutput")

public:
    const Playback::Object* playback = nullptr;
    int width = 0;
    int height = 0;
    unsigned int paddingColor = 0; // QRgb around the picture; only red, green and blue are used
    bool fullScreen = false;
};

template <class Archive> void Output<Media::Video>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "width", width);
        Types::Archived::field(archive, "height", height);
        Types::Archived::field(archive, "paddingColor", paddingColor);
        Types::Archived::field(archive, "fullScreen", fullScreen);
        Types::Archived::field(archive, "playback", playback);
    }
}

template <> class Output<Media::Audio> : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Output, "AudioOutput")

public:
    const Playback::Object* playback = nullptr;
    double volume = 0.0; // fraction 0.0 to 1.0
};

template <class Archive> void Output<Media::Audio>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "volume", volume);
        Types::Archived::field(archive, "playback", playback);
    }
}

} // namespace Device

#include "Playback/Object.h"
