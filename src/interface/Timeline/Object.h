#pragma once

#include "Composition/Object.h"
#include "Media/Audio.h"
#include "Media/Video.h"
#include "Timeline/Clip.h"
#include "Timeline/ClipTiming.h"
#include "Timeline/Link.h"
#include "Timeline/TrackType.h"
#include "Types/Archived.h"

#include <cmath>
#include <map>
#include <set>

namespace Timeline {

// A project's movie: the clips and where each stands, the links of clips that follow a master clip, and the output
// format, since a timeline is itself a video and an audio format. Plain data: edits go through the message framework
// to the timeline controller, which owns every timeline and clip. The maps hold clip addresses, not clips.
//
// The edit operations below work on a copy inside a setter chain. The queries that need a clip's placement
// (canSplit, clipsAt, trackDuration) throw std::out_of_range for a clip that has none: callers pass clips of the
// same timeline.
//
// Where to begin: the common edits, as the tests do them from a view (Timeline::View). A setter chain edits a copy
// and commits it as one change when it goes out of scope; the controller then applies its edit rules (minimum
// lengths, track layout, links that lost a clip) and the result comes back as one timelineChanged:
//
//     {
//         auto chain = timelineChange(timeline);
//         Object& e = *chain.value;
//         e.clips.at(clip).timestamp = 4000;       // move (set .track and .trackLevel to change track)
//         e.clips.at(clip).duration = 2000;        // trim the end
//         e.clips.at(clip).timestamp += 500;       // trim the start: start, source position and length together
//         e.clips.at(clip).sourcePosition += 500;
//         e.clips.at(clip).duration -= 500;
//         e.addLink(video, title, 1000);           // link: the title follows the video, 1000 ms after its start
//         e.removeClip(clip);                      // remove
//     }
//
// A split is not an edit of the copy, since the controller makes the second clip: check canSplit(clip, offset), then
// splitClips(timeline, {{clip, offset}}) sends the request (offset counted from the clip's start).
class Object : public virtual Serialize::ISerializable, public virtual Media::Video, public virtual Media::Audio
{
    SPLICERLY_ARCHIVED(Object, "Timeline::Object")

public:
    // Clips of one track keyed by start time; clips with equal starts keep address order.
    using Track = std::multimap<long long, const Clip*>;

    const Composition::Object* composition = nullptr; // kept up to date by the timeline controller; never archived
    std::map<const Clip*, ClipTiming> clips;
    std::map<const Clip*, Link> links; // keyed by the linked clip

    Track trackTiming(TrackType track) const
    {
        Track result;
        for (const auto& [clip, timing] : clips) {
            if (timing.track == track)
                result.emplace(timing.timestamp, clip);
        }
        return result;
    }

    // The clips of the track whose placement covers `time`: start <= time < start + duration. One pass over the clips:
    // asked before every split and after every edit (whether a split is possible), a track ordered by start for it cost
    // a node for each clip of a long timeline.
    std::set<const Clip*> clipsAt(TrackType track, long long time) const
    {
        std::set<const Clip*> result;
        for (const auto& [clip, timing] : clips) {
            if (timing.track == track && timing.timestamp <= time && timing.timestamp + timing.duration > time)
                result.insert(clip);
        }
        return result;
    }

    // Whether the clip may be cut `offset` milliseconds after its start: each piece keeps at least MIN_DURATION, and
    // the cut falls neither into the transition at the clip's end nor, on the video track, into the one at its start.
    bool canSplit(const Clip* clip, long long offset) const
    {
        const ClipTiming& timing = clips.at(clip);
        const long long start = timing.timestamp;
        long long lower = start + Clip::MIN_DURATION;
        const long long upper = start - Clip::MIN_DURATION + timing.duration - timing.transitionDuration;
        if (timing.track == VideoTrack) {
            const std::set<const Clip*> covering = clipsAt(VideoTrack, start);
            if (covering.size() == 2) {
                long long earliestEnd = 0;
                bool first = true;
                for (const Clip* other : covering) {
                    const ClipTiming& otherTiming = clips.at(other);
                    const long long end = otherTiming.timestamp + otherTiming.duration;
                    earliestEnd = first ? end : std::min(earliestEnd, end);
                    first = false;
                }
                lower = earliestEnd + Clip::MIN_DURATION;
            }
        }
        const long long cut = start + offset;
        return lower <= cut && cut <= upper;
    }

    // Rescales the clip's placement for a new playback speed, the ratio of the clip's full source length to the
    // placement's source length. A zero source length or a speed that is not a positive number leaves the placement
    // as it is: the ratio would be undefined.
    Object& setClipSpeed(const Clip* clip, double speed)
    {
        ClipTiming& timing = clips[clip];
        if (clip->sourceDuration == 0 || timing.sourceDuration == 0 || !std::isfinite(speed) || speed <= 0.0)
            return *this;
        const double current = static_cast<double>(clip->sourceDuration) / static_cast<double>(timing.sourceDuration);
        const double scale = speed / current;
        // Round half up, then truncate toward zero, as stored projects expect.
        const auto rescale
            = [scale](long long value) { return static_cast<long long>(static_cast<double>(value) / scale + 0.5); };
        timing.sourceDuration = rescale(timing.sourceDuration);
        timing.sourcePosition = rescale(timing.sourcePosition);
        timing.duration = rescale(timing.duration);
        return *this;
    }

    Object& addLink(const Clip* master, const Clip* slave, long long offset)
    {
        Link& link = links[slave];
        link.master = master;
        link.offset = offset;
        return *this;
    }

    // The end of a track given by trackTiming. Only the clips at the greatest start count, even when an earlier clip
    // ends later; the editing rules rely on this.
    long long trackDuration(const Track& track) const
    {
        if (track.empty())
            return 0;
        const long long last = track.rbegin()->first;
        long long longest = 0;
        bool first = true;
        const auto [begin, end] = track.equal_range(last);
        for (auto entry = begin; entry != end; ++entry) {
            const long long duration = clips.at(entry->second).duration;
            longest = first ? duration : std::max(longest, duration);
            first = false;
        }
        return last + longest;
    }

    // Takes the clip off the timeline. Its link and the links whose master it is stay until the caller removes them.
    Object& removeClip(const Clip* clip)
    {
        clips.erase(clip);
        return *this;
    }
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<Media::Video>(archive, *this);
    Types::Archived::base<Media::Audio>(archive, *this);
    if constexpr (Types::Archived::isLogging<Archive>)
        Types::Archived::field(archive, "composition", composition);
    Types::Archived::field(archive, "clips", clips);
    Types::Archived::field(archive, "links", links);
}

} // namespace Timeline

SPLICERLY_REGISTER_ARCHIVED(Timeline::Object)
