#include "logic/Timeline/EditRules.h"

#include "logic/Timeline/Levels.h"
#include "logic/Timeline/TrackOrder.h"

#include <algorithm>
#include <vector>

namespace Timeline {

namespace {

constexpr long long MIN = Clip::MIN_DURATION;

std::vector<const Clip*> slavesOf(const Object* value, const Clip* master)
{
    std::vector<const Clip*> slaves;
    for (const auto& [slave, link] : value->links) {
        if (link.master == master)
            slaves.push_back(slave);
    }
    return slaves;
}

void copyMasterTiming(ClipTiming& slave, const ClipTiming& master)
{
    slave = master;
    slave.track = VideoAudioTrack;
}

void dropClip(Object* value, const Clip* clip)
{
    value->removeClip(clip);
    value->links.erase(clip);
}

// Moves the given slaves of `master` with it.
void alignSlavesOf(Object* value, const Clip* master, const std::vector<const Clip*>& slaves)
{
    const ClipTiming masterTiming = value->clips.at(master);
    for (const Clip* slave : slaves) {
        const auto placed = value->clips.find(slave);
        if (placed == value->clips.end())
            continue;
        placed->second.timestamp = masterTiming.timestamp + value->links.at(slave).offset;
        if (placed->second.track == VideoAudioTrack)
            copyMasterTiming(placed->second, masterTiming);
    }
}

// The video clip a clip starting at `start` belongs to: the one that starts there, else the last one that starts
// before it, else the first; null for an empty video track.
const Clip* masterAt(const TrackOrder& video, long long start)
{
    if (video.empty())
        return nullptr;
    auto candidate = firstFrom(video, start);
    if (candidate == video.end())
        return std::prev(candidate)->second;
    if (candidate->first == start || candidate == video.begin())
        return candidate->second;
    return std::prev(candidate)->second;
}

void tieToMaster(Object* value, const Clip* clip, const TrackOrder& video)
{
    const auto placed = value->clips.find(clip);
    if (placed == value->clips.end())
        return;
    const TrackType track = placed->second.track;
    if (track == VideoTrack || track == FreeAudioTrack) {
        value->links.erase(clip);
        return;
    }
    const Clip* master = masterAt(video, placed->second.timestamp);
    if (!master) {
        // Nothing to follow: a video clip's own audio cannot stand alone, other clips simply stay unlinked.
        if (track == VideoAudioTrack)
            dropClip(value, clip);
        else
            value->links.erase(clip);
        return;
    }
    value->addLink(master, clip, placed->second.timestamp - value->clips.at(master).timestamp);
}

void sortByTrack(std::vector<const Clip*>& clips, const Object* timeline)
{
    std::stable_sort(clips.begin(), clips.end(),
        [timeline](const Clip* a, const Clip* b) { return timeline->clips.at(a).track < timeline->clips.at(b).track; });
}

bool timingEquals(const ClipTiming& a, const ClipTiming& b)
{
    return a.track == b.track && a.trackLevel == b.trackLevel && a.timestamp == b.timestamp
        && a.sourceDuration == b.sourceDuration && a.sourcePosition == b.sourcePosition && a.duration == b.duration
        && a.transitionDuration == b.transitionDuration;
}

} // namespace

TrackType EditRules::previousTrack(const Clip* clip, TrackType fallback)
{
    if (!clip->timeline)
        return fallback;
    const auto placed = clip->timeline->clips.find(clip);
    return placed == clip->timeline->clips.end() ? fallback : placed->second.track;
}

void EditRules::processClipsChanges(const Object* owned, Object* value)
{
    for (auto link = value->links.begin(); link != value->links.end();) {
        if (value->clips.count(link->first))
            ++link;
        else
            link = value->links.erase(link);
    }

    std::vector<const Clip*> inserted;
    std::vector<const Clip*> changed;
    for (const auto& [clip, timing] : value->clips) {
        const auto before = owned->clips.find(clip);
        if (before == owned->clips.end())
            inserted.push_back(clip);
        else if (!timingEquals(before->second, timing))
            changed.push_back(clip);
    }
    sortByTrack(changed, value);
    sortByTrack(inserted, value);

    for (const Clip* clip : changed)
        updateDuration(value, owned, clip);
    for (const Clip* clip : changed)
        handleClipMoved(value, clip);
    for (const Clip* clip : inserted)
        handleClipInserted(value, clip);

    std::vector<const Clip*> removed;
    for (const auto& entry : owned->clips) {
        if (!value->clips.count(entry.first))
            removed.push_back(entry.first);
    }
    sortByTrack(removed, owned);
    for (const Clip* clip : removed)
        handleClipRemoved(value, clip);
}

void EditRules::updateTiming(Object* value, const Clip* clip)
{
    const auto placed = value->clips.find(clip);
    if (placed == value->clips.end())
        return;
    ClipTiming& timing = placed->second;
    if (clip->unlimitedDuration) {
        timing.sourcePosition = 0;
    } else {
        timing.sourcePosition = std::max(0LL, std::min(timing.sourcePosition, timing.sourceDuration - MIN));
        timing.duration = std::max(MIN, std::min(timing.duration, timing.sourceDuration - timing.sourcePosition));
    }
    if (timing.track != VideoTrack && timing.track != VideoAudioTrack)
        timing.transitionDuration = 0;
}

void EditRules::updateDuration(Object* value, const Object* owned, const Clip* clip)
{
    const auto now = value->clips.find(clip);
    const auto before = owned->clips.find(clip);
    if (now == value->clips.end() || before == owned->clips.end() || !clip->unlimitedDuration)
        return;
    const long long delta = now->second.transitionDuration - before->second.transitionDuration;
    if (delta == 0 || now->second.duration != before->second.duration)
        return;
    const TrackOrder track = trackOrder(*value, now->second.track);
    auto entry = std::find_if(track.begin(), track.end(), [clip](const auto& e) { return e.second == clip; });
    if (entry == track.end())
        return;
    const auto next = std::next(entry);
    ClipTiming* nextTiming = next == track.end() ? nullptr : &value->clips.at(next->second);
    if (nextTiming && !next->second->unlimitedDuration && now->second.transitionDuration > nextTiming->duration - MIN)
        return; // the layout limits the transition to what the next clip allows
    const long long growth = delta / 2;
    now->second.duration += growth;
    if (nextTiming && next->second->unlimitedDuration)
        nextTiming->duration += growth;
}

void EditRules::handleClipMoved(Object* value, const Clip* clip)
{
    if (!value->clips.count(clip))
        return;
    updateTiming(value, clip);
    const TrackType track = value->clips.at(clip).track;
    const TrackType oldTrack = previousTrack(clip, track);
    if (track == VideoAudioTrack) {
        const auto link = value->links.find(clip);
        const auto master = link == value->links.end() ? value->clips.end() : value->clips.find(link->second.master);
        if (master == value->clips.end()) {
            dropClip(value, clip); // own audio without its video clip
            return;
        }
        copyMasterTiming(value->clips.at(clip), master->second);
    }
    if (track != oldTrack) {
        updateLayout(value, oldTrack);
        updateLayout(value, track);
        updateMaster(value, clip);
    }
    handleClipInserted(value, clip);
    if (track != VideoTrack || !value->clips.count(clip))
        return;
    const ClipTiming master = value->clips.at(clip);
    for (const Clip* slave : slavesOf(value, clip)) {
        const auto placed = value->clips.find(slave);
        if (placed == value->clips.end())
            continue;
        const long long offset = value->links.at(slave).offset;
        if (placed->second.track == VideoAudioTrack)
            copyMasterTiming(placed->second, master);
        else if (offset < 0 || offset >= master.duration)
            dropClip(value, slave);
    }
}

void EditRules::handleClipInserted(Object* value, const Clip* clip)
{
    if (!value->clips.count(clip))
        return;
    updateTiming(value, clip);
    const ClipTiming& timing = value->clips.at(clip);
    const TrackType track = timing.track;
    if (track == VideoTrack) {
        // The inserted clip sorts before every video clip that started at or after its own start.
        const TrackOrder video = trackOrder(*value, VideoTrack);
        for (auto entry = firstFrom(video, timing.timestamp); entry != video.end(); ++entry) {
            if (entry->second != clip)
                ++value->clips.at(entry->second).timestamp;
        }
    }
    updateLayout(value, track);
    if ((track == LinkedAudioTrack || track == TitleTrack) && value->clips.count(clip))
        Util::updateLevels(value, clip);
}

void EditRules::handleClipRemoved(Object* value, const Clip* clip)
{
    const TrackType track = previousTrack(clip, NoTrack);
    if (track == FreeAudioTrack)
        return;
    if (track == VideoTrack) {
        for (const Clip* slave : slavesOf(value, clip))
            dropClip(value, slave);
        updateLayout(value, VideoTrack);
        return;
    }
    value->links.erase(clip);
}

void EditRules::updateMaster(Object* value, const Clip* clip)
{
    tieToMaster(value, clip, trackOrder(*value, VideoTrack));
}

void EditRules::alignSlaves(Object* value, const Clip* master)
{
    if (value->clips.count(master))
        alignSlavesOf(value, master, slavesOf(value, master));
}

void EditRules::updateLayout(Object* value, TrackType track)
{
    if (track == VideoTrack) {
        // master -> slave, in slave address order within a master
        std::vector<std::pair<const Clip*, const Clip*>> slaves;
        for (const auto& [slave, link] : value->links)
            slaves.emplace_back(link.master, slave);
        std::stable_sort(slaves.begin(), slaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const TrackOrder video = trackOrder(*value, VideoTrack);
        long long position = 0;
        long long incoming = 0;
        for (auto entry = video.begin(); entry != video.end(); ++entry) {
            ClipTiming& timing = value->clips.at(entry->second);
            const auto next = std::next(entry);
            timing.timestamp = position;
            long long limit = timing.duration - incoming - MIN;
            if (next != video.end())
                limit = std::min(limit, value->clips.at(next->second).duration - MIN);
            // A negative transition would open a gap in the packed track.
            timing.transitionDuration = std::max(0LL, std::min(timing.transitionDuration, limit));
            incoming = timing.transitionDuration;
            std::vector<const Clip*> own;
            const auto bySlaveMaster = [](const auto& pair, const Clip* master) { return pair.first < master; };
            for (auto slave = std::lower_bound(slaves.begin(), slaves.end(), entry->second, bySlaveMaster);
                 slave != slaves.end() && slave->first == entry->second; ++slave)
                own.push_back(slave->second);
            alignSlavesOf(value, entry->second, own);
            position = timing.timestamp - timing.transitionDuration + timing.duration;
        }
        return;
    }
    if (track == FreeAudioTrack) {
        for (auto& entry : value->clips) {
            if (entry.second.track == FreeAudioTrack && entry.second.timestamp < 0)
                entry.second.timestamp = 0;
        }
        return;
    }
    if (track != VideoAudioTrack && track != LinkedAudioTrack && track != TitleTrack)
        return;
    const TrackOrder video = trackOrder(*value, VideoTrack);
    const long long end = trackEnd(*value, video);
    for (const auto& entry : trackOrder(*value, track)) {
        const auto placed = value->clips.find(entry.second);
        if (placed == value->clips.end())
            continue;
        placed->second.timestamp = std::max(0LL, std::min(placed->second.timestamp, end - MIN));
        tieToMaster(value, entry.second, video);
    }
}

} // namespace Timeline
