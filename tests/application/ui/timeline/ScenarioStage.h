// A shown timeline panel and edit panel over the real media, timeline and project state controllers, with a
// stand-in for the player's control panel that owns the playback marker, a mouse that drives the panel's window, and
// a log of the requests the scene sends. Files added to the timeline open for real.
#pragma once

#include "DropStage.h"
#include "EditPanel.h"
#include "GestureStage.h"

#include "Media/MediaWorld.h"
#include "MediaFakes.h"

#include "logic/State/Controller.h"
#include "logic/Timeline/Audit.h"
#include "logic/Timeline/Controller.h"

#include "Connection/Synchronizer.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

namespace TimelineViewTest {

struct ScenarioStage : PanelMouse
{
    ScenarioStage()
        : PanelMouse(panel)
        , controller(std::make_unique<Timeline::Controller>(std::make_unique<TimelineTest::FakeBlankMedia>(blanks)))
        , state(std::make_unique<State::Controller>())
    {
        state->projectsFolder = folder.path() + "/projects";
        timeline = editor.addTimeline();
        log = std::make_unique<RequestLog>(timeline);
        ControllerWorld::settle();
        panel.setSupportedFileExtensions({ "*.mp4", "*.png", "*.wav" });
        showForGestures(panel, timeline);
        editPanel.setTimeline(timeline);
        ControllerWorld::settle();
    }
    ~ScenarioStage()
    {
        editPanel.setTimeline(nullptr);
        panel.setTimeline(nullptr);
        log.reset();
        editor.remove(timeline);
        timeline = nullptr;
        ControllerWorld::settle();
        state.reset();
        controller.reset();
    }

    const Object& model() const { return *timeline; }
    // Hangs the playback marker into the timeline's composition, which it has once it holds clips.
    bool attachPlayhead()
    {
        if (!timeline->composition)
            return false;
        markers.attach(timeline->composition);
        ControllerWorld::settle();
        return true;
    }
    int undoSteps() const { return state->undoStack(timeline)->count(); }
    void undo()
    {
        state->undo(timeline);
        ControllerWorld::settle();
    }
    long long playhead() const { return markers.marker.position; }
    QToolButton* button(const char* name) const { return editPanel.findChild<QToolButton*>(name); }
    void select(const std::set<const Clip*>& clips)
    {
        scene()->clearSelection();
        ControllerWorld::settle();
        for (const Clip* clip : clips)
            editor.select(clip);
        ControllerWorld::settle();
    }
    // Runs the event loop until the media side has opened every file and the timeline holds `count` clips.
    bool waitForClips(std::size_t count)
    {
        const bool done = TaskTest::waitUntil([&] { return timeline->clips.size() == count; });
        ControllerWorld::settle();
        return done;
    }

    QTemporaryDir folder;
    Connection::Synchronizer relations; // first built, last gone, like the process's one
    TimelineTest::FakeBlankMedia::Counts blanks;
    MediaTest::MediaWorld media;
    TimelineTest::FakeCompositionController compositions;
    std::unique_ptr<Timeline::Controller> controller;
    std::unique_ptr<State::Controller> state;
    TimelineTest::Editor editor;
    Object* timeline = nullptr;
    std::unique_ptr<RequestLog> log;
    MarkerOwner markers;
    TimelineWidget panel;
    EditPanel editPanel;
};

} // namespace TimelineViewTest
