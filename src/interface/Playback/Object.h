#pragma once

#include "Types/Archived.h"

namespace Media {
class Video;
class Audio;
} // namespace Media
namespace Composition {
class Marker;
}

namespace Playback {

// One preview playback. The player control panel holds it as a member and hands it to the playback controller with an
// add request; from then on the controller owns it, sets isBusy and isWaiting and writes the actual transport state.
// The position marker belongs to the player control panel. A run-time record: archives hold an empty body, only the
// log shows fields.
class Object : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Object, "Playback")

public:
    enum class State : int { None = 0, Stopped = 1, Playing = 2, StepForward = 3, StepBack = 4 };

    const Media::Video* video = nullptr; // the player's down-scaled copy of the composition's video format
    const Media::Audio* audio = nullptr;
    const Composition::Marker* position = nullptr;
    State state = State::None;
    bool isBusy = false; // a player task of this playback runs
    bool isWaiting = false; // its video or audio stream exists but is not available yet
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "video", video);
        Types::Archived::field(archive, "audio", audio);
        Types::Archived::field(archive, "position", position);
        Types::Archived::field(archive, "state", state);
        Types::Archived::field(archive, "isBusy", isBusy);
        Types::Archived::field(archive, "isWaiting", isWaiting);
    }
}

} // namespace Playback

#include "Composition/Marker.h"
#include "Media/Audio.h"
#include "Media/Video.h"
