#include "logic/Timeline/CpstEngine.h"

#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/EmptyEngine.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Timeline {

Controller::CpstEngine::CpstEngine(Controller& controller, Object* timeline)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
    , timeline(timeline)
    , scheduler(this, &CpstEngine::scheduledUpdate, 0)
{
    Message::View<Media::Video>::doAdd(static_cast<Media::Video*>(timeline), true);
    Message::View<Media::Audio>::doAdd(static_cast<Media::Audio*>(timeline), true);
    wholeRange = new Composition::Range();
    Message::View<Composition::Range>::doAdd(wholeRange, true);
    {
        Message::View<Composition::Object>::SetterChain add(this, nullptr, false);
        composition = add.value;
        composition->videos = { timeline };
        composition->video = timeline;
        composition->audios = { timeline };
        composition->audio = timeline;
        composition->ranges = { wholeRange };
        composition->range = wholeRange;
    }
    auto parent = Message::View<Composition::Range>::change(wholeRange);
    parent.value->parent = composition;
}

Controller::CpstEngine::~CpstEngine()
{
    {
        auto parent = Message::View<Composition::Range>::change(wholeRange);
        parent.value->parent = nullptr;
    }
    Message::View<Composition::Object>::doRemove(composition);
    Message::View<Composition::Range>::doRemove(wholeRange);
    Message::View<Media::Video>::doRemove(static_cast<Media::Video*>(timeline));
    Message::View<Media::Audio>::doRemove(static_cast<Media::Audio*>(timeline));
    delete wholeRange;
    delete composition;
}

const Composition::Object* Controller::CpstEngine::shownComposition() const
{
    return wholeRange->to != wholeRange->from ? composition : nullptr;
}

void Controller::CpstEngine::update(const Object* now)
{
    const Object* source = now ? now : timeline;
    Walk walk;
    const bool listed = placeClipRanges(source, walk);
    std::vector<const Composition::Range*> gaps;
    provideGapRanges(source, walk, gaps);
    updateCompositionIfNeeded(source, gaps, walk.length, listed);
}

bool Controller::CpstEngine::placeClipRanges(const Object* source, Walk& walk)
{
    // The timeline's clips lie scattered over the heap: over 10,000 clips every walk along them costs milliseconds,
    // so the spans, the check of the list and what the blank ranges depend on are all taken in one.
    bool listed = false;
    if (placedAt != controller.clipChanges || placed.size() != source->clips.size()) {
        listPlaced(source);
        listed = true;
    }
    for (;;) {
        auto entry = placed.begin();
        bool current = true;
        for (const auto& [clip, timing] : source->clips) {
            if (entry->clip != clip) {
                current = false;
                break;
            }
            Placed& at = *entry++;
            if (timing.track == VideoTrack) {
                if (at.title)
                    walk.titles.emplace_back(timing.timestamp, clip);
                if (!walk.last || timing.timestamp >= walk.lastStart) {
                    walk.last = clip;
                    walk.lastStart = timing.timestamp;
                }
            } else if (timing.track == VideoAudioTrack && (!walk.anySound || timing.timestamp > walk.lastSoundStart)) {
                walk.anySound = true;
                walk.lastSoundStart = timing.timestamp;
            }
            // A broken clip (its file is missing) gives no range but keeps its place: the composition plays black
            // and silence there, also when it is the last clip, so that what the timeline shows is what plays.
            walk.length = std::max(walk.length, timing.timestamp + timing.duration);
            if (at.broken)
                continue;
            const RangeDesc desc { timing.timestamp, timing.timestamp + timing.duration, timing.track,
                timing.trackLevel };
            const RangeDesc& span = at.span;
            if (span.from != desc.from || span.to != desc.to || span.level != desc.level || span.row != desc.row) {
                at.span = desc;
                at.engine->setSpan(desc);
            }
        }
        if (current)
            return listed;
        // Another set of clips under the same count of clip changes: listed again, and walked again.
        listPlaced(source);
        listed = true;
        walk = Walk();
    }
}

