/*
 * Cuts a take to its covered time once it exceeds the slack.
 */
#include "logic/Timeline/TakePlacement.h"

namespace Timeline {

long long takeLength(long long takeMs, long long coveredMs)
{
    // Over 5000 ms, a take of 5100 stays, 5101 becomes 5000.
    if (coveredMs <= 0 || takeMs <= coveredMs + kTakeSlackMs)
        return takeMs;
    return coveredMs;
}

} // namespace Timeline
