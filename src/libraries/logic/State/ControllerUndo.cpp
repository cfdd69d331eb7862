// Applying recorded content: the work of the reorder and clip commands' undo and redo.
#include "logic/State/ClipCommand.h"
#include "logic/State/Controller.h"

#include "serialize/ObjectStorage.h"

#include <glog/logging.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace State {

void Controller::reorder(const Timeline::Object* target, const StepTimings& fromTimings, const StepTimings& toTimings,
    const LinkChanges& links, LinkEnd LinkChange::*toEnd)
{
    if (guard || !engine(target))
        return;
    // The clips that leave: named by the content the timeline has, not by the one to establish.
    std::vector<const Timeline::Clip*> left;
    std::vector<qint64> leaving;
    {
        auto to = toTimings.begin();
        for (const auto& [from, timing] : fromTimings) {
            while (to != toTimings.end() && to->first < from)
                ++to;
            if (to == toTimings.end() || to->first != from)
                leaving.push_back(from);
        }
    }
    for (const qint64 id : leaving) {
        if (const ClipInfo* info = clipInfo(id); info && info->clip) {
            left.push_back(info->clip);
            slaughterClip(info->clip);
        }
    }
    std::sort(left.begin(), left.end(), std::less<const Timeline::Clip*>());
    const auto leaves = [&left](const Timeline::Clip* clip) {
        return std::binary_search(left.begin(), left.end(), clip, std::less<const Timeline::Clip*>());
    };

    // Read clips and files live in this storage until the timeline's owner has taken its copies.
    Serialize::ObjectStorage storage;
    QList<const Timeline::Clip*> raised;
    const auto placed = recordsOf(toTimings);
    for (const auto& [info, timing] : placed) {
        if (!info->clip) {
            if (const Timeline::Clip* clip = raiseClip(info->id, target, storage))
                raised << clip;
        }
    }
    // A file leaves with its last clip: one that no clip staying or coming uses.
    std::set<const Media::File*> leavingFiles;
    for (const qint64 id : leaving) {
        const ClipInfo* info = clipInfo(id);
        if (!info || info->clip || !info->fileId)
            continue;
        const auto file = fileInfos.find(info->fileId);
        if (file != fileInfos.end() && file->second.file)
            leavingFiles.insert(file->second.file);
    }
    if (!leavingFiles.empty()) {
        for (auto entry = target->clips.begin(); entry != target->clips.end() && !leavingFiles.empty(); ++entry) {
            if (entry->first->file && !leaves(entry->first))
                leavingFiles.erase(entry->first->file);
        }
        for (const auto& [info, timing] : placed) {
            if (info->clip && info->clip->file)
                leavingFiles.erase(info->clip->file);
        }
    }
    for (const Media::File* file : leavingFiles)
        slaughterFile(file);

    Guard guarded(guard);
    LinkList recorded;
    {
        auto chain = TimelineView::change(target);
        Timeline::Object& content = *chain.value;
        for (const Timeline::Clip* clip : left)
            content.clips.erase(clip);
        // The clips that leave take their links with them, and so do the links that tie a clip to them: the content at
        // this end of the change ties no clip to one it does not hold, and the rules would take away a clip tied to one
        // that left.
        if (!left.empty()) {
            for (auto link = content.links.begin(); link != content.links.end();) {
                if (leaves(link->first) || leaves(link->second.master))
                    link = content.links.erase(link);
                else
                    ++link;
            }
        }
        // The placements in clip order: many are entered in one walk along the content, which an undo that moves
        // every clip of a long timeline otherwise searched for each of them; a few are looked up one by one.
        std::vector<std::pair<const Timeline::Clip*, const Timeline::ClipTiming*>> entering;
        entering.reserve(placed.size());
        for (const auto& [info, timing] : placed) {
            if (info->clip)
                entering.emplace_back(info->clip, timing);
        }
        const std::less<const Timeline::Clip*> before;
        std::stable_sort(entering.begin(), entering.end(),
            [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
        if (entering.size() * 16 < content.clips.size()) {
            for (const auto& [clip, timing] : entering)
                content.clips[clip] = *timing;
        } else {
            auto at = content.clips.begin();
            for (const auto& [clip, timing] : entering) {
                while (at != content.clips.end() && before(at->first, clip))
                    ++at;
                if (at != content.clips.end() && at->first == clip)
                    at->second = *timing;
                else
                    content.clips.emplace_hint(at, clip, *timing)->second = *timing;
            }
        }
        // The links the change made, removed or altered; the others are as the content holds them. A clip that left
        // took its link with it.
        for (const LinkChange& change : links) {
            const ClipInfo* slave = clipInfo(change.slave);
            if (!slave || !slave->clip)
                continue;
            const LinkEnd& end = change.*toEnd;
            const ClipInfo* master = end.master ? clipInfo(end.master) : nullptr;
            if (master && master->clip)
                content.addLink(master->clip, slave->clip, end.offset);
            else
                content.links.erase(slave->clip);
        }
        recorded.assign(content.links.begin(), content.links.end());
    }
    keepLinks(target, recorded);
    if (!raised.isEmpty()) {
        auto selection = SelectionView::selectionChange();
        for (const Timeline::Clip* clip : raised)
            selection.select(clip);
    }
}

void Controller::keepLinks(const Timeline::Object* target, const LinkList& recorded)
{
    std::vector<std::pair<const Timeline::Clip*, Timeline::Link>> restored;
    auto now = target->links.begin(); // walked along the recorded links: both are in clip order
    for (const auto& [slave, link] : recorded) {
        while (now != target->links.end() && std::less<const Timeline::Clip*>()(now->first, slave))
            ++now;
        if (now != target->links.end() && now->first == slave && now->second == link)
            continue;
        const auto placed = target->clips.find(slave);
        const auto master = target->clips.find(link.master);
        if (placed == target->clips.end() || master == target->clips.end()
            || master->second.track != Timeline::VideoTrack
            || placed->second.timestamp != master->second.timestamp + link.offset)
            continue; // the rules placed the clip elsewhere: the link they gave it is the one that holds
        restored.emplace_back(slave, link);
    }
    if (restored.empty())
        return;
    // Links alone: the rules place no clip whose timing stays, so they keep these.
    auto chain = TimelineView::change(target);
    for (const auto& [slave, link] : restored)
        chain.value->links[slave] = link;
}

void Controller::clip(qint64 clipId, const Timeline::Clip& state, const QMap<const void*, QByteArray>& transitions,
    const QMap<const void*, QByteArray>& overlays, const QList<QByteArray>& effects)
{
    if (guard)
        return;
    const ClipInfo* info = clipInfo(clipId);
    if (!info || !info->clip) {
        LOG(WARNING) << "State::Controller: the clip of an undo step is not on the timeline";
        return;
    }
    Guard guarded(guard);
    auto chain = ClipView::change(info->clip);
    Timeline::Clip& value = *chain.value;
    value.angle = state.angle;
    value.volume = state.volume;
    value.transition = restoreObject<Transition::Object>(transitions.value(state.transition));
    value.overlay = restoreObject<Overlay::Preset>(overlays.value(state.overlay));
    value.effects.clear();
    for (const QByteArray& archive : effects) {
        if (const Effect::Object* effect = restoreObject<Effect::Object>(archive))
            value.effects.push_back(effect);
    }
}

} // namespace State
