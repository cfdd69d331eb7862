/*
 * Converts between frame numbers and microsecond times at a fixed rate, kept as a reduced period;
 * SlotAt corrects its estimate against SlotTime so both agree.
 */
#include "FrameClock.h"
#include "Microseconds.h"

#include <cstdint>
#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

void FrameClock::SetRate(const Core::Ratio& rate)
{
    AVRational period { 0, 1 };
    if (rate.num <= 0 || rate.den <= 0 || !av_reduce(&period.num, &period.den, rate.den, rate.num, INT32_MAX))
        throw std::invalid_argument("Frame rate: the rate needs two parts above 0");
    m_period = period;
}

avTime FrameClock::SlotTime(long long slot) const
{
    return av_rescale_q(slot, m_period, kMicroseconds);
}

long long FrameClock::SlotAt(avTime time) const
{
    long long slot = av_rescale_q_rnd(time, kMicroseconds, m_period, AV_ROUND_DOWN);
    // At 30 fps slot 1 starts at 33333, yet 33333 divides to slot 0.99999 and rounds down to 0;
    // this loop moves it to 1.
    while (SlotTime(slot + 1) <= time)
        ++slot;
    while (slot > 0 && SlotTime(slot) > time)
        --slot;
    return slot < 0 ? 0 : slot;
}

} // namespace Proc
} // namespace Korrin
