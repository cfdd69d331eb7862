#include "logic/Timeline/EditRules.h"

#include "logic/Timeline/Levels.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace Timeline {

namespace {

constexpr long long MIN = Clip::MIN_DURATION;

void copyMasterTiming(ClipTiming& slave, const ClipTiming& master)
{
    slave = master;
    slave.track = VideoAudioTrack;
}

bool follows(TrackType track)
{
    return track == VideoAudioTrack || track == LinkedAudioTrack || track == TitleTrack;
}

// The track a clip had before the change: its placement in the timeline its `timeline` field names.
TrackType previousTrack(const Clip* clip, TrackType fallback)
{
    if (!clip->timeline)
        return fallback;
    const auto placed = clip->timeline->clips.find(clip);
    return placed == clip->timeline->clips.end() ? fallback : placed->second.track;
}

using Placed = EditRules::Placed;

// The order of handling: each clip handled becomes the leveler's active item, so the order decides which of several
// overlapping clips keeps its level; placement order makes that the same whatever the clips' addresses.
void sortByPlacement(std::vector<Placed>& clips)
{
    std::stable_sort(clips.begin(), clips.end(),
        [](const Placed& a, const Placed& b) { return Util::placedBefore(*a.now, *b.now); });
}

// Sorts clips stably by their tracks in `timeline`; each placement is looked up once, not at every comparison.
void sortByTrack(std::vector<const Clip*>& clips, const Object* timeline)
{
    std::vector<std::pair<TrackType, const Clip*>> placed;
    placed.reserve(clips.size());
    for (const Clip* clip : clips)
        placed.emplace_back(timeline->clips.at(clip).track, clip);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::transform(placed.begin(), placed.end(), clips.begin(), [](const auto& entry) { return entry.second; });
}

// Leaves the clips of a list each once, in address order.
void putInAddressOrder(std::vector<const Clip*>& clips)
{
    std::sort(clips.begin(), clips.end(), std::less<const Clip*>());
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
}

// The clips of a list, each once, in address order.
std::vector<const Clip*> inAddressOrder(std::vector<const Clip*> clips)
{
    putInAddressOrder(clips);
    return clips;
}

// Drops the links whose slave is gone, walking the links along the clips: both maps are keyed by clip.
void dropDanglingLinks(Object& value)
{
    const auto less = value.clips.key_comp();
    auto clip = value.clips.begin();
    for (auto link = value.links.begin(); link != value.links.end();) {
        while (clip != value.clips.end() && less(clip->first, link->first))
            ++clip;
        if (clip != value.clips.end() && clip->first == link->first)
            ++link;
        else
            link = value.links.erase(link);
    }
}

} // namespace

EditRules::EditRules(Object* value)
    : value(value)
{ }

EditRules::Difference EditRules::differenceOf(const Object& owned, const Object& value)
{
    Difference difference;
    difference.changed.reserve(std::min(owned.clips.size(), value.clips.size()));
    const auto less = owned.clips.key_comp();
    auto before = owned.clips.begin();
    for (const auto& [clip, timing] : value.clips) {
        for (; before != owned.clips.end() && less(before->first, clip); ++before)
            difference.removed.push_back(before->first);
        if (before == owned.clips.end() || before->first != clip) {
            difference.inserted.push_back({ clip, &timing, nullptr });
            continue;
        }
        if (before->second != timing)
            difference.changed.push_back({ clip, &timing, &before->second });
        ++before;
    }
    for (; before != owned.clips.end(); ++before)
        difference.removed.push_back(before->first);
    return difference;
}

void EditRules::processClipsChanges(const Object* owned, Object* value)
{
    processClipsChanges(owned, value, differenceOf(*owned, *value));
}

