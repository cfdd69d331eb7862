/*
 * Gathers the clips of one track by their current level, has the leveler clear the overlaps and
 * writes the resulting levels back into the timeline. Starts and durations stay as they are.
 * Sorting by placement order first decides which of several clips with equal start stands earlier.
 */
#include "logic/Timeline/Levels.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace Timeline {
namespace Util {

namespace {

ClipLayoutInfo itemOf(const Clip* clip, const ClipTiming& timing)
{
    // The end is exclusive: a clip starting exactly where another ends does not collide with it.
    return ClipLayoutInfo { static_cast<double>(timing.timestamp),
        static_cast<double>(timing.timestamp + timing.duration), clip };
}

} // namespace

bool placedBefore(const ClipTiming& a, const ClipTiming& b)
{
    return std::make_tuple(a.track, a.timestamp, a.trackLevel, a.duration)
        < std::make_tuple(b.track, b.timestamp, b.trackLevel, b.duration);
}

bool updateLevels(Object* timeline, const Clip* clip)
{
    const ClipTiming& active = timeline->clips.at(clip);
    const TrackType track = active.track;
    if (track == VideoTrack || track == FreeAudioTrack)
        return true;
    // The clips are keyed by address; a level keeps clips of equal start in the order they come, so they come in
    // placement order.
    std::vector<std::pair<const Clip*, const ClipTiming*>> placed;
    for (const auto& [other, timing] : timeline->clips) {
        if (timing.track == track)
            placed.emplace_back(other, &timing);
    }
    std::stable_sort(
        placed.begin(), placed.end(), [](const auto& a, const auto& b) { return placedBefore(*a.second, *b.second); });
    using Leveler = MultiLineLeveler<ClipLayoutInfo>;
    Leveler::Levels levels;
    // Gaps between levels survive here and are closed by the activation: levels 0 and 3 become 0
    // and 1.
    for (const auto& [other, timing] : placed)
        levels[timing->trackLevel].insert(itemOf(other, *timing));
    if (Leveler::settled(levels))
        return true;
    // With A at 0-10 and B at 5-15 on level 0, an active B stays and A moves to level 1.
    Leveler::activate(levels, itemOf(clip, active));
    for (const auto& [level, items] : levels) {
        for (const ClipLayoutInfo& item : items)
            timeline->clips.at(item.clip).trackLevel = level;
    }
    return false;
}

} // namespace Util
} // namespace Timeline
