// The timeline scene follows its timeline: each change notification carries the old and the new value, from which
// the scene drops the items of removed clips, makes items for new clips on the lanes of their tracks and places every
// item at its clip's track, level, time and width. Then it refreshes the headers, the edited item, the stacking order
// and the scene's size.
#include "AudioClipItem.h"
#include "ClipItem.h"
#include "ClipLinksSynchronizer.h"
#include "ClipMoveController.h"
#include "ItemOrders.h"
#include "ResizeDecoration.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TitleClipItem.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include "Korrin/Util/LambdaQt4.h"
#include "Korrin/Util/ScopedFlagInvert.h"
#include "Types/Membership.h"

#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using Clips = std::vector<const Timeline::Clip*>;

// Calls `pair(clip, value, item)` for each clip of `clips` (a std::map by clip) that has an item in `items`, in
// address order: both are kept by clip address, so one walk pairs them where a look-up for each clip walked a tree.
template <class Map, class Pair>
void pairWithItems(const Map& clips, const QMap<const Timeline::Clip*, TimelineScene::ClipItem*>& items, Pair pair)
{
    const std::less<const Timeline::Clip*> before;
    auto item = items.cbegin();
    for (const auto& [clip, value] : clips) {
        while (item != items.cend() && before(item.key(), clip))
            ++item;
        if (item == items.cend())
            return;
        if (item.key() == clip)
            pair(clip, value, item.value());
    }
}

// The row of a lane each clip's level stands on. A lane numbers its rows 0, 1, 2... without gaps, where the model
// keeps the gap a clip that went leaves among the levels: the row is the level's rank among the levels its track's
// shown clips use. Handing a lane the level itself put a clip of a level above such a gap one row above the clips
// of its own level.
class LaneRows
{
public:
    template <class It, class TimingOf> LaneRows(It first, It last, TimingOf timingOf)
    {
        for (It entry = first; entry != last; ++entry) {
            const Timeline::ClipTiming& timing = *timingOf(*entry);
            if (!known(timing.track))
                continue;
            std::vector<int>& levels = used[std::size_t(timing.track)];
            // The clips come sorted by track, then level: most repeat the level seen last.
            if (std::find(levels.begin(), levels.end(), timing.trackLevel) == levels.end())
                levels.push_back(timing.trackLevel);
        }
        for (std::vector<int>& levels : used)
            std::sort(levels.begin(), levels.end());
    }

    int of(const Timeline::ClipTiming& timing) const
    {
        if (!known(timing.track))
            return timing.trackLevel;
        const std::vector<int>& levels = used[std::size_t(timing.track)];
        return int(std::lower_bound(levels.begin(), levels.end(), timing.trackLevel) - levels.begin());
    }

private:
    static bool known(Timeline::TrackType track)
    {
        return track >= Timeline::NoTrack && track <= Timeline::FreeAudioTrack;
    }

    std::array<std::vector<int>, Timeline::FreeAudioTrack + 1> used;
};

using WantedLinks = LineLinksSynchronizer::WantedLinks;

// The links of the timeline whose slave and master both have items, by slave clip.
WantedLinks wantedLinks(
    const Timeline::Object* timeline, const QMap<const Timeline::Clip*, TimelineScene::ClipItem*>& items)
{
    WantedLinks wanted;
    wanted.reserve(int(timeline->links.size()));
    pairWithItems(timeline->links, items, [&](const Timeline::Clip*, const auto& link, TimelineScene::ClipItem* slave) {
        if (TimelineScene::ClipItem* master = items.value(link.master))
            wanted.append({ slave, { master, QPointF(double(link.offset), 0) } });
    });
    return wanted;
}

