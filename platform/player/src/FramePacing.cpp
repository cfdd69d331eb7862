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
    if (taking.opening)
        return Verdict::Show;
    if (taking.newerDue)
        return Verdict::Drop;
    if (!tooLate(taking.fromUs, taking.spanUs, taking.nowUs))
        return Verdict::Show;
    return showHeldBack(taking, false) ? Verdict::Show : Verdict::HoldBack;
}

bool FramePacing::showHeldBack(const Taking& taking, bool ended)
{
    if (ended || taking.opening)
        return true;
    if (taking.moving && !taking.landed)
        return false;
    const bool far = !taking.landed && taking.nowUs - taking.fromUs > kFarLateUs;
    return taking.stillUs >= (far ? kStillestFarUs : kStillestUs);
}

long long FramePacing::moveTarget(long long nextUs, long long spanUs, long long nowUs, long long durationUs) const
{
    const long long arrives = nowUs + readCostUs(); // when the next frame would be at hand
    if (arrives - nextUs < spanUs || catchesUp(nextUs, spanUs, nowUs))
        return -1;
    // A move dearer than the longest lead lands late itself: it is made only once it brings the picture a good deal
    // nearer the clock, and the pictures keep coming from the reading on until then.
    const long long landsLate = landsLateUs();
    if (landsLate > 0 && arrives - (nextUs + spanUs) < landsLate + kMinGainUs)
        return -1;
    long long target = std::min(nowUs + leadUs(), nextUs + maxJumpUs());
    if (durationUs > 0)
        target = std::min(target, durationUs - 1);
    return target > nextUs ? target : -1;
}

bool FramePacing::catchesUp(long long nextUs, long long spanUs, long long nowUs) const
{
    const long long readUs = readCostUs();
    const long long behind = nowUs + readUs - nextUs; // of the next frame once it is read
    if (behind < spanUs || readUs >= spanUs)
        return false;
    // Each read gains what it costs less than a frame's span.
    return behind * readUs <= kCatchUpUs * (spanUs - readUs);
}

bool FramePacing::nearerComes(long long nextUs, long long spanUs, long long nowUs) const
{
    return nowUs + readCostUs() - nextUs < spanUs || catchesUp(nextUs, spanUs, nowUs);
}

void FramePacing::readTook(long long us)
{
    m_reads.add(us);
}

void FramePacing::moveTook(long long us)
{
    m_moves.add(us);
}

long long FramePacing::readCostUs() const
{
    // A read taken for cheaper than it is costs a frame dropped; a dearer one, a move that need not be.
    return m_reads.empty() ? 0 : m_reads.typical(false);
}

long long FramePacing::moveCostUs() const
{
    // Until a move was made, take one to cost two reads. A move taken for cheaper than it is lands late.
    return m_moves.empty() ? 2 * readCostUs() : m_moves.typical(true);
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

long long FramePacing::maxJumpUs() const
{
    // A move passes over at least what it costs and the lead, or a reading that moves lands later with every move.
    return std::max(kMaxJumpUs, moveCostUs() + leadUs());
}

template <int Kept> void FramePacing::Costs<Kept>::add(long long us)
{
    m_costs[m_next] = std::max(0LL, us);
    m_next = (m_next + 1) % Kept;
    m_count = std::min(m_count + 1, Kept);
}

template <int Kept> long long FramePacing::Costs<Kept>::typical(bool dearer) const
{
    long long sorted[Kept];
    std::copy(m_costs, m_costs + m_count, sorted);
    std::sort(sorted, sorted + m_count);
    return sorted[dearer ? m_count / 2 : (m_count - 1) / 2];
}

} // namespace Player
} // namespace Korrin
