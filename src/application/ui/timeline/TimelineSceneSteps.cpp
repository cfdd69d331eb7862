// The keyboard steps of the timeline scene: the arrow keys move the selection from clip to clip, along a row and
// across the lanes, and the playback position follows to the new clip's start.
#include "ClipItem.h"
#include "ItemOrders.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"

#include <algorithm>

void TimelineScene::makeStep(StepMaker::Direction direction)
{
    if (editInProgress())
        return;
    const QList<ClipItem*> selected = selectedClips();
    ClipItem* current = stepAnchor ? clipItems.value(stepAnchor) : nullptr;
    if (!selected.isEmpty() && current) {
        // The own audio of a video clip steps as its video clip when that is selected too; an own audio clip without
        // a link steps from itself.
        const Timeline::Object* shown = timeline();
        if (shown && current->timing().track == Timeline::VideoAudioTrack) {
            const auto link = shown->links.find(stepAnchor);
            ClipItem* master = link == shown->links.end() ? nullptr : clipItems.value(link->second.master);
            if (master && selected.contains(master))
                current = master;
        }
        if (auto* next = dynamic_cast<ClipItem*>(steps.nextStepItem(current, direction)))
            stepTo(next);
        return;
    }

    // Nothing to step from: the top-left clip in sight.
    QList<QGraphicsItem*> visible;
    for (QGraphicsItem* item : items(visibleClipsArea(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        const auto* clipItem = dynamic_cast<const ClipItem*>(item);
        if (clipItem && clipItem->clip())
            visible << item;
    }
    if (visible.isEmpty())
        return;
    stepTo(static_cast<ClipItem*>(*std::min_element(visible.begin(), visible.end(), YXOrder())));
}

void TimelineScene::stepTo(ClipItem* item)
{
    clearSelection();
    item->setSelected(true);
    view->ensureVisible(item, 50, 50);
    markerUserChange(item->timing().timestamp + item->leftShift());
}
