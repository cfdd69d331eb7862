/*
 * Takes clock readings and converts durations to whole milliseconds or microseconds.
 */
#include "Korrin/Util/SteadyTime.h"

namespace Korrin {
namespace Util {

long long SteadyTime::Duration::Milliseconds() const
{
    // duration_cast truncates toward zero.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_value).count();
}

long long SteadyTime::Duration::Microseconds() const
{
    // Also truncates toward zero: a span of 1999 ns gives 1.
    return std::chrono::duration_cast<std::chrono::microseconds>(m_value).count();
}

SteadyTime SteadyTime::Now()
{
    return SteadyTime(Clock::now());
}

} // namespace Util
} // namespace Korrin
