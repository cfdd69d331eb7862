// Level assignment on the tracks whose clips may overlap (linked audio, titles), over MultiLineLeveler.
#pragma once

#include "logic/Timeline/MultiLineLeveler.h"

#include "Timeline/Object.h"

namespace Timeline {

// The leveler's item for a clip: its span on the timeline; items are told apart by clip.
struct ClipLayoutInfo
{
    double start = 0;
    double end = 0;
    const Clip* clip = nullptr;

    bool operator<(const ClipLayoutInfo& other) const { return clip < other.clip; }
};

namespace Util {

// The order in which one change handles the clips it places, and in which the leveler meets clips of equal start: by
// track, start, level and length. Nothing of where the clips were allocated enters it, so the same edit of the same
// timeline always gives the same levels.
bool placedBefore(const ClipTiming& a, const ClipTiming& b);

// Reassigns the levels of every clip on `clip`'s track, with `clip` as the active item. Tracks 1 and 5 have no levels.
// `clip` must be in the timeline. True when the levels were settled already (MultiLineLeveler::settled): then no
// update changes them, whichever clip is active, until a clip of the track moves, changes its length or level, or
// comes or goes.
bool updateLevels(Object* timeline, const Clip* clip);

} // namespace Util
} // namespace Timeline

template <> struct LevelerItem<Timeline::ClipLayoutInfo>
{
    static double start(const Timeline::ClipLayoutInfo& item) { return item.start; }
    static double end(const Timeline::ClipLayoutInfo& item) { return item.end; }
    static bool isNull(const Timeline::ClipLayoutInfo& item) { return item.clip == nullptr; }
};
