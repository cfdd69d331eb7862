#pragma once

// The list of audio input devices. The voice-over panel (or the capture controller itself, when the device library
// reports a change) publishes AudioDeviceListRequest about any object; the capture controller answers during the
// delivery with one AudioDeviceListNotification about no object. GUI thread only.

#include "Capture/Audio.h"
#include "Message/Types.h"

#include <deque>
#include <map>
#include <string>

namespace Capture {

struct AudioDeviceListRequest : Message::Types::Message<Audio>
{
    explicit AudioDeviceListRequest(const Audio* audio = nullptr)
        : Message { audio }
    { }
};

struct AudioDeviceListNotification : Message::Types::Message<Audio>
{
    AudioDeviceListNotification(
        const Audio* audio, std::map<std::string, std::string> deviceNames, std::deque<std::string> deviceIds)
        : Message { audio }
        , deviceNames(std::move(deviceNames))
        , deviceIds(std::move(deviceIds))
    { }
    std::map<std::string, std::string> deviceNames; // device uid to display name
    std::deque<std::string> deviceIds; // real inputs first, loopback sources last
};

} // namespace Capture
