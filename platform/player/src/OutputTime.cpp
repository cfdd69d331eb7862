/*
 * Turns an output's played time into a position kept close to real time: position() books lost
 * time as owed, takeSkip() hands that debt to the pulling thread, and position() counts it as
 * heard once playback reaches the skip.
 */
#include "OutputTime.h"

#include <algorithm>

namespace Korrin {
namespace Player {

using TimeLock = std::lock_guard<std::mutex>;

void OutputTime::restart()
{
    const TimeLock lock(m_mutex);
    m_moving = false;
    m_realFrom = 0;
    m_owedUs = 0;
    m_skips.clear();
    m_skippedUs = 0;
}

long long OutputTime::position(long long playedUs, long long fromUs, long long toUs)
{
    const TimeLock lock(m_mutex);
    const bool sure = toUs - fromUs <= kSureUs;
    const long long nowUs = fromUs;
    if (!m_moving) {
        if (playedUs <= 0 || !sure)
            return 0;
        m_moving = true;
        m_realFrom = nowUs - playedUs;
    }
    while (!m_skips.empty() && m_skips.front().first <= playedUs) {
        m_skippedUs += m_skips.front().second;
        m_skips.pop_front();
    }
    const long long heard = playedUs + m_skippedUs;
    long long real = nowUs - m_realFrom;
    if (!sure)
        return std::max(heard, real - kBehindUs);
    if (heard > real) {
        m_realFrom = nowUs - heard;
        real = heard;
    }
    long long coming = m_owedUs; // skipped, or to be skipped, and not heard yet
    for (const auto& skip : m_skips)
        coming += skip.second;
    const long long behind = real - heard;
    // Only the part of the gap not yet booked is added, so repeated calls don't owe it twice:
    // 100000 behind with 0 coming owes 100000, then 110000 behind adds 10000.
    if (behind > kBehindUs && behind > coming)
        m_owedUs += behind - coming;
    return std::max(heard, real - kBehindUs);
}

long long OutputTime::takeSkip(long long pulledUs)
{
    const TimeLock lock(m_mutex);
    const long long skip = m_owedUs;
    m_owedUs = 0;
    if (skip > 0)
        m_skips.emplace_back(pulledUs, skip);
    return skip;
}

} // namespace Player
} // namespace Korrin
