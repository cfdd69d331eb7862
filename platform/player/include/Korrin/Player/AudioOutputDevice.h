// The preview's sound output: a device that plays what a player core's provider gives at 48 kHz, signed 16-bit
// stereo, with a volume the program controls.
//
// The sound goes to the machine's default output through Qt Multimedia. Where there is none, where it cannot be
// opened, or with SPLICERLY_AUDIO_OUTPUT=null in the environment, a null device takes the sound in real time and
// drops it, so that positions still advance (tests, machines without sound).
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Player/IAudioRenderer.h"

#include <boost/intrusive_ptr.hpp>

namespace Korrin {
namespace Player {

class IAudioRendererControl : public virtual IRefCountable
{
public:
    virtual void SetVolume(int percent) = 0; // 0..100, clamped
    virtual int GetVolume() const = 0;
};

class IAudioOutputDevice : public virtual IRefCountable
{
public:
    virtual boost::intrusive_ptr<IAudioRendererControl> GetRendererControl() = 0;
    virtual boost::intrusive_ptr<IAudioRenderer> GetRenderer() = 0;
};

// A new device; call it on the GUI thread. Never throws.
boost::intrusive_ptr<IAudioOutputDevice> CreateAudioOutputDevice();

} // namespace Player
} // namespace Korrin
