// Timeline::Placements: the timings and links of one change's edited timeline, found by hashing instead of by a walk
// down the clip and link maps. The editing rules look each clip they place up several times; on a timeline of
// thousands of clips those walks made most of the cost of a change that shifts them all.
//
// Both indexes are built in one pass over their map at first use and point into the maps' nodes, which stay where
// they are until erased. A clip put into the timeline later is found in the map and entered then. Whoever erases a
// clip or a link, or adds a link, tells the index (EditRules does: every such edit of the timeline goes through it).
#pragma once

#include "Timeline/Object.h"

#include <memory_resource>
#include <stdexcept>
#include <unordered_map>

namespace Timeline {

class Placements
{
public:
    Placements(Object* value, std::pmr::memory_resource* arena)
        : value(value)
        , timings(arena)
        , links(arena)
    { }

    // The clip's timing; null when the clip is not on the timeline.
    ClipTiming* find(const Clip* clip)
    {
        if (!timingsKnown) {
            timings.reserve(value->clips.size());
            for (auto& [placed, timing] : value->clips)
                timings.emplace(placed, &timing);
            timingsKnown = true;
        }
        if (const auto known = timings.find(clip); known != timings.end())
            return known->second;
        const auto placed = value->clips.find(clip);
        if (placed == value->clips.end())
            return nullptr;
        timings.emplace(clip, &placed->second);
        return &placed->second;
    }
    ClipTiming& at(const Clip* clip)
    {
        if (ClipTiming* timing = find(clip))
            return *timing;
        throw std::out_of_range("Timeline::Placements: the clip is not on the timeline");
    }
    bool has(const Clip* clip) { return find(clip) != nullptr; }
    // Takes the clip off the timeline; its links stay.
    void removeClip(const Clip* clip)
    {
        timings.erase(clip);
        value->removeClip(clip);
    }

    // The link of a slave; null when it has none.
    Link* link(const Clip* slave)
    {
        if (!linksKnown) {
            links.reserve(value->links.size());
            for (auto& [linked, link] : value->links)
                links.emplace(linked, &link);
            linksKnown = true;
        }
        const auto known = links.find(slave);
        return known == links.end() ? nullptr : known->second;
    }
    Link& linkAt(const Clip* slave)
    {
        if (Link* found = link(slave))
            return *found;
        throw std::out_of_range("Timeline::Placements: the clip has no link");
    }
    void addLink(const Clip* master, const Clip* slave, long long offset)
    {
        value->addLink(master, slave, offset);
        if (linksKnown)
            links[slave] = &value->links.at(slave);
    }
    void removeLink(const Clip* slave)
    {
        links.erase(slave);
        value->links.erase(slave);
    }

private:
    Object* value;
    std::pmr::unordered_map<const Clip*, ClipTiming*> timings;
    std::pmr::unordered_map<const Clip*, Link*> links;
    bool timingsKnown = false;
    bool linksKnown = false;
};

} // namespace Timeline
