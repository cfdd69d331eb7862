// A shown timeline panel over the real timeline controller and the real project state controller, with a stand-in for
// the player's control panel that owns the playback marker, and a mouse that drives the panel's window the way the
// platform does. 20 ms per pixel; the platform's drag distance is 10 pixels.
#pragma once

#include "ClipItem.h"
#include "PanelStage.h"
#include "ResizeDecoration.h"

#include "logic/State/Controller.h"
#include "logic/Timeline/Audit.h"

#include "Transition/Object.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace TimelineViewTest {

// The timeline by content, since clips removed and brought back by an undo are new objects: every placement with its
// clip's type and its link's offset (-1 without link), sorted.
inline std::vector<std::array<long long, 8>> shapeOf(const Object& timeline)
{
    std::vector<std::array<long long, 8>> lines;
    for (const auto& [clip, t] : timeline.clips) {
        const auto link = timeline.links.find(clip);
        lines.push_back({ clip->type, t.track, t.trackLevel, t.timestamp, t.duration, t.sourcePosition,
            t.transitionDuration, link == timeline.links.end() ? -1 : link->second.offset });
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Shows the panel as the gesture tests see it: the test style sheet, 963 x 402, active, 20 ms per pixel, trim handles
// of 6 x 20 pixels, anchors that catch within 5 pixels.
inline void showForGestures(TimelineWidget& panel, const Timeline::Object* timeline)
{
    QApplication::setStartDragDistance(10);
    panel.setStyleSheet(testStyleSheet());
    panel.resize(963, 402);
    panel.show();
    panel.setTimeline(timeline);
    panel.setScale(20); // 20 ms per pixel
    QApplication::setActiveWindow(&panel);
    (void)QTest::qWaitForWindowActive(&panel);
    auto* view = panel.findChild<TimelineGraphicsView*>("timelineView");
    QPixmap handle(6, 20);
    handle.fill(Qt::yellow);
    view->setLeftResizeHandle(handle);
    view->setRightResizeHandle(handle);
    view->setLeftResizeHandleSmall(handle);
    view->setRightResizeHandleSmall(handle);
    view->setMouseAnchorArea(5);
    view->setRectangleSelectionAreaColor(QColor(80, 80, 200, 80));
}

// A mouse that drives a shown timeline panel's window the way the platform does (QTest's window events carry the held
// buttons into the moves), and the places it aims at.
class PanelMouse
{
public:
    explicit PanelMouse(TimelineWidget& panel)
        : driven(panel)
    { }

    TimelineGraphicsView* view() const { return driven.findChild<TimelineGraphicsView*>("timelineView"); }
    TimelineScene* scene() const { return driven.timelineScene(); }
    TimelineScene::ClipItem* item(const Clip* clip) const { return scene()->clipItem(clip); }

    // The window point of a scene point.
    QPoint at(const QPointF& scenePoint) const
    {
        return view()->viewport()->mapTo(&driven, view()->mapFromScene(scenePoint));
    }
    // The middle of a clip item's painted rectangle, `dx` ms right of its start when given.
    QPointF on(const Clip* clip, double dx = -1) const
    {
        const QRectF r = item(clip)->sceneBoundingRect();
        return QPointF(dx < 0 ? r.center().x() : r.left() + dx, r.center().y());
    }
    // The window point in the middle of a trim handle.
    QPoint handleAt(QGraphicsPixmapItem* handle) const
    {
        const QPoint corner = at(handle->scenePos());
        return corner + QPoint(handle->pixmap().width() / 2, handle->pixmap().height() / 2);
    }

    void press(const QPoint& point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(driven.windowHandle(), button, keys, point);
    }
    void move(const QPoint& point) { QTest::mouseMove(driven.windowHandle(), point); }
    void release(const QPoint& point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseRelease(driven.windowHandle(), button, keys, point);
        ControllerWorld::settle();
    }
    // Presses at `from`, moves in `steps` steps to `to`, releases there.
    void drag(const QPoint& from, const QPoint& to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
    }
    void click(const QPoint& point, Qt::KeyboardModifiers keys = {})
    {
        // The modifiers are held through the release, where the framework decides what a click selects.
        press(point, Qt::LeftButton, keys);
        release(point, Qt::LeftButton, keys);
    }

private:
    TimelineWidget& driven;
};

struct GestureStage : PanelMouse
{
    GestureStage()
        : PanelMouse(panel)
        , state(std::make_unique<State::Controller>())
    {
        state->projectsFolder = folder.path() + "/projects";
        // The state controller keeps the history of the timelines it sees arrive.
        world.editor.remove(world.timeline);
        world.timeline = world.editor.addTimeline();
        ControllerWorld::settle();
        showForGestures(panel, world.timeline);
    }
    ~GestureStage()
    {
        panel.setTimeline(nullptr);
        world.editor.remove(world.timeline);
        world.timeline = nullptr;
        ControllerWorld::settle();
        state.reset();
    }

    Object& timeline() const { return *world.timeline; }
    int undoSteps() const { return state->undoStack(world.timeline)->count(); }
    void undo()
    {
        state->undo(world.timeline);
        ControllerWorld::settle();
    }
    void redo()
    {
        state->redo(world.timeline);
        ControllerWorld::settle();
    }
    void edit(const std::function<void(Object&)>& change)
    {
        world.editor.edit(world.timeline, change);
        ControllerWorld::settle();
    }
    long long playhead() const { return markers.marker.position; }
    // Two four-second video clips end to end, the first with a transition of one second: {first, second}.
    std::pair<Clip*, Clip*> clipsWithTransition()
    {
        Clip* a = nullptr;
        Clip* b = nullptr;
        edit([&](Object& e) {
            a = world.clipIn(e, { VideoTrack, 0, 4000 });
            b = world.clipIn(e, { VideoTrack, 4000, 4000 });
        });
        world.editor.editClip(a, [](Clip& c) { c.transition = new Transition::Object(); });
        edit([&](Object& e) { e.clips.at(a).transitionDuration = 1000; });
        return { a, b };
    }

    QTemporaryDir folder;
    ControllerWorld world;
    std::unique_ptr<State::Controller> state;
    MarkerOwner markers;
    TimelineWidget panel;
};

} // namespace TimelineViewTest
