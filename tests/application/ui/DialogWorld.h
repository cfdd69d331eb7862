// The world of the main window's dialogs: the real timeline and project state controllers, a project timeline (which
// is also the project's video and audio format), an editor that builds and reads it as the user interface does, and
// the undo stack of the project. Tests and benchmarks share it.
#pragma once

#include "ControllerWorld.h"

#include "logic/EditorCollection/Controller.h"
#include "logic/State/Controller.h"
#include "logic/Transition/Registrator.h"

#include "EditorCollection/Container.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace DialogTest {

using namespace TimelineTest;

struct DialogWorld
{
    DialogWorld()
        : state(std::make_unique<State::Controller>())
        , timelines(std::make_unique<Timeline::Controller>(std::make_unique<FakeBlankMedia>(blanks)))
    {
        state->projectsFolder = folder.path() + "/projects";
        timeline = editor.addTimeline();
        settle();
    }
    ~DialogWorld()
    {
        editor.remove(timeline);
        settle();
        timelines.reset();
        state.reset();
    }

    static void settle() { ControllerWorld::settle(); }

    // A new clip of the kind its track holds, entered into an edited copy; the controller takes it over.
    Clip* clipIn(Object& edit, const Placement& p, bool still = false, long long source = 0)
    {
        return newClipIn(edit, timeline, p, still, source);
    }
    void edit(const std::function<void(Object&)>& change)
    {
        editor.edit(timeline, change);
        settle();
    }
    void editClip(const Clip* clip, const std::function<void(Clip&)>& change)
    {
        editor.editClip(clip, change);
        settle();
    }
    // The project's output format, as the new-project and settings dialogs change it.
    void setFormat(int width, int height, int resizeMode, int sampleRate, int channelLayout)
    {
        edit([&](Object& e) {
            e.width = width;
            e.height = height;
            e.resizeMode = resizeMode;
            e.sampleRate = sampleRate;
            e.channelLayout = channelLayout;
        });
    }
    const ClipTiming& at(const Clip* clip) const { return timeline->clips.at(clip); }
    int undoSteps() const { return state->undoStack(timeline)->count(); }
    const Media::Video* video() const { return timeline; }
    const Media::Audio* audio() const { return timeline; }

    QTemporaryDir folder;
    Connection::Synchronizer relations;
    FakeBlankMedia::Counts blanks;
    FakeMediaController media;
    FakeCompositionController compositions;
    std::unique_ptr<State::Controller> state;
    std::unique_ptr<Timeline::Controller> timelines;
    Editor editor;
    Object* timeline = nullptr;
};

// The stock transitions as the program has them: the transition collection, the stock container that the transition
// panel asks it to hold, and the stock registered into it.
class StockTransitions : public Message::View<EditorCollection::Container<Transition::Object>>
{
public:
    StockTransitions()
        : Message::Details::Agent("Test::StockTransitions", false)
        , collection(std::make_unique<EditorCollection::Controller<Transition::Object>>())
    {
        container.stock = true;
        doAdd(&container, false);
        Transition::Registrator::instance().registerTransitions();
    }
    ~StockTransitions() override
    {
        if (isObserved(&container))
            doRemove(&container);
    }
    const std::deque<const Transition::Object*>& items() const { return container.items; }

private:
    std::unique_ptr<EditorCollection::Controller<Transition::Object>> collection;
    EditorCollection::Container<Transition::Object> container;
};

} // namespace DialogTest
