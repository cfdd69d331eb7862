// Timeline::EditRules: the rules that turn whatever timings a requester wrote into a valid timeline. They never
// refuse a change: they correct it, and what cannot be kept (links of vanished clips, slaves outside their master,
// the slaves of a removed video clip) they drop within the same change.
//
// They work on `value`, the new state of a change, while the owned timeline still holds the previous state; a clip's
// `timeline` field points to that owned timeline, which is where the rules read a clip's previous track. They hold no
// state and use nothing of the controller, so tests drive them on plain timeline records.
//
// What a timeline built only through these rules satisfies (Timeline::Audit checks it):
//  - the video track is packed from 0, each clip overlapping the next by its transition only, every clip keeping at
//    least MIN_DURATION free of its incoming and outgoing transitions;
//  - the clips of tracks 2 to 4 are linked to a clip of track 1 and stand at its start plus the link offset; a clip of
//    track 2 carries exactly its master's timing; tracks 1 and 5 carry no links;
//  - every duration is at least MIN_DURATION, source windows lie inside their source, transitions only on tracks 1, 2.
#pragma once

#include "Timeline/Object.h"

namespace Timeline {

class EditRules
{
public:
    // The whole check of a change, in order: dangling links, changed clips (transition growth, then placement),
    // inserted clips, removed clips; each list in ascending track order so the video track settles first.
    static void processClipsChanges(const Object* owned, Object* value);

    // Normalises one clip's source window, duration and transition.
    static void updateTiming(Object* value, const Clip* clip);
    // Keeps the visible length of a still image or title whose transition changed.
    static void updateDuration(Object* value, const Object* owned, const Clip* clip);
    static void handleClipMoved(Object* value, const Clip* clip);
    static void handleClipInserted(Object* value, const Clip* clip);
    static void handleClipRemoved(Object* value, const Clip* clip);
    // Ties a clip of tracks 2 to 4 to the video clip under its start; tracks 1 and 5 lose their link.
    static void updateMaster(Object* value, const Clip* clip);
    // Moves a video clip's slaves with it; its own audio copies its timing.
    static void alignSlaves(Object* value, const Clip* master);
    // Lays out one whole track: packs the video track, clamps tracks 2 to 4 into the video track, free audio to >= 0.
    static void updateLayout(Object* value, TrackType track);

    // The track a clip had before the change: its placement in the timeline its `timeline` field names.
    static TrackType previousTrack(const Clip* clip, TrackType fallback);
};

} // namespace Timeline