EditRules::Membership EditRules::processClipsChanges(const Object* owned, Object* value, Difference difference)
{
    dropDanglingLinks(*value);
    sortByPlacement(difference.changed);
    sortByPlacement(difference.inserted);

    EditRules rules(value);
    rules.dropSlavesOfRemovedMasters(difference.removed);
    for (const Placed& changed : difference.changed)
        rules.updateDuration(changed.clip, *changed.before);
    for (const Placed& changed : difference.changed)
        rules.handleClipMoved(changed.clip, changed.clip->timeline == owned ? changed.before : nullptr);
    for (const Placed& inserted : difference.inserted)
        rules.place(inserted.clip);

    // Gone are the clips the request left out and those the rules dropped, in address order as the walk gives them.
    const auto gone = [&difference, &rules, owned] {
        std::vector<const Clip*> dropped;
        for (const Clip* clip : rules.dropped) {
            if (owned->clips.count(clip))
                dropped.push_back(clip);
        }
        std::sort(dropped.begin(), dropped.end(), std::less<const Clip*>());
        std::vector<const Clip*> removed;
        std::merge(difference.removed.begin(), difference.removed.end(), dropped.begin(), dropped.end(),
            std::back_inserter(removed), std::less<const Clip*>());
        return removed;
    };
    std::vector<const Clip*> removed = gone();
    sortByTrack(removed, owned);
    for (const Clip* clip : removed)
        rules.handleClipRemoved(clip);
    rules.placePendingFollowers();

    // The removals may have dropped more clips. Those that joined are the inserted ones the rules kept.
    std::vector<const Clip*> joined;
    for (const Placed& inserted : difference.inserted) {
        if (rules.placements.has(inserted.clip))
            joined.push_back(inserted.clip);
    }
    std::sort(joined.begin(), joined.end(), std::less<const Clip*>());
    const std::vector<const Clip*> left = gone();
    Membership membership;
    membership.reserve(joined.size() + left.size());
    auto leaving = left.begin();
    for (const Clip* clip : joined) {
        for (; leaving != left.end() && std::less<const Clip*>()(*leaving, clip); ++leaving)
            membership.emplace_back(*leaving, -1);
        membership.emplace_back(clip, 1);
    }
    for (; leaving != left.end(); ++leaving)
        membership.emplace_back(*leaving, -1);
    return membership;
}

void EditRules::updateLayout(Object* value, TrackType track)
{
    EditRules(value).updateLayout(track);
}

void EditRules::normaliseTiming(const Clip* clip, ClipTiming& timing)
{
    if (clip->unlimitedDuration) {
        // No source bounds a still or a title, but a clip shorter than the minimum (or of no length) is no clip.
        timing.sourcePosition = 0;
        timing.duration = std::max(MIN, timing.duration);
    } else {
        timing.sourcePosition = std::max(0LL, std::min(timing.sourcePosition, timing.sourceDuration - MIN));
        timing.duration = std::max(MIN, std::min(timing.duration, timing.sourceDuration - timing.sourcePosition));
    }
    if (timing.track != VideoTrack && timing.track != VideoAudioTrack)
        timing.transitionDuration = 0;
}

void EditRules::updateDuration(const Clip* clip, const ClipTiming& before)
{
    if (!clip->unlimitedDuration)
        return;
    ClipTiming* now = placements.find(clip);
    if (!now)
        return;
    const long long delta = now->transitionDuration - before.transitionDuration;
    if (delta == 0 || now->duration != before.duration)
        return;
    const TrackOrder track = trackOrder(*value, now->track);
    auto entry = std::find_if(track.begin(), track.end(), [clip](const auto& e) { return e.second == clip; });
    if (entry == track.end())
        return;
    const auto next = std::next(entry);
    ClipTiming* nextTiming = next == track.end() ? nullptr : &placements.at(next->second);
    if (nextTiming && !next->second->unlimitedDuration && now->transitionDuration > nextTiming->duration - MIN)
        return; // the layout limits the transition to what the next clip allows
    const long long growth = delta / 2;
    now->duration += growth;
    if (nextTiming && next->second->unlimitedDuration)
        nextTiming->duration += growth;
    unsettle(now->track);
    video.packAll(); // durations changed: the next packing covers the whole track
}

