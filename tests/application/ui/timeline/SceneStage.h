// A timeline scene in its graphics view, bound to nothing yet, beside a real timeline controller with its fakes. The
// scene lets a test stand in for the editing gestures, which come with the move and resize controllers.
#pragma once

#include "MarkerItem.h"
#include "StickyLine.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TrackHeaderItem.h"

#include "ControllerWorld.h"

#include <QGraphicsRectItem>

#include <vector>

namespace TimelineViewTest {

using namespace TimelineTest;

class GestureScene : public TimelineScene
{
public:
    explicit GestureScene(TimelineGraphicsView* view)
        : Message::Details::Agent("TimelineScene", true)
        , TimelineScene(view)
    { }

    bool editInProgress() const override { return gesture; }
    void setTitleDragged(bool on) { titleDragged = on; }
    int lanes() const
    {
        int count = 0;
        for (int track = 1; track <= 5; ++track)
            count += trackInfo(static_cast<Timeline::TrackType>(track)).tape != nullptr;
        return count;
    }

    bool gesture = false;
    std::vector<std::string> hooks; // "changed:<lanes>", "removed:<lanes>", "added:<lanes>"

protected:
    void timelineAdded(const Timeline::Object* timeline) override
    {
        hooks.push_back("added:" + std::to_string(lanes()));
        TimelineScene::timelineAdded(timeline);
    }
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override
    {
        hooks.push_back("changed:" + std::to_string(lanes()));
        TimelineScene::timelineChanged(timeline, old, now);
    }
    void timelineRemoved(const Timeline::Object* timeline) override
    {
        hooks.push_back("removed:" + std::to_string(lanes()));
        TimelineScene::timelineRemoved(timeline);
    }
    using TimelineScene::timelineChanged;
};

struct SceneStage
{
    SceneStage()
    {
        // As the panel's form sets the view up.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setTransformationAnchor(QGraphicsView::NoAnchor);
        view.resize(963, 382);
        view.setScene(scene);
    }
    // A bare item of `width` ms and `height` pixels put on the lane of `track` at `x`, as clip items will be.
    QGraphicsRectItem* putOnLane(Timeline::TrackType track, double x, double width, double height = 20)
    {
        StickyLine* tape = scene->trackInfo(track).tape;
        auto* item = new QGraphicsRectItem(0, 0, width, height);
        item->setPen(Qt::NoPen);
        scene->addItem(item);
        tape->insertItem(tape->findStickyPoint(QPointF(x, 0), item), item);
        tape->updateLayout();
        scene->rescale();
        return item;
    }
    void addVideoClip(long long start, long long duration)
    {
        world.editor.edit(world.timeline, [&](Object& edit) { world.clipIn(edit, { VideoTrack, start, duration }); });
        ControllerWorld::settle();
    }

    ControllerWorld world;
    TimelineGraphicsView view;
    GestureScene* scene = new GestureScene(&view);
};

} // namespace TimelineViewTest
