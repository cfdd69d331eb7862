// Timeline::VideoLayout: the video track of one change's edited timeline, kept in layout order between the clips
// the change places, so that each placement packs the track only where it changed. Packing starts at the clip
// before the first change and stops where it meets the previous packing again: from there on every clip would
// stay where it is.
#pragma once

#include "logic/Timeline/Placements.h"
#include "logic/Timeline/TrackOrder.h"

#include "Timeline/Object.h"

#include <functional>

namespace Timeline {

class VideoLayout
{
public:
    // `placements`, when given, finds the timings of `value`'s clips.
    explicit VideoLayout(Object* value, Placements* placements = nullptr);

    // The clips of track 1 with their starts, in layout order; built from the timeline on first use.
    const TrackOrder& order();
    // Puts a clip of track 1 before every clip that starts at or after its start.
    void enter(const Clip* clip);
    // Takes a clip out of the order; false when it was not in it.
    bool leave(const Clip* clip);
    // Packs the track where it changed: every clip starts where the one before it ends minus that clip's transition,
    // and keeps MIN_DURATION free of its transitions. `laid` hears of every clip given a place.
    void layOut(const std::function<void(const Clip*, const ClipTiming&)>& laid);
    // The next packing covers the whole track: durations changed behind the order's back.
    void packAll();
    // Forgets the order: a video clip moved behind its back. The next use builds it again.
    void forget();

    // The video clip a clip starting at `start` belongs to: the one that starts there, else the last one that
    // starts before it, else the first; null for an empty track.
    const Clip* masterAt(long long start);
    long long end();
    // The start of the first clip that begins after `position`, or the end of the track.
    long long startAfter(long long position);

private:
    // The clip's entry; the end when it is not in the order.
    TrackOrder::iterator entryOf(const Clip* clip);
    void changed(std::size_t index, std::ptrdiff_t shift);
    // The clip's timing in `value`: null (find) or an exception (timingOf) when it has none.
    ClipTiming* find(const Clip* clip);
    ClipTiming& timingOf(const Clip* clip);

    Object* value;
    Placements* placements;
    TrackOrder entries;
    bool known = false;
    // Whether the next packing covers every clip; otherwise it covers [changedFrom - 1, changedTo) at least, and
    // the clips outside stand where the previous packing put them.
    bool whole = true;
    std::size_t changedFrom = 0;
    std::size_t changedTo = 0;
};

} // namespace Timeline