// Adds to `wanted` (the links of `timeline` whose slave and master both had items, by slave clip) the links that
// name a clip of `joined` (in address order) whose slave and master both have items in `items` now, where they go in
// the order of the slaves' clips: `wanted` ends as wantedLinks() of `items` would make it.
void addJoinedLinks(WantedLinks& wanted, const Timeline::Object* timeline, const Clips& joined,
    const QMap<const Timeline::Clip*, TimelineScene::ClipItem*>& items)
{
    const std::less<const Timeline::Clip*> before;
    const auto isJoined
        = [&](const Timeline::Clip* clip) { return std::binary_search(joined.cbegin(), joined.cend(), clip, before); };
    WantedLinks added;
    for (const auto& [slave, link] : timeline->links) {
        if (!isJoined(slave) && !isJoined(link.master))
            continue;
        TimelineScene::ClipItem* slaveItem = items.value(slave);
        TimelineScene::ClipItem* masterItem = slaveItem ? items.value(link.master) : nullptr;
        if (masterItem)
            added.append({ slaveItem, { masterItem, QPointF(double(link.offset), 0) } });
    }
    if (added.isEmpty())
        return;
    // A slave is named once: where the scene held an item for a joined clip already, its link is wanted once.
    const auto slaveClip
        = [](const auto& entry) { return static_cast<const TimelineScene::ClipItem*>(entry.first)->clip(); };
    WantedLinks merged;
    merged.reserve(wanted.size() + added.size());
    auto kept = wanted.cbegin();
    for (const auto& entry : qAsConst(added)) {
        while (kept != wanted.cend() && before(slaveClip(*kept), slaveClip(entry)))
            merged.append(*kept++);
        if (kept != wanted.cend() && slaveClip(*kept) == slaveClip(entry))
            ++kept;
        merged.append(entry);
    }
    while (kept != wanted.cend())
        merged.append(*kept++);
    wanted = std::move(merged);
}

} // namespace

void TimelineScene::timelineChanged(
    const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now)
{
    // A change that others made (a file's details read late, another window's edit) leaves the user's drag or trim
    // running: the other items take the model's placements around it, and the gesture's end writes it over them.
    // Only a change that takes away a clip the gesture holds ends the gesture, for there is nothing left to finish.
    if (gestureLosesClip(now))
        abortGesture();
    const MovePass pass(this);
    resizer->suspendResize();
    // The controller names the composition it made after a large edit in a change of its own, which leaves every
    // placement and link as it was: the items stand where the last pass put them, and the walks over every clip and
    // link bar are saved. A change the scene exported takes the whole pass even when the edit rules turned it back,
    // for its items stand where the user left them; so does one under a gesture, whose pass puts the items the
    // gesture does not hold back where their clips stand.
    const bool compositionOnly = old->composition != now->composition && !exportGuard && !mover->dragInProgress()
        && !resizer->resizeInProgress() && old->clips == now->clips && old->links == now->links;
    if (!compositionOnly)
        reconcileClips(old, now);
    resizer->resumeResize();
    if (mover->dragInProgress()) {
        for (ClipItem* item : qAsConst(clipItems))
            item->setDragged(true);
        mover->refreshDrag();
    }
    Timeline::View::timelineChanged(timeline, old, now);
    followComposition(timeline);
    mouseAnchorsChanged();
    updateTrackHeaders();
    const QList<ClipItem*> selected = selectedClips();
    updateEditedItem(selected);
    updateZOrder(selected);
    fitSceneRect();
    // The first clips of an empty project show from the start.
    if (old->clips.empty() && !now->clips.empty())
        view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
}

