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

void Controller::reorder(
    const Timeline::Object* target, const Timings& fromTimings, const Timings& toTimings, const Links& toLinks)
{
    if (guard || !engine(target))
        return;
    enum { Leaving = 1, Staying = 17 };
    std::map<qint64, int> flags;
    for (auto id : fromTimings.keys())
        flags[id] |= 1;
    for (auto id : toTimings.keys())
        flags[id] |= 16;
    for (const auto& [id, flag] : flags) {
        const ClipInfo* info = clipInfo(id);
        if (flag == Leaving && info && info->clip)
            slaughterClip(info->clip);
    }

    // Read clips and files live in this storage until the timeline's owner has taken its copies.
    Serialize::ObjectStorage storage;
    QList<const Timeline::Clip*> raised;
    for (auto id : toTimings.keys()) {
        const ClipInfo* info = clipInfo(id);
        if (info && !info->clip) {
            if (const Timeline::Clip* clip = raiseClip(id, target, storage))
                raised << clip;
        }
    }
    std::set<qint64> usedFiles;
    for (auto id : toTimings.keys()) {
        const ClipInfo* info = clipInfo(id);
        if (info && info->clip && info->clip->file) {
            const auto file = fileInfoByFile.find(info->clip->file);
            if (file != fileInfoByFile.end())
                usedFiles.insert(file->second->id);
        }
    }
    for (auto id : fromTimings.keys()) {
        const ClipInfo* info = clipInfo(id);
        if (!info || info->clip || !info->fileId || usedFiles.count(info->fileId))
            continue;
        const auto file = fileInfos.find(info->fileId);
        if (file != fileInfos.end() && file->second.file)
            slaughterFile(file->second.file);
    }

    Guard guarded(guard);
    LinkList recorded;
    {
        auto chain = TimelineView::change(target);
        Timeline::Object& content = *chain.value;
        content.clips.clear();
        content.links.clear();
        for (auto timing = toTimings.begin(); timing != toTimings.end(); ++timing) {
            if (const ClipInfo* info = clipInfo(timing.key()); info && info->clip)
                content.clips[info->clip] = timing.value();
        }
        for (auto link = toLinks.begin(); link != toLinks.end(); ++link) {
            const ClipInfo* slave = clipInfo(link.key());
            const ClipInfo* master = clipInfo(link.value().first);
            if (slave && slave->clip && master && master->clip)
                content.addLink(master->clip, slave->clip, link.value().second);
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

void Controller::move(const Timeline::Object* target, const Timings& toTimings)
{
    if (guard || !engine(target))
        return;
    Guard guarded(guard);
    const LinkList recorded(target->links.begin(), target->links.end()); // a move keeps every link
    {
        auto chain = TimelineView::change(target);
        Timeline::Object& content = *chain.value;
        // The records are walked along the ids, in order as the timings come, and the placements along the clips.
        std::vector<std::pair<const Timeline::Clip*, const Timeline::ClipTiming*>> moved;
        auto record = clipInfos.begin();
        for (auto timing = toTimings.begin(); timing != toTimings.end(); ++timing) {
            while (record != clipInfos.end() && record->first < timing.key())
                ++record;
            const bool known = record != clipInfos.end() && record->first == timing.key() && record->second.clip;
            moved.emplace_back(known ? record->second.clip : nullptr, &timing.value());
        }
        std::sort(moved.begin(), moved.end(),
            [](const auto& a, const auto& b) { return std::less<const Timeline::Clip*>()(a.first, b.first); });
        auto placed = content.clips.begin();
        for (const auto& [clip, timing] : moved) {
            while (placed != content.clips.end() && std::less<const Timeline::Clip*>()(placed->first, clip))
                ++placed;
            if (!clip || placed == content.clips.end() || placed->first != clip) {
                LOG(WARNING) << "State::Controller: a clip moved by an undo step is not on the timeline";
                continue;
            }
            placed->second = *timing;
        }
    }
    keepLinks(target, recorded);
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
