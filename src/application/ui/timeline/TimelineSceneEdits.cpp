// The timeline scene's edits of the model: a finished drag or trim writes the state of the clip items back into the
// timeline in one change (the export); the start, progress and end of a gesture are announced and move the playhead.
#include "ClipItem.h"
#include "ClipLinksSynchronizer.h"
#include "ClipMoveController.h"
#include "ItemOrders.h"
#include "TimelineScene.h"

#include "Korrin/Util/ScopedFlagInvert.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

void TimelineScene::exportToModel()
{
    if (exportGuard)
        return;
    Korrin::Util::ScopedFlagInvert guard(exportGuard);
    const Timeline::Object* shown = timeline();
    if (trackEngines.isEmpty() || !shown)
        return;

    const LineLinksSynchronizer::Links& linkMap = links->linkMap();
    // Sets to look in once per item: trees of thousands of clips cost each look-up a walk from node to node.
    QSet<const Timeline::Clip*> linked;
    linked.reserve(linkMap.size());
    for (auto entry = linkMap.cbegin(); entry != linkMap.cend(); ++entry) {
        const auto* item = dynamic_cast<const ClipItem*>(entry.key());
        if (item && item->clip())
            linked.insert(item->clip());
    }
    QSet<const Timeline::Clip*> unlinked;
    for (const auto& entry : shown->links) {
        if (!linked.contains(entry.first))
            unlinked.insert(entry.first);
    }

    auto chain = timelineChange(shown);
    Timeline::Object& copy = *chain.value;
    // The timings go in at the end, the items sorted by clip like the timeline's clips, in one walk of them: a look-up
    // for each item walked the tree of 10,000 clips.
    struct Exported
    {
        const Timeline::Clip* clip;
        const ClipItem* item;
        Timeline::TrackType track; // the track and level of the lane that holds the item
        int level;
    };
    std::vector<Exported> exported;
    exported.reserve(std::size_t(clipItems.size()));
    for (auto engine = trackEngines.cbegin(); engine != trackEngines.cend(); ++engine) {
        StickyLine* lane = engine.value().tape;
        const QList<QGraphicsItem*> laneItems(lane->begin(), lane->end());
        for (QGraphicsItem* member : laneItems) {
            auto* item = dynamic_cast<ClipItem*>(member);
            // The voice-over placeholder stands for no clip.
            if (!item || !item->clip())
                continue;
            const Timeline::Clip* clip = item->clip();
            if (!item->isVisible()) {
                copy.removeClip(clip);
                continue;
            }
            if (unlinked.contains(clip)) {
                copy.links.erase(clip);
            } else if (linked.contains(clip)) {
                const LineLinksSynchronizer::LinkDescription link = linkMap.value(item);
                const auto* master = dynamic_cast<const ClipItem*>(link.master);
                if (master && master->clip())
                    copy.addLink(master->clip(), clip, static_cast<long long>(link.offset.x()));
            }
            // The level alone: a point also finds the item's place in its lane, a walk of the lane for each item.
            exported.push_back({ clip, item, engine.key(), lane->itemLevel(item) });
        }
    }
    // Each clip once, its last item winning, as assigning the timings in turn would leave it.
    const std::less<const Timeline::Clip*> before;
    std::stable_sort(exported.begin(), exported.end(),
        [&before](const Exported& a, const Exported& b) { return before(a.clip, b.clip); });
    auto at = copy.clips.begin();
    for (auto entry = exported.cbegin(); entry != exported.cend(); ++entry) {
        if (entry + 1 != exported.cend() && (entry + 1)->clip == entry->clip)
            continue;
        Timeline::ClipTiming timing = entry->item->timing();
        if (entry->level != timing.trackLevel || entry->track != timing.track) {
            timing.track = entry->track;
            timing.trackLevel = entry->level;
        }
        while (at != copy.clips.end() && before(at->first, entry->clip))
            ++at;
        if (at != copy.clips.end() && at->first == entry->clip)
            at->second = timing;
        else
            at = copy.clips.emplace_hint(at, entry->clip, timing);
    }
}

void TimelineScene::onDragStarted()
{
    emit editStarted();
    updateEditedItem();
    updateMouseAnchors(3, {});
    for (ClipItem* item : qAsConst(clipItems))
        item->setDragged(true);
    // Clips further left draw above those further right, each with its own audio.
    zOrderScattered = true;
    if (StickyLine* video = trackEngines.value(Timeline::VideoTrack).tape) {
        const auto audios = nativeAudios();
        int z = int(std::distance(video->begin(), video->end()));
        for (auto member = video->begin(); member != video->end(); ++member) {
            auto* item = dynamic_cast<ClipItem*>(*member);
            if (!item)
                continue;
            item->setZValue(z);
            const auto audio = audios.find(item->clip());
            if (ClipItem* audioItem = audio == audios.end() ? nullptr : clipItems.value(audio->second))
                audioItem->setZValue(z);
            --z;
        }
    }
    updateStaticContent();
}

void TimelineScene::onDragFinished(const QList<QGraphicsItem*>& items)
{
    const Timeline::Clip* leftmost = nullptr;
    if (!items.isEmpty()) {
        if (const auto* item = dynamic_cast<const ClipItem*>(*std::min_element(items.begin(), items.end(), XOrder())))
            leftmost = item->clip();
    }
    for (ClipItem* item : qAsConst(clipItems))
        item->setDragged(false);
    exportToModel();
    // A drop that changed nothing brings no change back: the trim handles and the stacking order return here.
    const QList<ClipItem*> selected = selectedClips();
    updateEditedItem(selected);
    updateZOrder(selected);
    emit editFinished();
    if (ClipItem* item = leftmost ? clipItems.value(leftmost) : nullptr)
        markerUserChange(static_cast<qint64>(item->scenePos().x()));
}

void TimelineScene::onResizeStarted()
{
    emit editStarted();
    emit playbackStopRequested();
    updateMouseAnchors(3, {});
}

void TimelineScene::onResizeProgress(qint64 edge)
{
    markerUserChange(edge);
}

void TimelineScene::onResizeFinished(qint64 edge)
{
    exportToModel();
    emit editFinished();
    markerUserChange(edge);
}

const Timeline::Clip* TimelineScene::findNativeAudio(const Timeline::Clip* clip) const
{
    if (!clip)
        return nullptr;
    const std::set<const Timeline::Clip*> masters { clip };
    const auto audios = nativeAudios(&masters);
    const auto found = audios.find(clip);
    return found == audios.end() ? nullptr : found->second;
}

std::map<const Timeline::Clip*, const Timeline::Clip*> TimelineScene::nativeAudios(
    const std::set<const Timeline::Clip*>* masters) const
{
    std::map<const Timeline::Clip*, const Timeline::Clip*> result;
    const Timeline::Object* shown = timeline();
    if (!shown)
        return result;
    // The links go by slave address: the first slave met for a master is its first by address.
    for (const auto& [slave, link] : shown->links) {
        if (masters && !masters->count(link.master))
            continue;
        // A slave without a timing is no clip of the timeline: it is passed over.
        const auto timing = shown->clips.find(slave);
        if (timing != shown->clips.end() && timing->second.track == Timeline::VideoAudioTrack)
            result.emplace(link.master, slave);
    }
    return result;
}
