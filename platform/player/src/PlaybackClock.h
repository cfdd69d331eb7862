// The clock of a playing core: the audio renderer's position while it plays and moves, the steady clock otherwise.
// Called from the player's threads; not shared between threads without the run's lock.
#pragma once

#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Util/SteadyTime.h"

#include <mutex>

namespace Korrin {
namespace Player {

class PlaybackClock
{
public:
    // `audio`: the renderer that plays the sound, or null when the steady clock leads from the start.
    PlaybackClock(long long startUs, IAudioRenderer* audio);
    long long Now(); // µs; never goes back

private:
    const long long m_start;
    IAudioRenderer* m_audio;
    std::mutex m_mutex;
    Util::SteadyTime m_steadyFrom; // when the steady clock stood at m_steadyAt
    long long m_steadyAt;
    bool m_audioMoved = false;
    long long m_last;
};

} // namespace Player
} // namespace Korrin
