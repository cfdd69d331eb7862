#pragma once

#include "Timeline/TrackType.h"
#include "Types/Archived.h"

namespace Timeline {

// Where a clip stands on a timeline. Times are milliseconds.
class ClipTiming : public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(ClipTiming, "Timeline::ClipTiming")

public:
    TrackType track = NoTrack;
    int trackLevel = 0; // the row within the track; overlapping clips stand on different rows
    long long timestamp = 0; // start on the timeline
    long long sourceDuration = 0; // length of the source at the clip's current speed
    long long sourcePosition = 0; // where in the speed-adjusted source the clip begins
    long long duration = 0; // length on the timeline
    long long transitionDuration = 0; // how far the clip's end overlaps the next clip of the video track

    // The same times and row, whatever the track: how a video clip's own audio carries its placement.
    bool sameTimesAs(const ClipTiming& other) const
    {
        return trackLevel == other.trackLevel && timestamp == other.timestamp && sourceDuration == other.sourceDuration
            && sourcePosition == other.sourcePosition && duration == other.duration
            && transitionDuration == other.transitionDuration;
    }
    friend bool operator==(const ClipTiming& a, const ClipTiming& b) { return a.track == b.track && a.sameTimesAs(b); }
    friend bool operator!=(const ClipTiming& a, const ClipTiming& b) { return !(a == b); }
};

template <class Archive> void ClipTiming::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "track", track);
    Types::Archived::field(archive, "trackLevel", trackLevel);
    Types::Archived::field(archive, "timestamp", timestamp);
    Types::Archived::field(archive, "sourceDuration", sourceDuration);
    Types::Archived::field(archive, "sourcePosition", sourcePosition);
    Types::Archived::field(archive, "duration", duration);
    Types::Archived::field(archive, "transitionDuration", transitionDuration);
}

} // namespace Timeline

SPLICERLY_REGISTER_ARCHIVED(Timeline::ClipTiming)
