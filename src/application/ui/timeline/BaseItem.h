// TimelineScene::BaseItem<T>: the mixin of every item class of the timeline scene (T is the item class itself). It
// holds no data and gives the item typed access to the scene that holds it, to the scene's one view and to that
// view's style; each is null while the item is in no timeline scene. Items read style values at each use.
#pragma once

#include "TimelineGraphicsView.h"
#include "TimelineScene.h"

template <class T> class TimelineScene::BaseItem
{
public:
    TimelineScene* timelineScene() const { return qobject_cast<TimelineScene*>(static_cast<const T*>(this)->scene()); }
    TimelineGraphicsView* timelineView() const
    {
        TimelineScene* scene = timelineScene();
        return scene ? scene->graphicsView() : nullptr;
    }
    const TimelineStyle* style() const
    {
        TimelineScene* scene = timelineScene();
        return scene ? scene->timelineStyle() : nullptr;
    }

protected:
    ~BaseItem() = default;
};
