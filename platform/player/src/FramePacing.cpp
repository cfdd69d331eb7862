#include "FramePacing.h"

#include <algorithm>

namespace Korrin {
namespace Player {

bool FramePacing::tooLate(long long fromUs, long long spanUs, long long nowUs)
{
    return nowUs - fromUs >= spanUs;
}

long long FramePacing::catchUpTarget(long long nextUs, long long spanUs, long long nowUs, long long durationUs) const
{
    // A reading slower than the clock only falls further behind: it is moved once the frame it would read next comes
    // too late to be shown.
    const bool slower = m_readUs >= spanUs;
    if (!(slower && tooLate(nextUs, spanUs, nowUs + m_readUs)) && nowUs - nextUs <= kBehindUs)
        return -1;
    long long target = nowUs + leadUs();
    if (durationUs > 0)
        target = std::min(target, durationUs - 1);
    return target > nextUs ? target : -1;
}

void FramePacing::readTook(long long us)
{
    us = std::max(0LL, us);
    // A short average: a loaded machine changes the cost within seconds.
    m_readUs = m_readUs == 0 ? us : (3 * m_readUs + us) / 4;
}

void FramePacing::catchUpTook(long long us)
{
    m_catchUpUs = std::max(0LL, us);
}

long long FramePacing::leadUs() const
{
    // Until a move was made, take one to cost two reads; a quarter more for what varies.
    const long long cost = m_catchUpUs > 0 ? m_catchUpUs : 2 * m_readUs;
    return std::clamp(cost + cost / 4, kMinLeadUs, kMaxLeadUs);
}

} // namespace Player
} // namespace Korrin
