// Where the sound of an output device is, kept to real time. A sound output that a busy machine feeds late plays less
// sound than time goes by; a player that followed it would run slower than real time (and a voice-over spoken over
// it would not line up with the movie). So the output's position never falls behind real time by more than
// `kBehindUs`: past that, the sound the output missed is owed, and the output's pulling thread skips it before it
// hands out more, so that what is heard comes back to the time. An output that plays ahead of the steady clock leads
// it. No threads and no clock of its own: the callers give the times, from the player's threads and from the output's
// pulling thread.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace Korrin {
namespace Player {

class OutputTime
{
public:
    static constexpr long long kBehindUs = 80000;
    // A reading that took longer than this (its thread lost the processor) tells too little of when the output had
    // played what it tells: it neither sets real time nor owes a skip.
    static constexpr long long kSureUs = 2000;

    // A start of the output: nothing played, nothing skipped.
    void restart();

    // The output's position (µs since its start), when it has played `playedUs` since its start, as read between the
    // steady times `fromUs` and `toUs` (µs): where in the sound it is, or a little behind real time when it fell
    // behind further. Real time runs from the moment the output starts to play.
    long long position(long long playedUs, long long fromUs, long long toUs);

    // On the pulling thread, before it hands out the sound at `pulledUs` (µs since the start): the sound to skip first,
    // in µs; the skip is heard once the output has played up to there.
    long long takeSkip(long long pulledUs);

private:
    std::mutex m_mutex;
    bool m_moving = false; // the output played some sound since its start
    long long m_realFrom = 0; // the steady time at which real time is 0
    long long m_owedUs = 0; // skips not yet taken by the pulling thread
    std::deque<std::pair<long long, long long>> m_skips; // taken: where in the output's time, and how long
    long long m_skippedUs = 0; // the skips the output has played past
};

} // namespace Player
} // namespace Korrin
