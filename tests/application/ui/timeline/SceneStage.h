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

// Distinct colours and small indents for every look the clip and decoration items read.
inline void useTestLook(TimelineGraphicsView& view)
{
    view.setSceneBackground(QColor("#30343c"));
    view.setVideoClipNormalBg(QColor("#2060c0"));
    view.setVideoClipHoverBg(QColor("#3070d0"));
    view.setVideoClipPressedBg(QColor("#4080e0"));
    view.setVideoClipSelectedBg(QColor("#5090f0"));
    view.setAudioClipNormalBg(QColor("#20a040"));
    view.setAudioClipHoverBg(QColor("#30b050"));
    view.setAudioClipPressedBg(QColor("#40c060"));
    view.setAudioClipSelectedBg(QColor("#50d070"));
    view.setFreeAudioClipNormalBg(QColor("#a08020"));
    view.setFreeAudioClipHoverBg(QColor("#b09030"));
    view.setFreeAudioClipPressedBg(QColor("#c0a040"));
    view.setFreeAudioClipSelectedBg(QColor("#d0b050"));
    view.setTitleClipNormalBg(QColor("#a02080"));
    view.setTitleClipHoverBg(QColor("#b03090"));
    view.setTitleClipPressedBg(QColor("#c040a0"));
    view.setTitleClipSelectedBg(QColor("#d050b0"));
    view.setFakeAudioClipBg(QColor("#808080"));
    view.setClipBorderColor(QColor("#ffffff"));
    view.setFontColor(QColor("#f0f0f0"));
    view.setVideoPreviewOutline(QColor("#000000"));
    view.setLeftSideTransitionAreaColor(QColor("#c04040"));
    view.setRightSideTransitionAreaColor(QColor("#40c0c0"));
    view.setTransitionRectStrokeColor(QColor("#101010"));
    view.setMarkerBackgroundColor(QColor("#ff3030"));
    view.setPlaceholderBorderColor(QColor("#ffff00"));
    view.setAudioLinkColor(QColor("#00ff00"));
    view.setTitleLinkColor(QColor("#ff00ff"));
    view.setPaintedRectHorIndent(1);
    view.setPaintedRectVertIndent(2);
    view.setLeftContentIndent(3);
    view.setTopContentIndent(4);
    view.setRightContentIndent(3);
    view.setBottomContentIndent(4);
    view.setMultiTrackLevelHeight(24);
}

class GestureScene : public TimelineScene
{
public:
    explicit GestureScene(TimelineGraphicsView* view)
        : Message::Details::Agent("TimelineScene", true)
        , TimelineScene(view)
    { }

    bool editInProgress() const override { return gesture; }
    // Hands the scene a change of its timeline from `old` to `now`, as the timeline's owner would.
    void deliver(const Timeline::Object* old, const Timeline::Object* now) { timelineChanged(timeline(), old, now); }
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
