// Timeline::EditRules: the rules that turn whatever timings a requester wrote into a valid timeline. They never
// refuse a change: they correct it, and what cannot be kept (links of vanished clips, slaves outside their master,
// the slaves of a removed video clip) they drop within the same change.
//
// They work on `value`, the new state of a change, while the owned timeline still holds the previous state; a clip's
// `timeline` field points to that owned timeline, which is where the rules read a clip's previous track. They use
// nothing of the controller, so tests drive them on plain timeline records.
//
// What a timeline built only through these rules satisfies (Timeline::Audit checks it):
//  - the video track is packed from 0, each clip overlapping the next by its transition only, every clip keeping at
//    least MIN_DURATION free of its incoming and outgoing transitions;
//  - the clips of tracks 2 to 4 are linked to a clip of track 1 and stand at its start plus the link offset; a clip of
//    track 2 carries exactly its master's timing; tracks 1 and 5 carry no links;
//  - every duration is at least MIN_DURATION, source windows lie inside their source, transitions only on tracks 1, 2.
//
// One instance serves one change. The results are those of laying out a whole track after every clip the change
// places; the instance gets them cheaper by keeping what stays true between placements: the video track in order,
// the slaves of each video clip, and which clips of the other tracks a whole-track pass could still move. A change
// placing k clips on a track of n thus costs about (n + k) log n rather than k whole-track passes. While an instance
// works on `value`, every edit of `value` goes through it.
#pragma once

#include "logic/Timeline/Placements.h"
#include "logic/Timeline/VideoLayout.h"

#include "Timeline/Object.h"

#include <array>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Timeline {

class EditRules
{
public:
    explicit EditRules(Object* value);

    // A clip of a change with its placement in the new state (`now`) and in the timeline the change replaces (`before`,
    // null for a clip new in the timeline).
    struct Placed
    {
        const Clip* clip;
        const ClipTiming* now;
        const ClipTiming* before;
    };
    // How the new state of a change differs from the timeline it replaces, each list in address order.
    struct Difference
    {
        std::vector<Placed> inserted; // in the new state only
        std::vector<Placed> changed; // in both, placed differently
        std::vector<const Clip*> removed; // in the old state only
    };
    // The clips that joined (+1) and left (-1) the timeline with a change, in address order, as
    // Types::membershipChanges lists them.
    using Membership = std::vector<std::pair<const Clip*, int>>;

    // One walk over both maps, which share their key order, gives every placement the rules start from. It holds
    // while neither map gains or loses a clip.
    static Difference differenceOf(const Object& owned, const Object& value);
    // The whole check of a change, in order: dangling links, the slaves of removed video clips, changed clips
    // (transition growth, then placement), inserted clips, removed clips; each list in ascending track order so the
    // video track settles first, the changed and inserted ones within a track in placement order
    // (Util::placedBefore).
    static void processClipsChanges(const Object* owned, Object* value);
    // The same with the difference of `value` from `owned` known; gives the clips that joined and left in the end.
    static Membership processClipsChanges(const Object* owned, Object* value, Difference difference);
    // Lays out one whole track of a timeline: packs the video track, clamps tracks 2 to 4 into the video track and
    // ties them to the video clip under their start, free audio to >= 0.
    static void updateLayout(Object* value, TrackType track);

    // Places a clip new in the timeline: normalised, put before the video clips that start where it does, its track
    // laid out, levels assigned on tracks 3 and 4.
    void handleClipInserted(const Clip* clip);
    // Links a new clip to its master before it is placed.
    void link(const Clip* master, const Clip* slave, long long offset);
    // Where new clips go: the end of a track as Object::trackDuration counts it, and the start of the first clip of
    // the track that begins after `position` (the end when none does).
    long long trackEnd(TrackType track);
    long long startAfter(TrackType track, long long position);

private:
    struct Follower
    {
        bool whole = true; // the next pass visits every clip of the track
        long long end = 0; // the video end the last pass clamped against
        // Clips the next pass must place again, in any order and maybe more than once: the pass visits them once each,
        // in address order.
        std::vector<const Clip*> pending;
        std::vector<const Clip*> spare; // room for the next list
    };

    // handleClipInserted for a clip that stood in `value` when the instance began, or one it placed since.
    void place(const Clip* clip);
    static void normaliseTiming(const Clip* clip, ClipTiming& timing);
    // normaliseTiming, noting a change of length.
    void normalise(const Clip* clip, ClipTiming& timing);
    void updateLevels(const Clip* clip, TrackType track);
    // A clip of the track moved, changed its length or went: its levels may no longer be settled.
    void unsettle(TrackType track);
    // `before`: the clip's timing in the timeline the change replaces.
    void updateDuration(const Clip* clip, const ClipTiming& before);
    // `before`: the clip's placement in the timeline its `timeline` field names, when known.
    void handleClipMoved(const Clip* clip, const ClipTiming* before);
    void handleClipRemoved(const Clip* clip);
    void updateLayout(TrackType track);
    // Ties a clip of tracks 2 to 4 to the video clip under its start; tracks 1 and 5 lose their link.
    void updateMaster(const Clip* clip);

    void layOutVideo();
    void alignSlave(const ClipTiming& master, const Clip* slave);
    // Whether the next video layout would leave the slave where it is.
    bool aligned(const Clip* slave);
    void leaveVideo(const Clip* clip);
    void layOutFollowers(TrackType track);
    void placeFollower(TrackType track, long long end, const Clip* clip);
    void placeAgain(TrackType track, const Clip* clip);
    void placePendingFollowers();

    using ClipList = std::pmr::vector<const Clip*>;
    const ClipList& slavesOf(const Clip* master);
    void unlink(const Clip* slave);
    void dropClip(const Clip* clip);
    // The linked clips of the video clips this change removes (in address order) go with them, before any other
    // rule runs.
    void dropSlavesOfRemovedMasters(const std::vector<const Clip*>& removed);

    Object* value;
    // The indexes below live as long as the change: their entries and lists come from one arena and go with it at
    // once.
    std::pmr::monotonic_buffer_resource arena;
    Placements placements { value, &arena };
    VideoLayout video { value, &placements };
    // Slaves whose placement no longer follows their master: the next video layout aligns them wherever their
    // master stands, once each and in address order.
    std::vector<const Clip*> misaligned;
    // The slaves of each video clip, built on first use.
    std::pmr::unordered_map<const Clip*, ClipList> slaves { &arena };
    bool slavesKnown = false;
    std::array<Follower, FreeAudioTrack + 1> followers; // by track; tracks 2 to 5 are used
    std::vector<const Clip*> dropped; // clips this instance took out of `value`, in the order it did
    std::vector<const Clip*> movedSlaves; // the slaves of the video clip handleClipMoved works on, kept for reuse
    // By track: the levels were found settled (Util::updateLevels) and no clip of the track moved since.
    std::array<bool, FreeAudioTrack + 1> levelsSettled {};
};

} // namespace Timeline