void Controller::CpstEngine::listPlaced(const Object* source)
{
    // A list of a few changes ago is taken along: only the clips whose engines came, went or changed since are looked
    // up, and the others keep their entries. A walk along every clip engine besides the timeline's clips cost an edit
    // of a long timeline that added or removed a clip more than the spans it moved.
    std::vector<const Clip*> changed;
    const bool along = !placed.empty() && controller.clipsChangedSince(placedAt, changed)
        && changed.size() <= source->clips.size() / 8;
    std::vector<Placed> listed;
    listed.reserve(source->clips.size());
    // Both maps are ordered by clip: each clip's engine is found by walking along, not by a search.
    const auto& engines = controller.clipEngines;
    const std::less<const Clip*> less;
    auto next = engines.begin();
    auto kept = placed.cbegin();
    for (const auto& item : source->clips) {
        const Clip* clip = item.first;
        if (along) {
            while (kept != placed.cend() && less(kept->clip, clip))
                ++kept;
            if (kept != placed.cend() && kept->clip == clip
                && !std::binary_search(changed.cbegin(), changed.cend(), clip, less)) {
                listed.push_back(*kept);
                continue;
            }
        } else {
            while (next != engines.end() && less(next->first, clip))
                ++next;
        }
        ClipEngine& engine = !along && next != engines.end() && next->first == clip ? *next->second : *engines.at(clip);
        const Composition::Range& range = engine.range();
        listed.push_back({ clip, &engine, &range, { range.from, range.to, range.level, range.row }, clip->broken,
            clip->type == TitleTrack });
    }
    placed.swap(listed);
    placedAt = controller.clipChanges;
}

void Controller::CpstEngine::provideGapRanges(
    const Object* source, Walk& walk, std::vector<const Composition::Range*>& gaps)
{
    std::stable_sort(
        walk.titles.begin(), walk.titles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    EmptyEngine& blanks = *controller.emptyEngine;
    blanks.flushRanges();
    for (const auto& [start, clip] : walk.titles) {
        const ClipTiming& timing = source->clips.at(clip);
        // A title on the video track stands over black.
        gaps.push_back(
            blanks.provideVideoRange({ timing.timestamp, timing.timestamp + timing.duration, timing.track }));
    }
    if (!walk.last)
        return;
    const ClipTiming& timing = source->clips.at(walk.last);
    if (walk.last->transition && timing.transitionDuration != 0) {
        // The last clip's transition plays into black (and silence under its own audio).
        const long long end = timing.timestamp + timing.duration;
        const RangeDesc blank { end - timing.transitionDuration, end, VideoTrack };
        gaps.push_back(blanks.provideVideoRange(blank));
        if (walk.anySound && walk.lastSoundStart == timing.timestamp)
            gaps.push_back(blanks.provideAudioRange({ blank.from, end, VideoAudioTrack }));
    }
}

void Controller::CpstEngine::updateCompositionIfNeeded(
    const Object* source, const std::vector<const Composition::Range*>& gaps, long long length, bool listed)
{
    const Composition::Object* wasShown = shownComposition();
    if (wholeRange->to != length) {
        auto chain = Message::View<Composition::Range>::change(wholeRange);
        chain.value->to = length;
    }
    // The clip ranges of `placed` come and go only when it is listed again: an edit that moves clips gives the set
    // it had, and its sort and comparison, over 10,000 ranges, are spared.
    if (listed || rangesGiven == 0 || gaps != gapsGiven || composition->ranges.size() != rangesGiven) {
        std::vector<const Composition::Range*> ranges;
        ranges.reserve(placed.size() + gaps.size() + 1);
        for (const Placed& entry : placed) {
            if (!entry.broken)
                ranges.push_back(entry.range);
        }
        ranges.insert(ranges.end(), gaps.begin(), gaps.end());
        ranges.push_back(wholeRange);
        ranges.erase(std::remove(ranges.begin(), ranges.end(), nullptr), ranges.end());
        std::sort(ranges.begin(), ranges.end(), std::less<>());
        ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        gapsGiven = gaps;
        rangesGiven = ranges.size();
        if (!std::equal(ranges.begin(), ranges.end(), composition->ranges.begin(), composition->ranges.end())) {
            // Sorted and unique already: the list becomes the composition's block as it is.
            auto chain = Message::View<Composition::Object>::change(composition);
            chain.value->ranges = Types::SortedBlock<const Composition::Range*>(Types::sortedUnique, std::move(ranges));
        }
    }
    const Composition::Object* isShown = shownComposition();
    if (isShown == wasShown && source->composition == wasShown)
        return;
    controller.requestCpstUpdate();
}

} // namespace Timeline
