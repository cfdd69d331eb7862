// A timeline controller among fakes of its neighbours, and an editor view that talks to it the way the user
// interface does: add and change requests, the six timeline requests, selection reads. Tests and benchmarks share it.
#pragma once

#include "Editor.h"
#include "MediaFakes.h"
#include "Placement.h"

#include "logic/Timeline/Controller.h"

#include "Connection/Synchronizer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

namespace TimelineTest {

struct ControllerWorld
{
    ControllerWorld()
        : ControllerWorld(std::make_unique<FakeBlankMedia>(blanks))
    { }
    // With the blank-media provider of the program, or another one.
    explicit ControllerWorld(std::unique_ptr<Timeline::BlankMedia> blankMedia)
        : controller(std::make_unique<Timeline::Controller>(std::move(blankMedia)))
    {
        timeline = editor.addTimeline();
    }
    ~ControllerWorld()
    {
        if (timeline)
            editor.remove(timeline);
        controller.reset();
    }

    // Runs the event loop until the deferred calls (zero-interval timers) have had their turn.
    static void settle()
    {
        for (int pass = 0; pass < 6; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    const Composition::Object* composition() const
    {
        const auto all = compositions.compositions();
        return all.empty() ? nullptr : all.front();
    }

    // A new clip of the kind its track holds, entered into an edited copy; the controller takes it over.
    Clip* clipIn(Object& edit, const Placement& p, bool still = false, long long source = 0)
    {
        return newClipIn(edit, timeline, p, still, source);
    }

    const ClipTiming& at(const Clip* clip) const { return timeline->clips.at(clip); }

    Connection::Synchronizer relations; // first built, last gone, like the process's one
    FakeBlankMedia::Counts blanks;
    FakeMediaController media;
    FakeCompositionController compositions;
    std::unique_ptr<Timeline::Controller> controller;
    Editor editor;
    Object* timeline = nullptr;
};

} // namespace TimelineTest