void TimelineScene::reconcileClips(const Timeline::Object* old, const Timeline::Object* now)
{
    // The links start anew from the model; the link bars of the clips that stay linked are kept for it. The others
    // go with the items of the removed clips, if any, once the mover's filters on those are gone. Unless items come,
    // the links wanted now are those wanted at the end.
    WantedLinks wanted = wantedLinks(now, clipItems);
    QSet<QGraphicsItem*> slavesToBe;
    slavesToBe.reserve(wanted.size());
    for (const auto& entry : qAsConst(wanted))
        slavesToBe.insert(entry.first);
    QList<QSharedPointer<QGraphicsItem>> droppedBars = links->putLinksAside(slavesToBe);
    // The lanes that allow it place their items as they come and sort and lay out once, at the end: a reload of many
    // clips sorted a lane at each of its clips.
    QList<StickyLine*> held;
    for (const TrackEngine& engine : qAsConst(trackEngines)) {
        if (engine.tape && engine.tape->beginRun())
            held << engine.tape;
    }
    // The clips that left and joined, in one walk of both contents.
    Clips left;
    Clips joined;
    // The walk the timeline's owner shares, when it announced the change.
    Timeline::Details::Membership::Changes walked;
    for (const auto& [clip, change] : membershipChanges(now, old, now, walked))
        (change < 0 ? left : joined).push_back(clip);
    std::set<StickyLine*> touched; // the lanes that gain or lose items
    const int itemsBefore = clipItems.size();
    processClipsRemoved(left, std::move(droppedBars), touched);
    const int itemsKept = clipItems.size();
    processClipsAdded(joined, now, touched);
    processClipsMoved(old, now, touched);
    fitIndexDepth();
    // The links wanted at the end are those wanted at the start, less the links of items that went and with those of
    // items that came. The items that went are of clips `now` does not hold, which its links name only where they tie
    // a clip to one that left: those few go. The items that came take the links that name their clips, found in one
    // walk of the links: a look-up of both items of every link cost a split near the start of a long timeline more
    // than the rest of the links' work.
    if (itemsKept != itemsBefore) {
        const auto leaves = [&left](const QGraphicsItem* item) {
            return std::binary_search(left.cbegin(), left.cend(), static_cast<const ClipItem*>(item)->clip(),
                std::less<const Timeline::Clip*>());
        };
        wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                         [&leaves](const auto& entry) { return leaves(entry.first) || leaves(entry.second.master); }),
            wanted.end());
    }
    if (clipItems.size() != itemsKept)
        addJoinedLinks(wanted, now, joined, clipItems);
    links->setLinks(wanted);
    for (StickyLine* line : qAsConst(held))
        line->endRun();
}

void TimelineScene::fitIndexDepth()
{
    // Qt's least depth, one level more for each doubling of the clips beyond 256: 8 at 1,536 clips, 11 at 10,000,
    // about where a move of every item, a paint and a click measured fastest (Qt's own choice, a level for each
    // doubling from the first item, cuts the lanes' height into rows thinner than the items, each of which then
    // sits in many leaves).
    int depth = 5;
    for (int count = clipItems.size(); count > 256; count = (count + 1) / 2)
        ++depth;
    if (depth != bspTreeDepth())
        setBspTreeDepth(depth);
}

bool TimelineScene::gestureLosesClip(const Timeline::Object* now) const
{
    if (ClipItem* trimmed = resizer->resizeInProgress() ? resizer->clipItem() : nullptr)
        return !trimmed->clip() || !now->clips.count(trimmed->clip());
    if (!mover->dragInProgress())
        return false;
    for (auto entry = clipItems.cbegin(); entry != clipItems.cend(); ++entry) {
        if (!now->clips.count(entry.key()) && mover->carries(entry.value()))
            return true;
    }
    return false;
}

void TimelineScene::abortGesture()
{
    const bool dragging = mover->dragInProgress();
    const bool trimming = resizer->resizeInProgress();
    if (!dragging && !trimming)
        return;
    if (dragging) {
        mover->abortDrag();
        for (ClipItem* item : qAsConst(clipItems))
            item->setDragged(false);
    }
    if (trimming)
        resizer->cancelResize();
    // The gesture that editStarted() announced is over, though nothing of it reaches the model.
    emit editFinished();
}

void TimelineScene::followComposition(const Timeline::Object* timeline)
{
    const auto& known = Message::View<Composition::Object>::knownObjects();
    const Composition::Object* observed = known.empty() ? nullptr : known.begin()->first;
    if (observed == timeline->composition)
        return;
    if (observed)
        compositionForget(observed);
    if (timeline->composition)
        compositionObserve(timeline->composition);
}

