/*
 * Lends out blank composition ranges and attaches an empty video or audio source to each. A range
 * moves from the free set to the used set in takeRange, and the provide methods then fill its map
 * entry and connect the two in a relation. flushRanges undoes this for all used ranges, so
 * pointers handed out earlier may describe a different span after the next provide call.
 */
#include "logic/Timeline/EmptyEngine.h"

namespace Timeline {

namespace {
const char* const NAME = "TimelineController::EmptyEngine";
}

Controller::EmptyEngine::EmptyEngine(std::unique_ptr<BlankMedia> blankMedia)
    : Message::Details::Agent(NAME, true)
    , emptyStream(std::move(blankMedia))
    , videoRelation(NAME)
    , audioRelation(NAME)
{ }

Controller::EmptyEngine::~EmptyEngine()
{
    // Flushing first finalizes the sources still in use and gathers all ranges in freeRanges, so
    // the loop below reaches each one exactly once.
    flushRanges();
    for (Composition::Range* range : freeRanges) {
        doRemove(range);
        delete range;
    }
}

Composition::Range* Controller::EmptyEngine::takeRange(const RangeDesc& desc)
{
    if (freeRanges.empty()) {
        auto* range = new Composition::Range();
        doAdd(range, true);
        freeRanges.insert(range);
    }
    Composition::Range* range = *freeRanges.begin();
    freeRanges.erase(freeRanges.begin());
    {
        // The inner scope ends the change before the range is handed on; the callers compute the
        // source length from its new bounds.
        auto chain = change(range);
        chain.value->from = desc.from;
        chain.value->to = desc.to;
        chain.value->level = desc.level;
    }
    usedRanges.insert(range);
    return range;
}

const Composition::Range* Controller::EmptyEngine::provideVideoRange(const RangeDesc& desc)
{
    Composition::Range* range = takeRange(desc);
    Media::Source<Media::Video>& source = videoSources[range];
    source = Media::Source<Media::Video>();
    source.source = emptyStream->provideEmptyVideo();
    // A range from 400 to 1000 gets a source ending at 600.
    source.to = range->to - range->from; // the blank media plays from its start for the range's length
    videoRelation.addConnection(range, &source);
    return range;
}

const Composition::Range* Controller::EmptyEngine::provideAudioRange(const RangeDesc& desc)
{
    Composition::Range* range = takeRange(desc);
    Media::Source<Media::Audio>& source = audioSources[range];
    source = Media::Source<Media::Audio>();
    source.source = emptyStream->provideEmptyAudio();
    source.to = range->to - range->from;
    audioRelation.addConnection(range, &source);
    return range;
}

void Controller::EmptyEngine::flushRanges()
{
    for (Composition::Range* range : usedRanges) {
        if (const auto video = videoSources.find(range); video != videoSources.end()) {
            // The relation holds the address of the map entry, so disconnecting and finalizing
            // must both precede the erase.
            videoRelation.removeConnection(range, &video->second);
            videoRelation.removeSource(range);
            emptyStream->finalizeVideo(video->second.source);
            videoSources.erase(video);
        }
        if (const auto audio = audioSources.find(range); audio != audioSources.end()) {
            audioRelation.removeConnection(range, &audio->second);
            audioRelation.removeSource(range);
            emptyStream->finalizeAudio(audio->second.source);
            audioSources.erase(audio);
        }
        freeRanges.insert(range);
    }
    usedRanges.clear();
}

} // namespace Timeline
