// What the seeded random walks over a timeline share: the seed, and the clips to pick from.
#pragma once

#include "logic/Timeline/Levels.h"

#include "Timeline/Object.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace TimelineTest {

using namespace Timeline;

// A seed from SPLICERLY_WALK_SEED replays a failed walk; otherwise a fresh one.
inline unsigned walkSeed()
{
    if (const char* text = std::getenv("SPLICERLY_WALK_SEED"))
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return std::random_device {}();
}

// The clips of a timeline in the order of their places (track, start, level, length), not of their addresses: a walk
// that picks the n-th clip makes the same picks in every run of its seed (clips of one place, which the walks
// hardly ever make, keep their address order).
inline std::vector<const Clip*> clipsInPlacementOrder(const Object& timeline)
{
    std::vector<std::pair<const ClipTiming*, const Clip*>> placed;
    placed.reserve(timeline.clips.size());
    for (const auto& [clip, timing] : timeline.clips)
        placed.emplace_back(&timing, clip);
    std::stable_sort(placed.begin(), placed.end(),
        [](const auto& a, const auto& b) { return Util::placedBefore(*a.first, *b.first); });
    std::vector<const Clip*> clips;
    clips.reserve(placed.size());
    for (const auto& entry : placed)
        clips.push_back(entry.second);
    return clips;
}

} // namespace TimelineTest