void TimelineScene::processClipsRemoved(const std::vector<const Timeline::Clip*>& left,
    QList<QSharedPointer<QGraphicsItem>> droppedBars, std::set<StickyLine*>& touched)
{
    // Each lane lets go of its items at once, and the items leave the scene together.
    std::map<StickyLine*, QSet<QGraphicsItem*>> leaving;
    std::vector<ClipItem*> gone;
    // Hiding a selected item deselects it, and the scene reports each deselection: its reaction, which tells the
    // model, walked the selection that stayed for every selected item that left. The model needs no telling: the
    // clips that left leave its selectables in the same change, which takes them out of its selection. What the
    // reaction would have let go of goes here.
    const bool syncing = std::exchange(selectionSync, true);
    for (const Timeline::Clip* clip : left) {
        const auto found = clipItems.find(clip);
        if (found == clipItems.end())
            continue;
        ClipItem* item = found.value();
        links->disconnectItem(item);
        if (StickyLine* line = lineOf(item))
            leaving[line].insert(item);
        clipItems.erase(found);
        playbackHighlighted.remove(item);
        unseenClips.remove(item);
        steps.removeItem(item);
        if (editedItem == item)
            editedItem = nullptr;
        if (currentTransition && currentTransition->clipItem() == item)
            currentTransition = nullptr;
        if (stepAnchor == clip)
            stepAnchor = nullptr;
        if (resizer->clipItem() == item)
            resizer->enableResize(nullptr);
        item->hide();
        gone.push_back(item);
    }
    for (const auto& [line, items] : leaving) {
        line->removeItems(items);
        touched.insert(line);
    }
    selectionSync = syncing;
    if (gone.empty())
        return;
    for (const QSharedPointer<QGraphicsItem>& bar : qAsConst(droppedBars)) {
        bar->hide();
        leavingBars.append(bar);
    }
    // One of the items may be the one whose event is being handled: they leave the scene on the next pass. The scene
    // walks every filter it holds at each item's removal, so the mover's filters on them all go first, and the link
    // bars let go of leave after that. While many items leave, the filters of the clip items that stay step aside
    // too: the undo of a paste of 10,000 clips walked the 10,000 filters that stay for each of the 20,000 items
    // (clips and bars) that went.
    auto* call = new Korrin::Util::LambdaQt4(
        [this, gone] {
            for (ClipItem* item : gone)
                mover->disconnectItem(item);
            const bool many = gone.size() + std::size_t(leavingBars.size()) > 32;
            if (many) {
                for (ClipItem* item : qAsConst(clipItems))
                    item->removeSceneEventFilter(mover);
            }
            dropLinkBars(std::exchange(leavingBars, {}));
            deleteClipItems(gone);
            if (many) {
                for (ClipItem* item : qAsConst(clipItems))
                    mover->connectItem(item);
            }
        },
        this, true);
    QMetaObject::invokeMethod(call, &Korrin::Util::LambdaQt4::execute, Qt::QueuedConnection);
}

void TimelineScene::processClipsAdded(
    const std::vector<const Timeline::Clip*>& added, const Timeline::Object* now, std::set<StickyLine*>& touched)
{
    // The clips with their timings, in the order of the timings (clips of equal timings by address): `added` and the
    // timeline's clips are both in address order, so one walk pairs them, and the sort compares the timings
    // themselves where looking both up for each comparison cost more than the rest of a reload.
    std::vector<std::pair<const Timeline::ClipTiming*, const Timeline::Clip*>> placed;
    placed.reserve(added.size());
    auto joined = added.cbegin();
    for (const auto& [clip, timing] : now->clips) {
        while (joined != added.cend() && std::less<const Timeline::Clip*>()(*joined, clip))
            ++joined;
        if (joined == added.cend())
            break;
        if (*joined == clip && clip)
            placed.emplace_back(&timing, clip);
    }
    std::stable_sort(placed.begin(), placed.end(),
        [](const auto& a, const auto& b) { return ClipTimingOrder()(*a.first, *b.first); });
    std::set<StickyLine*> lines;
    for (const auto& [placement, clip] : placed) {
        if (clipItems.contains(clip))
            continue;
        const Timeline::ClipTiming& timing = *placement;
        StickyLine* line = tapeFor(timing.track);
        if (!line)
            continue;
        ClipItem* item = createClipItem(clip);
        if (!item)
            continue;
        addItem(item);
        clipItems.insert(clip, item);
        steps.addItem(item);
        // A new item stands nowhere yet: on the video lane, which packs its items in order, it goes in at its clip's
        // time, so that a reload appends the clips in the order they keep.
        QPointF at = item->scenePos();
        if (timing.track == Timeline::VideoTrack)
            at.setX(double(timing.timestamp));
        StickyLine::StickyPoint point = line->findStickyPoint(at, item);
        point.level = timing.trackLevel;
        line->insertItem(point, item);
        mover->connectItem(item);
        links->connectItem(item);
        lines.insert(line);
        item->setTiming(timing);
    }
    for (StickyLine* line : lines) {
        line->updateLayout(nullptr);
        touched.insert(line);
    }
}

