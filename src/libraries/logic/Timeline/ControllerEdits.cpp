// Timeline::Controller: the edits it makes itself on request: titles, transitions and splits. Each is one change
// of the timeline through the controller's own view, completed by the editing rules before it is committed.
#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/EditRules.h"

#include "serialize/Cloner.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Timeline {

namespace {

// A new clip with the fields of `source` and its own deep copies of the title preset and effects; the transition is
// copied only when asked for.
Clip* copyClip(Serialize::Cloner& cloner, const Clip* source, bool withTransition)
{
    auto* copy = new Clip(*source);
    copy->overlay = source->overlay ? cloner.clone<Overlay::Preset>(source->overlay) : nullptr;
    copy->transition
        = withTransition && source->transition ? cloner.clone<Transition::Object>(source->transition) : nullptr;
    copy->effects.clear();
    for (const Effect::Object* effect : source->effects) {
        if (effect)
            copy->effects.push_back(cloner.clone<Effect::Object>(effect));
    }
    return copy;
}

struct SplitHalves
{
    Clip* first;
    Clip* second;
};

// Cuts `clip` (placed at `timing`) `offset` ms after its start into two new clips entered into `edit`; the
// transition at its end stays with the second part.
SplitHalves cut(Serialize::Cloner& cloner, Object& edit, const Clip* clip, const ClipTiming& timing, long long offset)
{
    SplitHalves parts { copyClip(cloner, clip, false), copyClip(cloner, clip, true) };
    ClipTiming first = timing;
    first.duration = offset;
    first.transitionDuration = 0;
    ClipTiming second = timing;
    second.timestamp += offset;
    second.sourcePosition += offset;
    second.duration -= offset;
    edit.clips[parts.first] = first;
    edit.clips[parts.second] = second;
    return parts;
}

} // namespace

void Controller::notify(const TitleAddRequest& request)
{
    if (!request.preset)
        return;
    if (!owns(request.timeline)) {
        delete request.preset; // the sender gave it up
        return;
    }
    const Types::String none;
    auto* clip = new Clip();
    clip->timeline = request.timeline;
    clip->type = TitleTrack;
    clip->overlay = request.preset;
    clip->name = &none;
    clip->sourceDuration = request.duration;
    clip->unlimitedDuration = true;
    {
        auto chain = timelineChange(request.timeline);
        Object& copy = *chain.value;
        ClipTiming timing;
        // On an empty project the title becomes the first clip of the video track.
        timing.track = copy.trackTiming(VideoTrack).empty() ? VideoTrack : request.track;
        timing.timestamp = request.position;
        timing.sourceDuration = timing.duration = request.duration;
        copy.clips[clip] = timing;
        takeClip(request.timeline, clip, timing);
        EditRules(&copy).handleClipInserted(clip);
    }
    dropClipsNotIn(request.timeline, { clip });
}

void Controller::notify(const TransitionAddRequest& request)
{
    const Object* timeline = request.timeline;
    const auto placed
        = owns(timeline) ? timeline->clips.find(request.clip) : std::map<const Clip*, ClipTiming>::const_iterator();
    if (!owns(timeline) || placed == timeline->clips.end() || request.clip->type == TitleTrack
        || placed->second.track != VideoTrack) {
        delete request.transition; // refused; the sender gave it up
        return;
    }
    const Clip* clip = request.clip;
    long long duration = placed->second.transitionDuration; // a replaced transition keeps its duration
    if (!clip->transition) {
        const Object::Track video = timeline->trackTiming(VideoTrack);
        const auto self = std::find_if(video.begin(), video.end(), [clip](const auto& e) { return e.second == clip; });
        const ClipTiming& own = placed->second;
        long long room = clip->unlimitedDuration ? 2 * request.duration : own.duration;
        if (!clip->unlimitedDuration && self != video.begin())
            room -= timeline->clips.at(std::prev(self)->second).transitionDuration;
        if (const auto next = std::next(self); next != video.end() && !next->second->unlimitedDuration) {
            const ClipTiming& following = timeline->clips.at(next->second);
            room = std::min(room, following.duration - following.transitionDuration);
        }
        duration = std::min(request.duration, room / 2);
    }
    {
        auto change = clipChange(clip);
        change.value->transition = request.transition;
    }
    auto chain = timelineChange(timeline);
    chain.value->clips.at(clip).transitionDuration = duration;
    EditRules::processClipsChanges(timeline, chain.value);
}

