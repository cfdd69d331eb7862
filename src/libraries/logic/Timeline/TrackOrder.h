// The clips of one track in the order of Timeline::Object::trackTiming (by start, equal starts by address), kept in
// one vector: the editing rules rebuild this order many times per change, and a vector costs one allocation.
#pragma once

#include "Timeline/Object.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Timeline {

using TrackEntry = std::pair<long long, const Clip*>;
using TrackOrder = std::vector<TrackEntry>;

inline TrackOrder trackOrder(const Object& timeline, TrackType track)
{
    TrackOrder order;
    for (const auto& [clip, timing] : timeline.clips) {
        if (timing.track == track)
            order.emplace_back(timing.timestamp, clip);
    }
    // The clips map walks in address order, so a stable sort by start keeps equal starts in address order.
    std::stable_sort(
        order.begin(), order.end(), [](const TrackEntry& a, const TrackEntry& b) { return a.first < b.first; });
    return order;
}

// The first entry that starts at or after `start`.
inline TrackOrder::const_iterator firstFrom(const TrackOrder& order, long long start)
{
    return std::lower_bound(order.begin(), order.end(), start,
        [](const TrackEntry& entry, long long value) { return entry.first < value; });
}

// The first entry that starts after `start`.
inline TrackOrder::const_iterator firstAfter(const TrackOrder& order, long long start)
{
    return std::upper_bound(order.begin(), order.end(), start,
        [](long long value, const TrackEntry& entry) { return value < entry.first; });
}

// The end of a track as Timeline::Object::trackDuration counts it: the last start plus the longest duration among
// the clips that share it. `timingOf` gives a clip's timing.
template <class TimingOf> long long trackEnd(const TrackOrder& order, TimingOf timingOf)
{
    if (order.empty())
        return 0;
    const long long last = order.back().first;
    long long longest = 0;
    bool first = true;
    for (auto entry = order.rbegin(); entry != order.rend() && entry->first == last; ++entry) {
        const long long duration = timingOf(entry->second).duration;
        longest = first ? duration : std::max(longest, duration);
        first = false;
    }
    return last + longest;
}

inline long long trackEnd(const Object& timeline, const TrackOrder& order)
{
    return trackEnd(order, [&timeline](const Clip* clip) -> const ClipTiming& { return timeline.clips.at(clip); });
}

} // namespace Timeline
