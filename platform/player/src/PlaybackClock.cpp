#include "PlaybackClock.h"

#include <glog/logging.h>

#include <algorithm>

namespace Korrin {
namespace Player {

namespace {

// How long a sound output may take to start before the steady clock takes over.
constexpr long long kAudioStartUpUs = 3000000;

} // namespace

PlaybackClock::PlaybackClock(long long startUs, IAudioRenderer* audio)
    : m_start(startUs)
    , m_audio(audio)
    , m_steadyFrom(Util::SteadyTime::Now())
    , m_steadyAt(startUs)
    , m_last(startUs)
{ }

long long PlaybackClock::Now()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const Util::SteadyTime now = Util::SteadyTime::Now();
    if (m_audio) {
        const long long heard = m_audio->GetCurrentPosition();
        if (heard != m_start)
            m_audioMoved = true;
        if (m_audioMoved || (now - m_steadyFrom).Microseconds() < kAudioStartUpUs) {
            m_last = std::max(m_last, heard);
            return m_last;
        }
        // The output never moved: go on from here on the steady clock.
        LOG(WARNING) << "The audio output does not play; the player follows the steady clock";
        m_audio = nullptr;
        m_steadyFrom = now;
        m_steadyAt = m_last;
    }
    m_last = std::max(m_last, m_steadyAt + (now - m_steadyFrom).Microseconds());
    return m_last;
}

} // namespace Player
} // namespace Korrin
