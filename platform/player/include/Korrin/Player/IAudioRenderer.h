// Plays the sound of a player core: the renderer pulls 48 kHz signed 16-bit stereo from the core's provider.
#pragma once

#include "Korrin/IRefCountable.h"

#include <cstddef>
#include <cstdint>

namespace Korrin {
namespace Player {

class IAudioDataProvider
{
public:
    // 48 kHz s16 stereo interleaved; silence on underrun. Returns the bytes written.
    virtual std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) = 0;
    virtual long long GetProvidedPosition() const = 0; // µs of the last byte handed out

protected:
    ~IAudioDataProvider() = default;
};

class IAudioRenderer : public virtual IRefCountable
{
public:
    virtual bool Initialize(IAudioDataProvider* provider) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0; // silences at once
    virtual bool IsPlaying() = 0;
    virtual void SetStartingPosition(long long us) = 0;
    virtual long long GetCurrentPosition() = 0; // µs of what is heard now
};

} // namespace Player
} // namespace Korrin
