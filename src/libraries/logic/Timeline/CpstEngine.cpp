#include "logic/Timeline/CpstEngine.h"

#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/EmptyEngine.h"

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
        composition->videos = {timeline};
        composition->video = timeline;
        composition->audios = {timeline};
        composition->audio = timeline;
        composition->ranges = {wholeRange};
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
    RangeMap map;
    const long long length = fillRanges(source, map);
    updateCompositionIfNeeded(source, map, length);
}

long long Controller::CpstEngine::fillRanges(const Object* source, RangeMap& map)
{
    long long length = 0;
    for (const auto& [clip, timing] : source->clips) {
        if (clip->broken)
            continue;
        const RangeDesc desc{timing.timestamp, timing.timestamp + timing.duration, timing.track};
        ClipEngine& engine = *controller.clipEngines.at(clip);
        const Composition::Range& range = engine.range();
        if (range.from != desc.from || range.to != desc.to || range.level != desc.level)
            engine.setSpan(desc);
        map.emplace(desc, &engine.range());
        length = std::max(length, desc.to);
    }
    EmptyEngine& gaps = *controller.emptyEngine;
    gaps.flushRanges();
    const Object::Track video = source->trackTiming(VideoTrack);
    for (const auto& [start, clip] : video) {
        if (clip->type != TitleTrack)
            continue;
        const ClipTiming& timing = source->clips.at(clip);
        const RangeDesc desc{timing.timestamp, timing.timestamp + timing.duration, timing.track};
        map.emplace(desc, gaps.provideVideoRange(desc)); // a title on the video track stands over black
    }
    if (!video.empty()) {
        const Clip* last = video.rbegin()->second;
        const ClipTiming& timing = source->clips.at(last);
        if (last->transition && timing.transitionDuration != 0) {
            // The last clip's transition plays into black (and silence under its own audio).
            const long long end = timing.timestamp + timing.duration;
            const RangeDesc blank{end - timing.transitionDuration, end, VideoTrack};
            map.emplace(blank, gaps.provideVideoRange(blank));
            const Object::Track sound = source->trackTiming(VideoAudioTrack);
            if (!sound.empty() && sound.rbegin()->first == timing.timestamp) {
                const RangeDesc silence{blank.from, end, VideoAudioTrack};
                map.emplace(silence, gaps.provideAudioRange(silence));
            }
        }
    }
    return length;
}

void Controller::CpstEngine::updateCompositionIfNeeded(const Object* source, const RangeMap& map, long long length)
{
    std::set<const Composition::Range*> wanted{wholeRange};
    for (const auto& entry : map) {
        if (entry.second)
            wanted.insert(entry.second);
    }
    const Composition::Object* wasShown = shownComposition();
    if (wholeRange->to != length) {
        auto chain = Message::View<Composition::Range>::change(wholeRange);
        chain.value->to = length;
    }
    if (composition->ranges != wanted) {
        auto chain = Message::View<Composition::Object>::change(composition);
        chain.value->ranges = wanted;
    }
    const Composition::Object* isShown = shownComposition();
    if (isShown == wasShown && source->composition == wasShown)
        return;
    controller.requestCpstUpdate();
}

} // namespace Timeline
