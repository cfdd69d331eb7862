// One way of playing a provider's sound: the null sink or a Qt Multimedia output. The output renderer drives one sink
// at a time from the player's threads, never two calls at once.
#pragma once

#include "Korrin/Player/IAudioRenderer.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace Korrin {
namespace Player {

constexpr int kOutputRate = 48000;
constexpr int kOutputBytesPerFrame = 4; // signed 16-bit stereo

class AudioSink
{
public:
    virtual ~AudioSink() = default;
    virtual bool Open(IAudioDataProvider* provider) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0; // returns once nothing more is pulled; what is buffered is dropped
    // Played since the last Start: what the output has handed on to the device it plays to; callable from any thread.
    virtual long long PlayedUs() const = 0;
    // The device's latency: how long what it has been handed takes to be heard, so that what is heard is PlayedUs()
    // less this; callable from any thread.
    virtual long long LatencyUs() const { return 0; }
    virtual void SetVolume(int percent) = 0;
};

// Takes the sound in real time, pulling every 10 ms on a thread of its own, and drops it; heard = steady time since
// Start. A `starved` sink takes nothing and hears nothing in the second half of every second since Start, as a sound
// output fed late by a busy machine does (tests: SPLICERLY_AUDIO_OUTPUT=null-starved).
std::unique_ptr<AudioSink> MakeNullSink(bool starved = false);
// The default output of Qt Multimedia; null when the machine has none.
std::unique_ptr<AudioSink> MakeQtSink();

// The renderer of an output device that plays through `sink` (tests: a device of their own).
boost::intrusive_ptr<IAudioRenderer> MakeOutputRenderer(std::unique_ptr<AudioSink> sink);

} // namespace Player
} // namespace Korrin