void Controller::notify(const SplitRequest& request)
{
    if (!owns(request.timeline))
        return;
    const Object* timeline = request.timeline;
    // The clips the split makes and those it cuts or copies away: what comes and goes is known without a copy of the
    // timeline or a walk along all its clips.
    std::vector<const Clip*> made;
    std::vector<const Clip*> parts;
    std::vector<const Clip*> cutAway;
    Serialize::Cloner cloner;
    {
        Object edit(*timeline);
        std::vector<std::pair<const Clip*, long long>> requested;
        for (const auto& entry : request.offsets) {
            if (timeline->clips.count(entry.first))
                requested.push_back(entry);
        }
        std::stable_sort(requested.begin(), requested.end(), [timeline](const auto& a, const auto& b) {
            return timeline->clips.at(a.first).track < timeline->clips.at(b.first).track;
        });
        const auto addParts = [&](const SplitHalves& p) {
            for (const Clip* part : { p.first, p.second }) {
                parts.push_back(part);
                made.push_back(part);
            }
        };
        for (const auto& [clip, offset] : requested) {
            if (!edit.clips.count(clip) || !edit.canSplit(clip, offset))
                continue;
            const ClipTiming& timing = timeline->clips.at(clip);
            if (offset < Clip::MIN_DURATION || timing.duration - offset < Clip::MIN_DURATION)
                continue;
            const SplitHalves p = cut(cloner, edit, clip, timing, offset);
            addParts(p);
            if (const auto link = timeline->links.find(clip); link != timeline->links.end()) {
                edit.addLink(link->second.master, p.first, link->second.offset);
                edit.addLink(link->second.master, p.second, link->second.offset + offset);
            }
            for (const auto& [slave, link] : timeline->links) {
                if (link.master != clip || !edit.clips.count(slave))
                    continue;
                const ClipTiming& slaveTiming = timeline->clips.at(slave);
                const long long within = offset - link.offset; // the cut in the slave's own time
                const bool cutAlong = within > 0
                    && (slaveTiming.track == VideoAudioTrack
                        || (request.offsets.count(slave) && timeline->canSplit(slave, within)));
                if (cutAlong) {
                    if (within < Clip::MIN_DURATION || slaveTiming.duration - within < Clip::MIN_DURATION)
                        continue; // stays linked to the cut clip and goes with it
                    const SplitHalves q = cut(cloner, edit, slave, slaveTiming, within);
                    addParts(q);
                    edit.addLink(p.first, q.first, link.offset);
                    edit.addLink(p.second, q.second, 0);
                } else {
                    // Whole slaves stay with the part they start in.
                    Clip* copy = copyClip(cloner, slave, true);
                    edit.clips[copy] = slaveTiming;
                    made.push_back(copy);
                    if (within <= 0)
                        edit.addLink(p.second, copy, link.offset - offset);
                    else
                        edit.addLink(p.first, copy, link.offset);
                }
                edit.removeClip(slave);
                cutAway.push_back(slave);
            }
            edit.removeClip(clip);
            cutAway.push_back(clip);
        }
        // In clip order, as a walk along the timeline's clips would find them.
        std::vector<const Clip*> joined;
        for (const Clip* clip : made) {
            if (edit.clips.count(clip))
                joined.push_back(clip);
        }
        std::sort(joined.begin(), joined.end(), std::less<const Clip*>());
        processClipsAdded(timeline, joined, &edit);
        // The rules tell which clips came and went in the end: every view that hears of the change takes that list.
        EditRules::Membership membership
            = EditRules::processClipsChanges(timeline, &edit, EditRules::differenceOf(*timeline, edit));
        commitOwnChange(timeline, edit, std::move(membership));
    }
    {
        auto selection = selectionChange();
        for (const Clip* part : parts) {
            if (timeline->clips.count(part))
                selection.select(part);
        }
        std::sort(cutAway.begin(), cutAway.end(), std::less<const Clip*>());
        cutAway.erase(std::unique(cutAway.begin(), cutAway.end()), cutAway.end());
        dropClipsNotIn(timeline, cutAway);
        dropClipsNotIn(timeline, made);
    }
}

} // namespace Timeline
