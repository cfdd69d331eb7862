// Where a test puts a clip, and the timing that gives it.
#pragma once

#include "Timeline/Object.h"

namespace TimelineTest {

using namespace Timeline;

struct Placement
{
    TrackType track;
    long long start;
    long long duration;
    long long transition = 0;
    int level = 0;
};

// The timing of a clip placed at `p` whose source is `source` ms long (0: as long as the duration).
inline ClipTiming timingOf(const Placement& p, long long source)
{
    ClipTiming t;
    t.track = p.track;
    t.trackLevel = p.level;
    t.timestamp = p.start;
    t.duration = p.duration;
    t.sourceDuration = source ? source : p.duration;
    t.transitionDuration = p.transition;
    return t;
}

} // namespace TimelineTest
