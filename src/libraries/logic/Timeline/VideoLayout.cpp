#include "logic/Timeline/VideoLayout.h"

#include <algorithm>

namespace Timeline {

VideoLayout::VideoLayout(Object* value, Placements* placements)
    : value(value)
    , placements(placements)
{ }

const TrackOrder& VideoLayout::order()
{
    if (!known) {
        entries = trackOrder(*value, VideoTrack);
        known = true;
        whole = true;
    }
    return entries;
}

void VideoLayout::enter(const Clip* clip)
{
    const long long start = timingOf(clip).timestamp;
    const auto was = entryOf(clip);
    const auto at = firstFrom(entries, start);
    const auto index = static_cast<std::size_t>(at - entries.cbegin());
    if (was == entries.end()) {
        entries.insert(at, TrackEntry(start, clip));
        changed(index, 1);
        return;
    }
    // The clip's entry carries its start: leaving and entering again only puts it first among the entries of that
    // start, which moves none of the others when it stands alone there.
    const auto from = static_cast<std::size_t>(was - entries.begin());
    std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(index), was, std::next(was));
    changed(from, -1);
    changed(index, 1);
}

bool VideoLayout::leave(const Clip* clip)
{
    const auto entry = entryOf(clip);
    if (entry == entries.end())
        return false;
    const auto index = static_cast<std::size_t>(entry - entries.begin());
    entries.erase(entry);
    changed(index, -1);
    return true;
}

TrackOrder::iterator VideoLayout::entryOf(const Clip* clip)
{
    const ClipTiming* placed = find(clip);
    if (!placed || placed->track != VideoTrack)
        return entries.end();
    order();
    // Every entry carries its clip's start, so the clip is among the entries of its start.
    const long long start = placed->timestamp;
    for (auto entry = entries.begin() + (firstFrom(entries, start) - entries.cbegin());
         entry != entries.end() && entry->first == start; ++entry) {
        if (entry->second == clip)
            return entry;
    }
    return entries.end();
}

ClipTiming* VideoLayout::find(const Clip* clip)
{
    if (placements)
        return placements->find(clip);
    const auto placed = value->clips.find(clip);
    return placed == value->clips.end() ? nullptr : &placed->second;
}

ClipTiming& VideoLayout::timingOf(const Clip* clip)
{
    return placements ? placements->at(clip) : value->clips.at(clip);
}

// An entry came (shift 1) or went (shift -1) at `index`. The entries after it keep their places relative to each
// other; the one now following the change has a new neighbour.
void VideoLayout::changed(std::size_t index, std::ptrdiff_t shift)
{
    const std::size_t reach = index + (shift > 0 ? 2 : 1);
    if (changedFrom == changedTo) {
        changedFrom = index;
        changedTo = reach;
        return;
    }
    if (changedTo > index)
        changedTo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(changedTo) + shift);
    changedFrom = std::min(changedFrom, index);
    changedTo = std::max(changedTo, reach);
}

void VideoLayout::layOut(const std::function<void(const Clip*, const ClipTiming&)>& laid)
{
    order();
    const std::size_t count = entries.size();
    std::size_t from = 0;
    if (!whole)
        from = changedFrom == changedTo ? count : (changedFrom > 0 ? changedFrom - 1 : 0);
    long long position = 0;
    long long incoming = 0;
    if (from > 0 && from < count) {
        const ClipTiming& before = timingOf(entries[from - 1].second);
        position = before.timestamp - before.transitionDuration + before.duration;
        incoming = before.transitionDuration;
    }
    bool ordered = true;
    // Each clip's timing is looked up once: as the next one, then as the one laid.
    ClipTiming* next = from < count ? &timingOf(entries[from].second) : nullptr;
    for (std::size_t i = from; i < count; ++i) {
        ClipTiming& timing = *next;
        next = i + 1 < count ? &timingOf(entries[i + 1].second) : nullptr;
        long long limit = timing.duration - incoming - Clip::MIN_DURATION;
        if (next)
            limit = std::min(limit, next->duration - Clip::MIN_DURATION);
        // A negative transition would open a gap in the packed track.
        const long long transition = std::max(0LL, std::min(timing.transitionDuration, limit));
        if (!whole && i >= changedTo && timing.timestamp == position && timing.transitionDuration == transition)
            break; // the previous packing again: this clip and all after it stay
        timing.timestamp = position;
        timing.transitionDuration = transition;
        incoming = transition;
        entries[i].first = position;
        ordered = ordered && (i == 0 || entries[i - 1].first < position);
        laid(entries[i].second, timing);
        position = timing.timestamp - timing.transitionDuration + timing.duration;
    }
    whole = false;
    changedFrom = changedTo = 0;
    if (!ordered)
        forget(); // clips that start together keep address order in a fresh order, not their packing order
}

void VideoLayout::packAll()
{
    whole = true;
}

void VideoLayout::forget()
{
    known = false;
}

const Clip* VideoLayout::masterAt(long long start)
{
    const TrackOrder& video = order();
    if (video.empty())
        return nullptr;
    auto candidate = firstFrom(video, start);
    if (candidate == video.end())
        return std::prev(candidate)->second;
    if (candidate->first == start || candidate == video.begin())
        return candidate->second;
    return std::prev(candidate)->second;
}

long long VideoLayout::end()
{
    return trackEnd(order(), [this](const Clip* clip) -> const ClipTiming& { return timingOf(clip); });
}

long long VideoLayout::startAfter(long long position)
{
    const TrackOrder& video = order();
    const auto next = firstAfter(video, position);
    return next == video.end() ? end() : next->first;
}

} // namespace Timeline
