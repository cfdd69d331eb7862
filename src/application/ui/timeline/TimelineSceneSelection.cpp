// The two selections of the timeline scene kept in step (the selected items and the project's selected clips), select
// all and select a track, the clipboard requests to the project state, and the removal of clips and transitions.
#include "ClipItem.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TransitionItem.h"

#include "Korrin/Util/ScopedFlagInvert.h"

#include "Composition/Marker.h"
#include "Composition/Object.h"

#include <QTimer>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

void TimelineScene::onSelectionChanged()
{
    // While a voice-over records, its placeholder is the selection, which the model does not know.
    if (selectionSync || recording)
        return;
    currentTransition = nullptr;
    const QList<QGraphicsItem*> selected = selectedItems();
    if (selected.size() == 1) {
        currentTransition = dynamic_cast<TransitionItem*>(selected.front());
    } else {
        // A transition is selected only alone; among others it stands for its clip.
        for (QGraphicsItem* item : selected) {
            if (auto* transition = dynamic_cast<TransitionItem*>(item)) {
                transition->setSelected(false);
                transition->clipItem()->setSelected(true);
            }
        }
    }
    std::set<const Timeline::Clip*> sceneClips;
    for (const ClipItem* item : selectedClips()) {
        if (item->clip())
            sceneClips.insert(item->clip());
    }
    const std::set<const Timeline::Clip*>& model = selection().selected;
    // The chain names only what differs: a chain that unselected every selected clip and selected them again cost a
    // click beside a selection of thousands of clips, or the removal of a few of them, a change of them all.
    std::vector<const Timeline::Clip*> unselected;
    std::vector<const Timeline::Clip*> newlySelected;
    const std::less<const Timeline::Clip*> before;
    std::set_difference(
        model.begin(), model.end(), sceneClips.begin(), sceneClips.end(), std::back_inserter(unselected), before);
    std::set_difference(
        sceneClips.begin(), sceneClips.end(), model.begin(), model.end(), std::back_inserter(newlySelected), before);
    stepAnchor = newlySelected.empty() ? nullptr : newlySelected.front();
    if (unselected.empty() && newlySelected.empty())
        return;
    auto chain = selectionChange();
    for (const Timeline::Clip* clip : unselected)
        chain.unselect(clip);
    for (const Timeline::Clip* clip : newlySelected)
        chain.select(clip);
}

void TimelineScene::selectionChanged(const Timeline::Clip*)
{
    const Timeline::Object* shown = timeline();
    const std::set<const Timeline::Clip*>& model = selection().selected;
    std::set<const Timeline::Clip*> wanted;
    std::set<const Timeline::Clip*> videos;
    for (const Timeline::Clip* clip : model) {
        const auto timing
            = shown ? shown->clips.find(clip) : std::map<const Timeline::Clip*, Timeline::ClipTiming>::const_iterator();
        if (!shown || timing == shown->clips.end())
            continue;
        wanted.insert(clip);
        if (timing->second.track == Timeline::VideoTrack)
            videos.insert(clip);
    }
    // The own audio of the selected video clips, found in one walk of the links, which keeps none of the others.
    if (!videos.empty()) {
        for (const auto& [video, audio] : nativeAudios(&videos))
            wanted.insert(audio);
    }
    const bool differs = wanted != model;
    if (selectionSync)
        return;
    // The items selected here are all the selected clip items: no walk of the scene's selected items is needed.
    QList<ClipItem*> selected;
    {
        Korrin::Util::ScopedFlagInvert guard(selectionSync);
        clearSelection();
        for (const Timeline::Clip* clip : wanted) {
            ClipItem* item = clipItems.value(clip);
            if (!item)
                continue;
            item->setSelected(true);
            if (item->isSelected()) // a hidden or disabled item takes no selection
                selected.append(item);
        }
        stepAnchor = wanted.empty() ? nullptr : *wanted.begin();
    }
    updateEditedItem(selected);
    updateZOrder(selected);
    // The own audio clips selected in the scene reach the model one pass of the event loop later.
    if (differs)
        QTimer::singleShot(0, this, &TimelineScene::onSelectionChanged);
}

void TimelineScene::selectAll()
{
    const Timeline::Object* shown = timeline();
    if (editInProgress() || !shown)
        return;
    auto chain = selectionChange();
    for (const auto& entry : shown->clips)
        chain.select(entry.first);
}

void TimelineScene::selectTrack(Timeline::TrackType track)
{
    const Timeline::Object* shown = timeline();
    if (editInProgress() || !shown)
        return;
    const std::set<const Timeline::Clip*> model = selection().selected;
    auto chain = selectionChange();
    for (const Timeline::Clip* clip : model)
        chain.unselect(clip);
    for (const auto& [clip, timing] : shown->clips) {
        if (timing.track == track)
            chain.select(clip);
    }
}

void TimelineScene::copy()
{
    if (const Timeline::Object* shown = timeline())
        State::View<Timeline::Object>::publish(
            State::CopyPaste<Timeline::Object>(shown, State::CopyPaste<Timeline::Object>::Copy, 0));
}

void TimelineScene::cut()
{
    const Timeline::Object* shown = timeline();
    if (editInProgress() || !shown)
        return;
    State::View<Timeline::Object>::publish(
        State::CopyPaste<Timeline::Object>(shown, State::CopyPaste<Timeline::Object>::Cut, 0));
}

void TimelineScene::paste()
{
    const Timeline::Object* shown = timeline();
    if (editInProgress() || !shown)
        return;
    long long position = 0;
    if (shown->composition && shown->composition->marker)
        position = shown->composition->marker->position;
    State::View<Timeline::Object>::publish(
        State::CopyPaste<Timeline::Object>(shown, State::CopyPaste<Timeline::Object>::Paste, position));
}

void TimelineScene::remove()
{
    const Timeline::Object* shown = timeline();
    if (editInProgress() || !shown)
        return;
    if (currentTransition) {
        const Timeline::Clip* clip = currentTransition->clipItem()->clip();
        if (!clip)
            return;
        {
            auto change = clipChange(clip);
            change.value->transition = nullptr;
        }
        auto chain = timelineChange(shown);
        const auto timing = chain.value->clips.find(clip);
        if (timing != chain.value->clips.end())
            timing->second.transitionDuration = 0;
        return;
    }
    const std::set<const Timeline::Clip*> removed = selection().selected;
    if (removed.empty())
        return;
    auto chain = timelineChange(shown);
    for (const Timeline::Clip* clip : removed)
        chain.value->removeClip(clip);
}

void TimelineScene::actionRemoveAllTransitions()
{
    const Timeline::Object* shown = timeline();
    if (!shown)
        return;
    std::vector<const Timeline::Clip*> withTransition;
    for (const auto& entry : shown->clips) {
        if (entry.first && entry.first->transition)
            withTransition.push_back(entry.first);
    }
    if (withTransition.empty())
        return;
    auto chain = timelineChange(shown);
    for (const Timeline::Clip* clip : withTransition) {
        {
            auto change = clipChange(clip);
            change.value->transition = nullptr;
        }
        chain.value->clips[clip].transitionDuration = 0;
    }
}