void EditRules::handleClipMoved(const Clip* clip, const ClipTiming* before)
{
    ClipTiming* placed = placements.find(clip);
    if (!placed)
        return;
    normalise(clip, *placed);
    const TrackType track = placed->track;
    const TrackType oldTrack = before ? before->track : previousTrack(clip, track);
    if (track == VideoAudioTrack) {
        const Link* link = placements.link(clip);
        const ClipTiming* master = link ? placements.find(link->master) : nullptr;
        if (!master) {
            dropClip(clip); // own audio without its video clip
            return;
        }
        copyMasterTiming(*placed, *master);
    }
    if (track != oldTrack) {
        if (track != VideoTrack)
            placeAgain(track, clip);
        updateLayout(oldTrack);
        updateLayout(track);
        updateMaster(clip);
    }
    place(clip);
    if (track != VideoTrack)
        return;
    const ClipTiming* placedNow = placements.find(clip);
    if (!placedNow)
        return;
    const ClipTiming& master = *placedNow;
    const ClipList& slavesNow = slavesOf(clip);
    movedSlaves.assign(slavesNow.begin(), slavesNow.end()); // a copy: dropping a slave edits the list
    for (const Clip* slave : movedSlaves) {
        ClipTiming* follower = placements.find(slave);
        if (!follower)
            continue;
        const long long offset = placements.linkAt(slave).offset;
        if (follower->track == VideoAudioTrack)
            copyMasterTiming(*follower, master);
        else if (offset < 0 || offset >= master.duration)
            dropClip(slave);
    }
}

void EditRules::handleClipInserted(const Clip* clip)
{
    // The caller put the clip in behind the rules' back: its track's levels are to be checked again.
    if (const ClipTiming* placed = placements.find(clip))
        unsettle(placed->track);
    place(clip);
}

void EditRules::place(const Clip* clip)
{
    ClipTiming* placed = placements.find(clip);
    if (!placed)
        return;
    normalise(clip, *placed);
    const TrackType track = placed->track;
    if (track == VideoTrack)
        video.enter(clip);
    else
        placeAgain(track, clip);
    updateLayout(track);
    if ((track == LinkedAudioTrack || track == TitleTrack) && placements.has(clip))
        updateLevels(clip, track);
}

void EditRules::normalise(const Clip* clip, ClipTiming& timing)
{
    const long long duration = timing.duration;
    normaliseTiming(clip, timing);
    if (timing.duration != duration)
        unsettle(timing.track);
}

// A level update of a track whose levels are settled changes nothing, so it is left out until a clip of the track
// moves, changes its length or goes. Every such edit of `value` goes through this instance; the clips the change
// brought in stood on their tracks when the first update looked at them.
void EditRules::updateLevels(const Clip* clip, TrackType track)
{
    bool& settled = levelsSettled.at(static_cast<std::size_t>(track));
    if (!settled)
        settled = Util::updateLevels(value, clip);
}

void EditRules::unsettle(TrackType track)
{
    levelsSettled.at(static_cast<std::size_t>(track)) = false;
}

void EditRules::handleClipRemoved(const Clip* clip)
{
    const TrackType track = previousTrack(clip, NoTrack);
    if (track == FreeAudioTrack)
        return;
    if (track == VideoTrack) {
        const ClipList own = slavesOf(clip);
        for (const Clip* slave : own)
            dropClip(slave);
        updateLayout(VideoTrack);
        return;
    }
    unlink(clip);
}

void EditRules::updateLayout(TrackType track)
{
    if (track == VideoTrack)
        layOutVideo();
    else if (follows(track) || track == FreeAudioTrack)
        layOutFollowers(track);
}

