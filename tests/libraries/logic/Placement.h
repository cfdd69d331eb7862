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

// A new clip of `timeline`, of the kind its track holds, entered into the edited copy `edit` at `p`; the controller
// takes it over when the edit is sent.
inline Clip* newClipIn(
    Object& edit, const Object* timeline, const Placement& p, bool still = false, long long source = 0)
{
    auto* clip = new Clip();
    clip->timeline = timeline;
    clip->type = p.track == VideoTrack ? VideoTrack : p.track == TitleTrack ? TitleTrack : VideoAudioTrack;
    clip->unlimitedDuration = still || p.track == TitleTrack;
    clip->sourceDuration = source ? source : p.duration;
    edit.clips[clip] = timingOf(p, source);
    return clip;
}

} // namespace TimelineTest
