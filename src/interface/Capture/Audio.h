#pragma once

#include "Capture/Object.h"
#include "Types/Archived.h"

#include <string>

namespace Types {
class String;
}

namespace Capture {

// One voice-over recording. The capture controller owns it: it points filePath and errorString at the strings of the
// recording engine it makes for the record, and every 100 ms writes duration, volume and peakValue. Requesters move
// the state: 0 to 3 (prepare, while the count-down runs), 3 to 1 (record), back to 0 (stop); the controller alone
// sets 2 on a failure. A run-time record: archives hold an empty body, only the log shows fields.
class Audio : public Serialize::ISerializable, public Object<Audio>
{
    SPLICERLY_ARCHIVED(Audio, "Capture::Audio")

public:
    enum class State : int { Idle = 0, Recording = 1, Failed = 2, Prepared = 3 };

    State state = State::Idle;
    std::string deviceId; // the input device as the audio device library names it
    const Types::String* filePath = nullptr;
    const Types::String* errorString = nullptr;
    long long duration = 0; // milliseconds recorded so far
    int quality = 5; // the audio library's level 0 to 7; any other value records at 5
    int volume = 100; // the input's master volume, percent
    double peakValue = 0.0; // the input's current peak, 0.0 to 1.0
};

template <class Archive> void Audio::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "state", state);
        Types::Archived::field(archive, "deviceId", deviceId);
        Types::Archived::field(archive, "filePath", filePath);
        Types::Archived::field(archive, "errorString", errorString);
        Types::Archived::field(archive, "duration", duration);
        Types::Archived::field(archive, "quality", quality);
        Types::Archived::field(archive, "volume", volume);
        Types::Archived::field(archive, "peakValue", peakValue);
    }
}

} // namespace Capture
