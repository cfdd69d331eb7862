#include "logic/Timeline/Levels.h"

namespace Timeline {
namespace Util {

namespace {

ClipLayoutInfo itemOf(const Clip* clip, const ClipTiming& timing)
{
    return ClipLayoutInfo { static_cast<double>(timing.timestamp),
        static_cast<double>(timing.timestamp + timing.duration), clip };
}

} // namespace

void updateLevels(Object* timeline, const Clip* clip)
{
    const ClipTiming& active = timeline->clips.at(clip);
    const TrackType track = active.track;
    if (track == VideoTrack || track == FreeAudioTrack)
        return;
    using Leveler = MultiLineLeveler<ClipLayoutInfo>;
    Leveler::Levels levels;
    for (const auto& [other, timing] : timeline->clips) {
        if (timing.track == track)
            levels[timing.trackLevel].insert(itemOf(other, timing));
    }
    Leveler::activate(levels, itemOf(clip, active));
    for (const auto& [level, items] : levels) {
        for (const ClipLayoutInfo& item : items)
            timeline->clips.at(item.clip).trackLevel = level;
    }
}

} // namespace Util
} // namespace Timeline
