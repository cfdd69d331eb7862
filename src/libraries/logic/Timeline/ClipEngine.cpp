#include "logic/Timeline/ClipEngine.h"

#include "logic/Timeline/CpstEngine.h"
#include "logic/Timeline/RangeRelations.h"

#include <cmath>
#include <set>
#include <utility>

namespace Timeline {

Controller::ClipEngine::ClipEngine(Controller& controller, const Object* timeline)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
    , timeline(timeline)
    , rangeView(controller.agentName())
{
    // The range names its timeline's composition from the start, also when the timeline was empty and the
    // composition is not shown yet: a timeline that holds a clip has a length, so the composition is shown once the
    // change that brought the clip is over, and each range of a large undo or paste need not be told so again.
    const auto composer = controller.cpstEngines.find(timeline);
    rangeRecord.parent
        = composer != controller.cpstEngines.end() ? &composer->second->composed() : timeline->composition;
    rangeView.add(&rangeRecord);
}

Controller::ClipEngine::~ClipEngine()
{
    // Everything that names the clip's objects lets go of them before they are deleted with the clip, with one
    // message each: a closing project's clips all go at once, retired by the controller in one batch first.
    retire();
    if (owned)
        doRemove(owned);
}

void Controller::ClipEngine::retire()
{
    if (std::exchange(retired, true))
        return;
    // The range leaves first; nobody reads it any more, so its parent is cleared in place for the relation hooks,
    // which then rebuild no composition for it. Each relation ends the range's connections while it lists the range,
    // then unlists it.
    rangeView.remove(&rangeRecord);
    rangeRecord.parent = nullptr;
    controller.rangeRelations->release(&rangeRecord);
}

void Controller::ClipEngine::initClip(Clip* clip, const ClipTiming& timing)
{
    owned = clip;
    fixHolders(clip);
    // Clips read from files, pastes and undo data get the same cleaning as a change of the effect list.
    if (!clip->effects.empty()) {
        std::vector<const Effect::Object*> dropped;
        clip->effects = cleanEffects(clip->effects, clip->type, dropped);
        for (const Effect::Object* effect : std::set<const Effect::Object*>(dropped.begin(), dropped.end()))
            delete effect;
    }
    {
        Message::View<Clip>::SetterChain add(this, clip, true);
    }
    if ((clip->type == VideoTrack || clip->type == VideoAudioTrack) && clip->file && clip->file->composition) {
        if (!clip->unlimitedDuration)
            computeSpan(timing);
        videoSource.source = clip->file->composition->video;
        videoSource.angle = clip->angle;
        audioSource.source = clip->file->composition->audio;
        audioSource.volume = clip->volume;
    }
    reconnect();
}

void Controller::ClipEngine::updateSourceRange()
{
    if (!owned)
        return;
    const ClipTiming& timing = timeline->clips.at(owned);
    if (!owned->unlimitedDuration && owned->type != TitleTrack && owned->file && owned->file->composition)
        computeSpan(timing);
    reconnect();
}

void Controller::ClipEngine::computeSpan(const ClipTiming& timing)
{
    // A zero length on either side has no speed; the span stays as it was.
    if (owned->sourceDuration == 0 || timing.sourceDuration == 0)
        return;
    const double k = static_cast<double>(timing.sourceDuration) / static_cast<double>(owned->sourceDuration);
    const Composition::Range* fileRange = owned->file->composition->range;
    const long long base = fileRange ? fileRange->from : 0;
    // Whole milliseconds of the media's own time, halves rounded up.
    const long long from = static_cast<long long>(static_cast<double>(timing.sourcePosition) / k + 0.5) + base;
    const long long to = static_cast<long long>(static_cast<double>(timing.duration) / k + 0.5) + from;
    videoSource.from = audioSource.from = from;
    videoSource.to = audioSource.to = to;
}

void Controller::ClipEngine::setSpan(const RangeDesc& desc)
{
    auto chain = rangeView.edit(&rangeRecord);
    chain.value->from = desc.from;
    chain.value->to = desc.to;
    chain.value->level = desc.level;
    chain.value->row = desc.row;
}

void Controller::ClipEngine::setParent(const Composition::Object* parent)
{
    if (rangeRecord.parent == parent)
        return;
    auto chain = rangeView.edit(&rangeRecord);
    chain.value->parent = parent;
}

void Controller::ClipEngine::reconnect()
{
    if (!owned || retired)
        return;
    RangeRelations& relations = *controller.rangeRelations;
    if (owned->type == TitleTrack) {
        relations.connect(&rangeRecord, static_cast<const Overlay::Preset*>(owned->overlay));
    } else if (owned->type == VideoAudioTrack) {
        audioSource.effects = owned->effects;
        relations.connect(&rangeRecord, static_cast<const Media::Source<Media::Audio>*>(&audioSource));
    } else if (owned->type == VideoTrack) {
        videoSource.effects = owned->effects;
        // Only a video source gives a thumbnail.
        if (!std::exchange(thumbnailsListed, true))
            relations.listThumbnails(&rangeRecord, this);
        relations.connect(&rangeRecord, static_cast<const Media::Source<Media::Video>*>(&videoSource));
    }
    if (owned->transition)
        relations.connect(&rangeRecord, static_cast<const Transition::Object*>(owned->transition));
}

void Controller::ClipEngine::fixHolders(Clip* clip)
{
    nameHolder = clip->name ? Types::String(*clip->name) : Types::String();
    clip->name = clip->name ? &nameHolder : nullptr;
    previewHolder = clip->preview ? Types::Image(*clip->preview) : Types::Image();
    clip->preview = clip->preview ? &previewHolder : nullptr;
}

std::deque<const Effect::Object*> Controller::ClipEngine::cleanEffects(
    const std::deque<const Effect::Object*>& effects, TrackType type, std::vector<const Effect::Object*>& dropped)
{
    std::deque<const Effect::Object*> suitable;
    for (const Effect::Object* effect : effects) {
        if (!effect)
            continue;
        const bool suits = (effect->type() == Effect::Object::VIDEO_EFFECT && type == VideoTrack)
            || (effect->type() == Effect::Object::AUDIO_EFFECT && type == VideoAudioTrack);
        if (suits)
            suitable.push_back(effect);
        else
            dropped.push_back(effect);
    }
    std::deque<const Effect::Object*> kept;
    for (std::size_t i = 0; i < suitable.size(); ++i) {
        // An inspector changes an effect's settings by appending a new one of the same kind: the last one wins.
        if (i + 1 < suitable.size() && suitable[i + 1]->id == suitable[i]->id)
            dropped.push_back(suitable[i]);
        else
            kept.push_back(suitable[i]);
    }
    // Never delete what stays on the clip, even when it also appeared among the dropped entries.
    dropped.erase(
        std::remove_if(dropped.begin(), dropped.end(),
            [&kept](const Effect::Object* e) { return std::find(kept.begin(), kept.end(), e) != kept.end(); }),
        dropped.end());
    return kept;
}

void Controller::ClipEngine::changeRequested(Clip* current, Clip* value)
{
    bool rebind = false;
    bool relink = false;
    Transition::Object* oldTransition = nullptr;
    Overlay::Preset* oldOverlay = nullptr;
    std::set<const Effect::Object*> oldEffects;
    if (current->volume != value->volume) {
        audioSource.volume = value->volume;
        rebind = true;
    }
    if (current->angle != value->angle) {
        videoSource.angle = value->angle;
        rebind = true;
    }
    if (current->transition != value->transition) {
        relink = rebind = true;
        if (current->transition) {
            controller.rangeRelations->disconnectTransition(&rangeRecord);
            oldTransition = current->transition;
        }
    }
    if (current->overlay != value->overlay) {
        relink = rebind = true;
        if (current->overlay) {
            controller.rangeRelations->disconnectOverlay(&rangeRecord);
            oldOverlay = current->overlay;
        }
    }
    if (current->effects != value->effects) {
        std::vector<const Effect::Object*> dropped;
        value->effects = cleanEffects(value->effects, current->type, dropped);
        oldEffects.insert(dropped.begin(), dropped.end());
        // Effects the requester left out are the engine's to delete too, once everybody heard of the change.
        for (const Effect::Object* effect : current->effects) {
            if (effect && std::find(value->effects.begin(), value->effects.end(), effect) == value->effects.end())
                oldEffects.insert(effect);
        }
        rebind = true;
    }
    const bool brokenChanged = current->broken != value->broken;
    if (brokenChanged || current->type != value->type)
        controller.noteClipChange(current);
    fixHolders(value);
    Message::View<Clip>::changeRequested(current, value);
    if (rebind)
        reconnect();
    if (brokenChanged || relink)
        controller.invalidateComposition(timeline);
    delete oldTransition;
    delete oldOverlay;
    for (const Effect::Object* effect : oldEffects)
        delete effect;
}

void Controller::ClipEngine::clipRemoved(const Clip* clip)
{
    owned = nullptr;
    delete clip->transition;
    delete clip->overlay;
    for (const Effect::Object* effect : std::set<const Effect::Object*>(clip->effects.begin(), clip->effects.end()))
        delete effect;
    delete clip;
}

void Controller::ClipEngine::takeThumbnail(const Types::Image& image)
{
    if (!owned)
        return;
    previewHolder = image;
    auto chain = clipChange(owned);
    chain.value->preview = &previewHolder;
}

} // namespace Timeline