void TimelineScene::processClipsMoved(
    const Timeline::Object*, const Timeline::Object* now, const std::set<StickyLine*>& touched)
{
    // Every clip that has an item, with its timing and its item, in the order of the timings (clips of equal timings
    // by address): sorted on the timings themselves, since looking each one up for every comparison cost more than
    // the rest of a small edit.
    struct Placed
    {
        const Timeline::ClipTiming* timing;
        ClipItem* item;
        StickyLine* line; // the lane that holds the item; null for none
    };
    std::vector<Placed> all;
    all.reserve(now->clips.size());
    pairWithItems(
        now->clips, clipItems, [&all](const Timeline::Clip*, const Timeline::ClipTiming& timing, ClipItem* item) {
            all.push_back({ &timing, item, nullptr });
        });
    std::stable_sort(all.begin(), all.end(),
        [](const Placed& a, const Placed& b) { return ClipTimingOrder()(*a.timing, *b.timing); });
    const LaneRows rows(all.begin(), all.end(), [](const Placed& placed) { return placed.timing; });

    // The lanes whose items all stand where their clips go (on the lane of their track, on the row of their level, in
    // the place and with the room of their timing) keep their order and layout, unless they gained or lost items: an
    // edit's echo (the scene placed every item at the gesture's end) or a change of other lanes would otherwise find a
    // place for each of their items anew, which over a long timeline cost more than the rest of the reconcile. A
    // running gesture holds items off their lanes or shows them as it goes: every lane then takes the whole pass.
    const bool gesture = mover->dragInProgress() || resizer->resizeInProgress();
    std::set<StickyLine*> unsettled = touched;
    for (Placed& placed : all) {
        const Timeline::ClipTiming& timing = *placed.timing;
        // Most items stay on the lane of their track, which is asked first.
        StickyLine* own = trackEngines.value(timing.track).tape;
        placed.line = own && own->contains(placed.item) ? own : lineOf(placed.item);
        if (!placed.line)
            continue;
        if (gesture || placed.line != own || !placed.item->takesPlaceOf(timing)
            || own->itemLevel(placed.item) != rows.of(timing) || placed.item->y() != own->levelY(rows.of(timing))) {
            unsettled.insert(placed.line);
            unsettled.insert(own);
        }
    }
    // A lane keeps its items in the order of their x: one out of that order was moved without its lane.
    for (const TrackEngine& engine : qAsConst(trackEngines)) {
        StickyLine* lane = engine.tape;
        if (!lane || unsettled.count(lane))
            continue;
        const auto misplaced = std::adjacent_find(
            lane->begin(), lane->end(), [](const QGraphicsItem* a, const QGraphicsItem* b) { return b->x() < a->x(); });
        if (misplaced != lane->end())
            unsettled.insert(lane);
    }

    std::set<StickyLine*> lines;
    int previousTrack = Timeline::NoTrack;
    qint64 previousEnd = 0;
    for (const Placed& placed : all) {
        ClipItem* item = placed.item;
        const Timeline::ClipTiming& timing = *placed.timing;
        // An item that is on no lane (lifted out by a gesture) is left to the gesture's end.
        StickyLine* oldLine = placed.line;
        if (!oldLine)
            continue;
        StickyLine* newLine = tapeFor(timing.track);
        if (!newLine)
            continue;
        // How far this clip starts under the end of the previous clip of its track, levels alike; set first, so that
        // the content drawn with the timing takes it in.
        const qint64 overlap = timing.track == previousTrack ? previousEnd - timing.timestamp : 0;
        const qint64 shownShift = item->leftShift();
        item->setLeftShift(std::max<qint64>(0, overlap));
        // An item that stands as its clip does is left alone, and one that only moved keeps its content: over a long
        // timeline an edit resizes a few of them and shifts the rest, and placing every item anew measured, indexed
        // and labelled each one. The content shows the left shift: one that changed draws it anew all the same.
        const bool refreshed = !item->showsTiming(timing) && item->setTiming(timing);
        if (!refreshed && item->leftShift() != shownShift)
            item->updateContent();
        previousEnd = timing.timestamp + timing.duration;
        previousTrack = timing.track;
        if (!unsettled.count(oldLine) && !unsettled.count(newLine))
            continue;

        StickyLine::StickyPoint point = newLine->findStickyPoint(item->scenePos(), item);
        point.level = rows.of(timing);
        if (newLine == oldLine) {
            newLine->moveItem(point, item);
        } else {
            oldLine->removeItem(item);
            newLine->insertItem(point, item);
        }
        lines.insert(newLine);
    }
    for (StickyLine* line : lines)
        line->updateLayout(nullptr);
}

