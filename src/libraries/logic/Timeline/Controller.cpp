#include "logic/Timeline/Controller.h"

#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/CpstEngine.h"
#include "logic/Timeline/EditRules.h"
#include "logic/Timeline/EmptyEngine.h"
#include "logic/Timeline/FileEngine.h"
#include "logic/Timeline/RangeRelations.h"

#include "Types/Membership.h"

#include <glog/logging.h>

#include <algorithm>
#include <cassert>
#include <set>
#include <utility>

namespace Timeline {

Controller::Controller(std::unique_ptr<BlankMedia> blankMedia)
    : Message::Details::Agent("Timeline::Controller", true)
    , rangeRelations(std::make_unique<RangeRelations>(agentName()))
    , fileEngine(std::make_unique<FileEngine>(*this))
    , emptyEngine(std::make_unique<EmptyEngine>(std::move(blankMedia)))
    , clipAddScheduler(this, &Controller::scheduledClipAdd, 0)
    , cpstUpdateScheduler(this, &Controller::scheduledCpstUpdate, 0)
{
    // The requests of every timeline reach the handlers, which serve owned timelines only: a title or transition
    // request for a timeline nobody owns must still have its payload deleted.
    Message::Details::Subscriber<Object>::subscribe(nullptr);
    Message::View<Object>::ownAllNewObjects(true);
}

Controller::~Controller()
{
    // A correct run has removed every timeline; whatever is left is released the same way so no engine dangles.
    while (!cpstEngines.empty()) {
        Object* timeline = Message::View<Object>::ownerPointer(cpstEngines.begin()->first);
        removeRequested(timeline);
    }
    fileEngine.reset();
    emptyEngine.reset();
}

void Controller::invalidateComposition(const Object* timeline)
{
    const auto engine = cpstEngines.find(timeline);
    if (engine != cpstEngines.end())
        engine->second->scheduleUpdate();
}

void Controller::timelineChanged(const Object* timeline, const Object* old, const Object* now)
{
    View::timelineChanged(timeline, old, now);
    const auto engine = cpstEngines.find(timeline);
    if (engine == cpstEngines.end() || old->clips == now->clips)
        return;
    // A held composition waits while clips only come in; the ranges of clips that go must leave it now.
    const auto key = [](const auto& entry) { return entry.first; };
    const bool onlyIn = compositionsHeld.count(timeline)
        && std::includes(now->clips.begin(), now->clips.end(), old->clips.begin(), old->clips.end(),
            [&key](const auto& a, const auto& b) { return std::less<const Clip*>()(key(a), key(b)); });
    if (!onlyIn)
        engine->second->update(now);
}

void Controller::notify(const CompositionHoldRequest& request)
{
    const auto engine = cpstEngines.find(request.timeline);
    if (engine == cpstEngines.end())
        return;
    if (request.hold)
        compositionsHeld.insert(request.timeline);
    else if (compositionsHeld.erase(request.timeline))
        engine->second->update(nullptr);
}

void Controller::addRequested(Object* timeline)
{
    if (owns(timeline)) {
        LOG(WARNING) << agentName() << ": the timeline is already owned; second add ignored";
        return;
    }
    const Object none;
    processClipsAdded(timeline, &none, timeline);
    cpstEngines.emplace(timeline, std::make_unique<CpstEngine>(*this, timeline));
    Message::View<Object>::addRequested(timeline);
}

void Controller::changeRequested(Object* owned, Object* value)
{
    // One walk along both contents serves the clip engines, the rules and every view that hears of the change.
    EditRules::Difference difference = EditRules::differenceOf(*owned, *value);
    std::vector<const Clip*> inserted;
    inserted.reserve(difference.inserted.size());
    for (const EditRules::Placed& clip : difference.inserted)
        inserted.push_back(clip.clip);
    processClipsAdded(owned, inserted, value);
    commitOwnChange(owned, *value, EditRules::processClipsChanges(owned, value, std::move(difference)));
    // The view swapped the contents: `value` holds the timeline as it was before this change. One walk along both
    // finds the clips whose source window moved and those that left; the ones that left are cleaned up last.
    const Object& before = *value;
    const auto less = owned->clips.key_comp();
    std::vector<const Clip*> left;
    {
        // The sources signalled again go in one removal and one addition of each relation.
        const RangeRelations::Batch batch(*rangeRelations);
        auto now = owned->clips.begin();
        for (const auto& [clip, was] : before.clips) {
            while (now != owned->clips.end() && less(now->first, clip))
                ++now;
            if (now == owned->clips.end() || now->first != clip) {
                left.push_back(clip);
                continue;
            }
            if (was.duration != now->second.duration || was.sourcePosition != now->second.sourcePosition) {
                clipEngines.at(clip)->updateSourceRange();
                invalidateComposition(owned);
            }
        }
    }
    dropClipsNotIn(owned, left);
    // Every observer has heard of the change: a composition it made shown is published now, before the window paints
    // the new clips. A paint between the two showed a large project's clips with a total time of 00:00 and Export off
    // until the first build of its streams was over. One it hid goes on a later pass, as a closing project's does.
    const auto engine = cpstEngines.find(owned);
    if (engine != cpstEngines.end() && !owned->composition && engine->second->shownComposition())
        scheduledCpstUpdate();
}

void Controller::commitOwnChange(
    const Object* timeline, Object& value, std::vector<std::pair<const Clip*, int>> membership)
{
    assert(membership == Types::membershipChanges(timeline->clips, value.clips));
    Object* owned = Message::View<Object>::ownerPointer(timeline);
    const SharedMembership shared(owned, &value, std::move(membership));
    Message::View<Object>::changeRequested(owned, &value);
}

void Controller::removeRequested(Object* timeline)
{
    if (!owns(timeline))
        return;
    const Object snapshot(*timeline);
    {
        auto chain = timelineChange(timeline);
        chain.value->clips.clear();
        chain.value->links.clear();
    }
    timeline->composition = nullptr;
    Message::View<Object>::removeRequested(timeline);
    dropPendingFilesOf(timeline);
    // Clip engines go before the composition engine: their ranges still name the composition as parent.
    const Object none;
    processClipsRemoved(&snapshot, &none);
    cpstEngines.erase(timeline);
    compositionsHeld.erase(timeline);
    fileEngine->removeFiles(timeline);
    delete timeline;
}

void Controller::processClipsAdded(const Object* owned, const Object* before, const Object* value)
{
    std::vector<const Clip*> joined;
    for (const auto& [clip, change] : Types::membershipChanges(before->clips, value->clips)) {
        if (change > 0)
            joined.push_back(clip);
    }
    processClipsAdded(owned, joined, value);
}

void Controller::processClipsAdded(const Object* owned, const std::vector<const Clip*>& joined, const Object* value)
{
    std::set<const Media::File*> files;
    {
        // The ranges of all the clips are connected in one change of each relation.
        const RangeRelations::Batch batch(*rangeRelations);
        for (const Clip* clip : joined) {
            if (!clipEngines.count(clip))
                takeClip(owned, const_cast<Clip*>(clip), value->clips.at(clip));
            if (clip->file && fileEngine->timelineOf(clip->file) != owned)
                files.insert(clip->file);
        }
    }
    for (const Media::File* file : files)
        fileEngine->addFile(file, owned);
}

void Controller::processClipsRemoved(const Object* before, const Object* after)
{
    std::vector<const Clip*> left;
    for (const auto& [clip, change] : Types::membershipChanges(before->clips, after->clips)) {
        if (change < 0)
            left.push_back(clip);
    }
    dropClipsNotIn(after, left);
}

void Controller::releaseUnused(std::vector<const Media::File*> files)
{
    files.erase(std::remove(files.begin(), files.end(), nullptr), files.end());
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    // One walk along the clips that stay finds the files still in use; it ends once every one is.
    std::size_t used = 0;
    std::vector<bool> inUse(files.size(), false);
    for (auto entry = clipEngines.begin(); entry != clipEngines.end() && used < files.size(); ++entry) {
        const auto found = std::lower_bound(files.begin(), files.end(), entry->first->file);
        if (found != files.end() && *found == entry->first->file && !inUse[found - files.begin()]) {
            inUse[found - files.begin()] = true;
            ++used;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!inUse[i])
            fileEngine->release(files[i]);
    }
}

Controller::ClipEngine& Controller::takeClip(const Object* timeline, Clip* clip, const ClipTiming& timing)
{
    auto engine = std::make_unique<ClipEngine>(*this, timeline);
    ClipEngine& taken = *engine;
    clipEngines[clip] = std::move(engine);
    noteClipChange(clip);
    taken.initClip(clip, timing);
    return taken;
}

void Controller::noteClipChange(const Clip* clip)
{
    // Past a few thousand entries a listing afresh costs less than the look-ups.
    if (clipChangeLog.size() >= 4096) {
        clipChangeLog.clear();
        clipChangesLogged = clipChanges;
    }
    ++clipChanges;
    clipChangeLog.push_back(clip);
}

bool Controller::clipsChangedSince(unsigned since, std::vector<const Clip*>& clips) const
{
    // The log holds the changes after `clipChangesLogged`, up to `clipChanges`; a count of the clip changes that
    // wrapped around is older than the log.
    if (since < clipChangesLogged || since > clipChanges)
        return false;
    clips.assign(clipChangeLog.end() - (clipChanges - since), clipChangeLog.end());
    std::sort(clips.begin(), clips.end(), std::less<const Clip*>());
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
    return true;
}

void Controller::dropClipsNotIn(const Object* timeline, const std::vector<const Clip*>& clips)
{
    // Looked up one by one: a clip engine's removal may have set off another change of the timeline. Each engine
    // retires first (its range leaves the composition and the relations), all in one batch that is sent before any
    // engine is deleted with its clip: the relations name no deleted range. The files the clips played are released
    // once every engine is gone, those no clip left plays: a look among the clips that stay for each clip that goes
    // cost a walk of thousands of them when a long timeline was emptied.
    std::vector<std::unique_ptr<ClipEngine>> gone;
    std::vector<const Media::File*> files;
    {
        const RangeRelations::Batch batch(*rangeRelations);
        for (const Clip* clip : clips) {
            if (timeline->clips.count(clip))
                continue;
            const auto engine = clipEngines.find(clip);
            if (engine == clipEngines.end())
                continue;
            // The engine deletes the clip: read its file first.
            files.push_back(clip->file);
            gone.push_back(std::move(engine->second));
            clipEngines.erase(engine);
            noteClipChange(clip);
            gone.back()->retire();
        }
    }
    // Within an outer batch too.
    rangeRelations->send();
    gone.clear();
    releaseUnused(std::move(files));
}

void Controller::scheduledCpstUpdate()
{
    if (!std::exchange(cpstUpdatePending, false))
        return;
    for (const auto& [timeline, engine] : cpstEngines) {
        const Composition::Object* target = engine->shownComposition();
        if (timeline->composition == target)
            continue;
        for (const auto& [clip, clipEngine] : clipEngines) {
            if (clip->timeline == timeline)
                clipEngine->setParent(target);
        }
        // The clips stay as they are: no view walks along them to find which came and went.
        Object value(*timeline);
        value.composition = target;
        commitOwnChange(timeline, value, {});
    }
}

} // namespace Timeline

#include "logic/Timeline/moc_Controller.cpp"