void EditRules::updateMaster(const Clip* clip)
{
    const ClipTiming* placed = placements.find(clip);
    if (!placed)
        return;
    const TrackType track = placed->track;
    if (!follows(track)) {
        unlink(clip);
        return;
    }
    const Clip* master = video.masterAt(placed->timestamp);
    if (!master) {
        // Nothing to follow: a video clip's own audio cannot stand alone, other clips simply stay unlinked.
        if (track == VideoAudioTrack)
            dropClip(clip);
        else
            unlink(clip);
        return;
    }
    link(master, clip, placed->timestamp - placements.at(master).timestamp);
}

void EditRules::link(const Clip* master, const Clip* slave, long long offset)
{
    const Link* known = placements.link(slave);
    if (known && known->master == master && known->offset == offset) {
        // Tied again as it was, as a whole-track pass ties most clips: the link stays, and the slave goes to the end of
        // its master's list as a new link's does.
        if (slavesKnown) {
            auto& list = slaves[master];
            if (const auto entry = std::find(list.begin(), list.end(), slave); entry != list.end())
                std::rotate(entry, std::next(entry), list.end());
            else
                list.push_back(slave);
        }
    } else {
        unlink(slave);
        placements.addLink(master, slave, offset);
        if (slavesKnown)
            slaves[master].push_back(slave);
    }
    if (!aligned(slave))
        misaligned.push_back(slave);
}

bool EditRules::aligned(const Clip* slave)
{
    const ClipTiming* placed = placements.find(slave);
    const Link* link = placements.link(slave);
    const ClipTiming* master = link ? placements.find(link->master) : nullptr;
    if (!placed || !master || master->track != VideoTrack)
        return true; // a video layout would not move it
    const ClipTiming& own = *placed;
    const ClipTiming& to = *master;
    if (own.track != VideoAudioTrack)
        return own.timestamp == to.timestamp + link->offset;
    return own.sameTimesAs(to);
}

long long EditRules::trackEnd(TrackType track)
{
    return track == VideoTrack ? video.end() : Timeline::trackEnd(*value, trackOrder(*value, track));
}

long long EditRules::startAfter(TrackType track, long long position)
{
    if (track == VideoTrack)
        return video.startAfter(position);
    const TrackOrder order = trackOrder(*value, track);
    const auto next = firstAfter(order, position);
    return next == order.end() ? Timeline::trackEnd(*value, order) : next->first;
}

// Packs the video track where it changed; slaves follow their video clip, and so do the slaves that fell out of
// step with a master that stays.
void EditRules::layOutVideo()
{
    video.layOut([this](const Clip* clip, const ClipTiming& timing) {
        for (const Clip* slave : slavesOf(clip))
            alignSlave(timing, slave);
    });
    for (const Clip* slave : inAddressOrder(std::move(misaligned))) {
        const Link* link = placements.link(slave);
        const ClipTiming* master = link ? placements.find(link->master) : nullptr;
        if (master && master->track == VideoTrack)
            alignSlave(*master, slave);
    }
    misaligned.clear();
}

void EditRules::alignSlave(const ClipTiming& master, const Clip* slave)
{
    ClipTiming* placed = placements.find(slave);
    if (!placed)
        return;
    ClipTiming& timing = *placed;
    const long long start = master.timestamp + placements.linkAt(slave).offset;
    if (timing.timestamp != start)
        unsettle(timing.track);
    timing.timestamp = start;
    if (timing.track == VideoAudioTrack)
        copyMasterTiming(timing, master);
    if (timing.track == VideoTrack) {
        // A video clip made to follow another leaves the order the layout relies on.
        video.forget();
        for (Follower& follower : followers)
            follower.whole = true;
    } else {
        placeAgain(timing.track, slave);
    }
}

// The clip leaves the video track's order; its slaves are placed again, with their master gone.
void EditRules::leaveVideo(const Clip* clip)
{
    if (!video.leave(clip))
        return;
    for (const Clip* slave : slavesOf(clip)) {
        if (const ClipTiming* follower = placements.find(slave))
            placeAgain(follower->track, slave);
    }
}