void TimelineScene::clipChanged(const Timeline::Clip* clip, const Timeline::Clip*)
{
    // A change the scene itself exported shows already.
    if (exportGuard)
        return;
    Korrin::Util::ScopedFlagInvert guard(exportGuard);
    if (ClipItem* item = clipItems.value(clip)) {
        item->update();
        item->updateContent();
    }
}

QList<TimelineScene::ClipItem*> TimelineScene::selectedClips() const
{
    QList<ClipItem*> result;
    for (QGraphicsItem* item : selectedItems()) {
        if (auto* clipItem = dynamic_cast<ClipItem*>(item))
            result << clipItem;
    }
    return result;
}

void TimelineScene::updateEditedItem(const QList<ClipItem*>& selected)
{
    ClipItem* candidate = nullptr;
    if (selected.size() == 1) {
        candidate = selected.front();
    } else if (selected.size() == 2) {
        // A video clip with its own audio: the video clip.
        const auto onTrack = [&selected](Timeline::TrackType track) {
            return std::find_if(selected.begin(), selected.end(),
                [track](const ClipItem* item) { return item->timing().track == track; });
        };
        const auto video = onTrack(Timeline::VideoTrack);
        if (video != selected.end() && onTrack(Timeline::VideoAudioTrack) != selected.end())
            candidate = *video;
    }
    if (editedItem) {
        editedItem->setHighlight(editedItem->highlight() & ~ClipItem::EditedHighlight);
        editedItem = nullptr;
        resizer->enableResize(nullptr);
    }
    if (candidate && !mover->dragInProgress()) {
        editedItem = candidate;
        editedItem->setHighlight(editedItem->highlight() | ClipItem::EditedHighlight);
        // The own audio of a video clip gets no trim handles.
        if (editedItem->timing().track != Timeline::VideoAudioTrack)
            resizer->enableResize(editedItem);
    }
}

void TimelineScene::updateZOrder(const QList<ClipItem*>& list)
{
    if (editInProgress())
        return;
    // A set to look in: with every clip selected, a list made the restacking quadratic.
    const QSet<const ClipItem*> selected(list.cbegin(), list.cend());
    // An item whose depth stays is passed over: setting it would ask the item about the change all the same.
    const auto restack = [&selected](ClipItem* item) {
        const qreal z = selected.contains(item) ? 10 : 0;
        if (item->zValue() != z)
            item->setZValue(z);
    };
    // Off a drag, which stacks every item anew, only the items raised last time and those selected now may stand
    // away from their depth: a walk of every item cost each edit of a long timeline more than the restacking.
    if (std::exchange(zOrderScattered, false)) {
        for (ClipItem* item : qAsConst(clipItems))
            restack(item);
    } else {
        for (const Timeline::Clip* clip : qAsConst(raisedClips)) {
            if (ClipItem* item = clipItems.value(clip))
                restack(item);
        }
        for (ClipItem* item : list) {
            if (item->clip() && clipItems.value(item->clip()) == item)
                restack(item);
        }
    }
    raisedClips.clear();
    for (const ClipItem* item : list) {
        if (item->clip())
            raisedClips.insert(item->clip());
    }
}

TimelineScene::ClipItem* TimelineScene::createClipItem(const Timeline::Clip* clip) const
{
    switch (clip->type) {
    case Timeline::VideoTrack:
        return new VideoClipItem(links, clip);
    case Timeline::VideoAudioTrack:
        return new AudioClipItem(links, clip);
    case Timeline::TitleTrack:
        return new TitleClipItem(links, clip);
    default:
        return nullptr;
    }
}

StickyLine* TimelineScene::lineOf(const QGraphicsItem* item) const
{
    for (const TrackEngine& engine : trackEngines) {
        if (engine.tape && engine.tape->contains(item))
            return engine.tape;
    }
    return nullptr;
}

StickyLine* TimelineScene::tapeFor(Timeline::TrackType track)
{
    const auto found = trackEngines.find(track);
    if (found != trackEngines.end())
        return found.value().tape;
    return createTape(track);
}
