#include "logic/Timeline/CpstEngine.h"

#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/EmptyEngine.h"

#include <algorithm>
#include <functional>
#include <set>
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
    std::vector<const Composition::Range*> ranges;
    ranges.reserve(source->clips.size() + 1);
    const long long length = placeClipRanges(source, ranges);
    provideGapRanges(source, ranges);
    updateCompositionIfNeeded(source, ranges, length);
}

long long Controller::CpstEngine::placeClipRanges(const Object* source, std::vector<const Composition::Range*>& ranges)
{
    if (!placedAreCurrent(source))
        listPlaced(source);
    long long length = 0;
    std::size_t index = 0;
    for (const auto& [clip, timing] : source->clips) {
        Placed& entry = placed[index++];
        if (entry.broken)
            continue;
        const RangeDesc desc { timing.timestamp, timing.timestamp + timing.duration, timing.track, timing.trackLevel };
        const RangeDesc& span = entry.span;
        if (span.from != desc.from || span.to != desc.to || span.level != desc.level || span.row != desc.row) {
            entry.span = desc;
            entry.engine->setSpan(desc);
        }
        ranges.push_back(entry.range);
        length = std::max(length, desc.to);
    }
    return length;
}

bool Controller::CpstEngine::placedAreCurrent(const Object* source) const
{
    if (placedAt != controller.clipChanges || placed.size() != source->clips.size())
        return false;
    auto entry = placed.begin();
    for (const auto& item : source->clips) {
        if (entry++->clip != item.first)
            return false;
    }
    return true;
}

void Controller::CpstEngine::listPlaced(const Object* source)
{
    placed.clear();
    placed.reserve(source->clips.size());
    // Both maps are ordered by clip: each clip's engine is found by walking along, not by a search.
    const auto& engines = controller.clipEngines;
    auto next = engines.begin();
    for (const auto& item : source->clips) {
        const Clip* clip = item.first;
        while (next != engines.end() && engines.key_comp()(next->first, clip))
            ++next;
        ClipEngine& engine = next != engines.end() && next->first == clip ? *next->second : *engines.at(clip);
        const Composition::Range& range = engine.range();
        placed.push_back({ clip, &engine, &range, { range.from, range.to, range.level, range.row }, clip->broken,
            clip->type == TitleTrack });
    }
    placedAt = controller.clipChanges;
}

void Controller::CpstEngine::provideGapRanges(const Object* source, std::vector<const Composition::Range*>& ranges)
{
    // One walk in address order finds what the tracks' start order decides: the titles on the video track by start
    // (equal starts in address order), the video clip that starts last (among equal starts the last in address
    // order), and the latest start on the own-audio track.
    std::vector<std::pair<long long, const Clip*>> titles;
    const Clip* last = nullptr;
    long long lastStart = 0;
    bool anySound = false;
    long long lastSoundStart = 0;
    auto entry = placed.cbegin();
    for (const auto& [clip, timing] : source->clips) {
        const bool title = entry++->title;
        if (timing.track == VideoTrack) {
            if (title)
                titles.emplace_back(timing.timestamp, clip);
            if (!last || timing.timestamp >= lastStart) {
                last = clip;
                lastStart = timing.timestamp;
            }
        } else if (timing.track == VideoAudioTrack && (!anySound || timing.timestamp > lastSoundStart)) {
            anySound = true;
            lastSoundStart = timing.timestamp;
        }
    }
    std::stable_sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    EmptyEngine& gaps = *controller.emptyEngine;
    gaps.flushRanges();
    for (const auto& [start, clip] : titles) {
        const ClipTiming& timing = source->clips.at(clip);
        // A title on the video track stands over black.
        ranges.push_back(
            gaps.provideVideoRange({ timing.timestamp, timing.timestamp + timing.duration, timing.track }));
    }
    if (!last)
        return;
    const ClipTiming& timing = source->clips.at(last);
    if (last->transition && timing.transitionDuration != 0) {
        // The last clip's transition plays into black (and silence under its own audio).
        const long long end = timing.timestamp + timing.duration;
        const RangeDesc blank { end - timing.transitionDuration, end, VideoTrack };
        ranges.push_back(gaps.provideVideoRange(blank));
        if (anySound && lastSoundStart == timing.timestamp)
            ranges.push_back(gaps.provideAudioRange({ blank.from, end, VideoAudioTrack }));
    }
}

void Controller::CpstEngine::updateCompositionIfNeeded(
    const Object* source, std::vector<const Composition::Range*>& ranges, long long length)
{
    ranges.push_back(wholeRange);
    ranges.erase(std::remove(ranges.begin(), ranges.end(), nullptr), ranges.end());
    std::sort(ranges.begin(), ranges.end(), std::less<>());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    const Composition::Object* wasShown = shownComposition();
    if (wholeRange->to != length) {
        auto chain = Message::View<Composition::Range>::change(wholeRange);
        chain.value->to = length;
    }
    if (!std::equal(ranges.begin(), ranges.end(), composition->ranges.begin(), composition->ranges.end())) {
        auto chain = Message::View<Composition::Object>::change(composition);
        chain.value->ranges = std::set<const Composition::Range*>(ranges.begin(), ranges.end());
    }
    const Composition::Object* isShown = shownComposition();
    if (isShown == wasShown && source->composition == wasShown)
        return;
    controller.requestCpstUpdate();
}

} // namespace Timeline
