// Records of the audio device library: an input device as the program sees it, and the capture qualities.
#pragma once

#include <cstdint>
#include <string>

namespace Korrin {
namespace AudIO {

struct AudioDeviceInfo
{
    enum Flags : uint32_t { DefaultInput = 1, Loopback = 2 };

    long long id = 0; // key of the volume and peak calls: FNV-1a 64 of the uid
    std::string uid; // the backend's device name; empty = not found
    std::string name; // display name
    uint32_t flags = 0;
    // Every input can have its level monitored; flag 2 marks the sound server's loopback sources.
    bool IsGrabber() const { return true; }
};

// The capture format asked for, all signed 16-bit: 0 8000 Hz mono, 1 11025 mono, 2 16000 mono, 3 22050 mono,
// 4 32000 stereo, 5 44100 stereo, 6 48000 stereo, 7 96000 stereo. Other values act as 5.
enum AudioQuality { Q0 = 0, Q1, Q2, Q3, Q4, Q5, Q6, Q7 };

// A device record with the id and display name that belong to `uid`.
AudioDeviceInfo MakeDeviceInfo(const std::string& uid, uint32_t flags);
// The display name of a uid: the sound server's prefix ("alsa_input.", "alsa_output.") removed.
std::string DisplayName(const std::string& uid);

} // namespace AudIO
} // namespace Korrin