// A whole-track pass clamps every clip into the video track and ties it to the video clip under its start. A clip
// that such a pass has placed stays placed until it moves, its master moves, or the video track ends earlier; so the
// pass visits only those clips, and every clip once a change has shortened the video track.
void EditRules::layOutFollowers(TrackType track)
{
    Follower& follower = followers.at(static_cast<std::size_t>(track));
    const bool empty = video.order().empty();
    const long long end = video.end();
    const bool whole = follower.whole || end < follower.end;
    // The pass takes the list and leaves an empty one with room, for the clips it places to be placed again; a change
    // that moves thousands of clips passes as often.
    std::vector<const Clip*> pending = std::move(follower.spare);
    pending.swap(follower.pending);
    if (whole) {
        for (const TrackEntry& entry : trackOrder(*value, track))
            placeFollower(track, end, entry.second);
    } else {
        putInAddressOrder(pending);
        for (const Clip* clip : pending)
            placeFollower(track, end, clip);
    }
    pending.clear();
    follower.spare = std::move(pending);
    // Clips placed over an empty video track wait unlinked for the first video clip.
    follower.whole = empty && track != FreeAudioTrack;
    follower.end = end;
}

void EditRules::placeFollower(TrackType track, long long end, const Clip* clip)
{
    ClipTiming* placed = placements.find(clip);
    if (!placed || placed->track != track)
        return;
    long long& start = placed->timestamp;
    if (track == FreeAudioTrack) {
        start = std::max(0LL, start);
        if (!aligned(clip))
            misaligned.push_back(clip); // a stray link: the next video layout moves it with its master again
        return;
    }
    const long long clamped = std::max(0LL, std::min(start, end - MIN));
    if (clamped != start)
        unsettle(track);
    start = clamped;
    updateMaster(clip);
}

// A video layout late in a change (a removal closing a gap) moves slaves after their track's last pass; they are
// placed now, so no clip keeps a start before 0 or past the video track.
void EditRules::placePendingFollowers()
{
    for (const TrackType track : { VideoAudioTrack, LinkedAudioTrack, TitleTrack, FreeAudioTrack }) {
        if (!followers.at(static_cast<std::size_t>(track)).pending.empty())
            layOutFollowers(track);
    }
}

// The next pass over the clip's track places it again; a whole pass needs no list.
void EditRules::placeAgain(TrackType track, const Clip* clip)
{
    if (track < VideoAudioTrack || track > FreeAudioTrack)
        return;
    Follower& follower = followers.at(static_cast<std::size_t>(track));
    if (!follower.whole)
        follower.pending.push_back(clip);
}

const EditRules::ClipList& EditRules::slavesOf(const Clip* master)
{
    if (!slavesKnown) {
        slaves.reserve(value->links.size());
        for (const auto& [slave, link] : value->links)
            slaves[link.master].push_back(slave);
        slavesKnown = true;
    }
    return slaves[master];
}

void EditRules::unlink(const Clip* slave)
{
    const Link* link = placements.link(slave);
    if (!link)
        return;
    if (slavesKnown) {
        auto& list = slaves[link->master];
        if (const auto entry = std::find(list.begin(), list.end(), slave); entry != list.end())
            list.erase(entry);
    }
    placements.removeLink(slave);
}

// They go before any other rule runs: a layout of their track later in the change would tie them to another video
// clip, and the removal would no longer find them.
void EditRules::dropSlavesOfRemovedMasters(const std::vector<const Clip*>& removed)
{
    if (removed.empty())
        return;
    std::vector<const Clip*> orphans;
    for (const auto& [slave, link] : value->links) {
        if (std::binary_search(removed.begin(), removed.end(), link.master, std::less<const Clip*>()))
            orphans.push_back(slave);
    }
    for (const Clip* slave : orphans)
        dropClip(slave);
}

void EditRules::dropClip(const Clip* clip)
{
    leaveVideo(clip);
    if (const ClipTiming* placed = placements.find(clip)) {
        unsettle(placed->track);
        dropped.push_back(clip);
    }
    placements.removeClip(clip);
    unlink(clip);
}

} // namespace Timeline
