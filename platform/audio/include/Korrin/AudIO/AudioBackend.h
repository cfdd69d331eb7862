// Where the audio device library gets its input devices and their samples: Qt Multimedia, a generated input that plays
// a WAV file in real time (SPLICERLY_AUDIO_INPUT=<file>), or a test's own backend.
#pragma once

#include "Korrin/AudIO/AudioDeviceInfo.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korrin {
namespace AudIO {

struct CaptureFormat // always signed 16-bit interleaved
{
    int sampleRate = 0;
    int channels = 0;
    bool operator==(const CaptureFormat& other) const
    {
        return sampleRate == other.sampleRate && channels == other.channels;
    }
};

// The format a quality asks for.
CaptureFormat FormatOfQuality(int quality);

// Called on the backend's thread with each run of captured frames (`channels` samples each).
using SampleSink = std::function<void(const int16_t* samples, std::size_t frames, int channels)>;
// Called once on the backend's thread when an open input stops delivering for good (the device went away).
using LossSink = std::function<void()>;

// An open input; it delivers until it is destroyed, and no call of its sinks runs after its destructor returns.
class IAudioCapture
{
public:
    virtual ~IAudioCapture() = default;
    virtual CaptureFormat GetFormat() const = 0; // what it really delivers
    // How long after its sound a frame is handed over at the least, as far as the input knows; 0 when it does not.
    virtual std::chrono::microseconds GetLatency() const { return std::chrono::microseconds(0); }
};

class IAudioBackend
{
public:
    virtual ~IAudioBackend() = default;
    // The inputs in the backend's order, with uid, name and flags; callable from any thread.
    virtual std::vector<AudioDeviceInfo> ListInputs() = 0;
    // Opens an input in the wanted format, or the nearest one it takes; null (and one ERROR line) when it cannot.
    virtual std::unique_ptr<IAudioCapture> Open(
        const AudioDeviceInfo& device, const CaptureFormat& wanted, SampleSink samples, LossSink lost)
        = 0;
};

std::shared_ptr<IAudioBackend> MakeQtBackend();
// One input device that plays the 16-bit PCM WAV file `path` in real time, then silence.
std::shared_ptr<IAudioBackend> MakeGeneratedBackend(const std::string& path);

} // namespace AudIO
} // namespace Korrin
