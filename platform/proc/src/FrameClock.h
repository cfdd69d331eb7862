// The frame times of a regular frame rate: frame k starts at k * den / num seconds, in microseconds, rounded.
#pragma once

#include "Korrin/Core/Ratio.h"
#include "Korrin/avTime.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace Korrin {
namespace Proc {

class FrameClock
{
public:
    // Takes the rate; a rate with a part at or below 0 (or too large to keep) throws std::invalid_argument and
    // changes nothing.
    void SetRate(const Core::Ratio& rate);
    avTime SlotTime(long long slot) const; // t_k
    long long SlotAt(avTime time) const; // the slot whose frame covers the time (0 for times before 0)

private:
    AVRational m_period { 1, 1 }; // seconds per frame
};

} // namespace Proc
} // namespace Korrin
