#include "FramePacing.h"

#include <algorithm>

namespace Korrin {
namespace Player {

bool FramePacing::tooLate(long long fromUs, long long spanUs, long long nowUs)
{
    return nowUs - fromUs >= spanUs;
}

FramePacing::Verdict FramePacing::judge(const Taking& taking)
{
    if (taking.newerDue)
        return Verdict::Drop;
    if (!tooLate(taking.fromUs, taking.spanUs, taking.nowUs))
        return Verdict::Show;
    return showHeldBack(taking, false) ? Verdict::Show : Verdict::HoldBack;
}

bool FramePacing::showHeldBack(const Taking& taking, bool ended)
{
    return ended || (taking.stillUs >= kStillestUs && (!taking.moving || taking.landed));
}

long long FramePacing::moveTarget(long long nextUs, long long spanUs, long long nowUs, long long durationUs) const
{
    const long long arrives = nowUs + m_readUs; // when the next frame would be at hand
    if (arrives - nextUs < spanUs)
        return -1;
    if (m_readUs < spanUs) {
        // Each read gains what it costs less than a frame's span: a reading a little behind catches up by itself.
        const long long behind = arrives - nextUs;
        if (behind * m_readUs <= kCatchUpUs * (spanUs - m_readUs))
            return -1;
    }
    // A move dearer than the longest lead lands late itself: it is made only once it brings the picture a good deal
    // nearer the clock, and the pictures keep coming from the reading on until then.
    const long long landsLate = landsLateUs();
    if (landsLate > 0 && arrives - (nextUs + spanUs) < landsLate + kMinGainUs)
        return -1;
    long long target = std::min(nowUs + leadUs(), nextUs + kMaxJumpUs);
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

void FramePacing::moveTook(long long us)
{
    us = std::max(0LL, us);
    // A dearer move counts at once, a cheaper one slowly: a move that lands late costs a still picture and the drift.
    m_moveUs = us >= m_moveUs ? us : (3 * m_moveUs + us) / 4;
}

long long FramePacing::moveCostUs() const
{
    // Until a move was made, take one to cost two reads.
    return m_moveUs > 0 ? m_moveUs : 2 * m_readUs;
}

long long FramePacing::leadUs() const
{
    const long long cost = moveCostUs();
    return std::clamp(cost + cost / 4, kMinLeadUs, kMaxLeadUs); // a quarter more for what varies
}

long long FramePacing::landsLateUs() const
{
    return std::max(0LL, moveCostUs() - leadUs());
}

} // namespace Player
} // namespace Korrin
