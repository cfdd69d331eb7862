// The availability controller over the real timeline and state controllers: a project timeline with its
// composition, a player stand-in that owns the composition's position marker, and one probe control per name.
#pragma once

#include "Action/Conditions.h"
#include "Action/ControlAvailabilityController.h"

#include "ControllerWorld.h"

#include "logic/State/Controller.h"

#include "Korrin/Util/UndoHandlerStack.h"

#include <QAction>
#include <QEvent>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace AvailabilityTest {

using namespace TimelineTest;

// Every condition name, as the conditions' own table knows them: a new name gets a probe control in every test.
inline const QStringList& allNames()
{
    static const QStringList names = Action::Conditions::names();
    return names;
}

// The names without those of `gone`.
inline QStringList operator-(QStringList names, const QStringList& gone)
{
    for (const QString& name : gone)
        names.removeAll(name);
    return names;
}

// Stands in for the player: owns the position marker of a composition and moves it.
class Player : public Composition::MarkerView, public Composition::CompositionView
{
public:
    Player()
        : Message::Details::Agent("Test::Player", false)
    { }
    ~Player() override { detach(); }

    void attach(const Composition::Object* composition)
    {
        target = composition;
        Message::View<Composition::Marker>::doAdd(&marker, true);
        auto chain = Message::View<Composition::Object>::change(composition);
        chain.value->markers.insert(&marker);
        chain.value->marker = &marker;
    }
    void detach()
    {
        if (!target)
            return;
        {
            auto chain = Message::View<Composition::Object>::change(target);
            chain.value->markers.erase(&marker);
            chain.value->marker = nullptr;
        }
        Message::View<Composition::Marker>::doRemove(&marker);
        target = nullptr;
    }
    void seek(long long position)
    {
        auto chain = Message::View<Composition::Marker>::change(&marker);
        chain.value->position = position;
    }

    Composition::Marker marker;

private:
    const Composition::Object* target = nullptr;
};

struct AvailabilityWorld
{
    AvailabilityWorld()
        : state(std::make_unique<State::Controller>())
        , timelines(std::make_unique<Timeline::Controller>(std::make_unique<FakeBlankMedia>(blanks)))
        , controller(std::make_unique<Action::ControlAvailabilityController>(&undoStack))
    {
        state->projectsFolder = folder.path() + "/projects";
        timeline = editor.addTimeline();
        controller->setTimeline(timeline);
        settle();
    }
    ~AvailabilityWorld()
    {
        controller.reset();
        player.detach();
        editor.remove(timeline);
        settle();
        timelines.reset();
        state.reset();
    }

    static void settle() { ControllerWorld::settle(); }

    // The project's composition with the player's marker, shown by the controller.
    void showProjectComposition(long long position)
    {
        if (!timeline->composition) // an empty project has none
            return;
        player.attach(timeline->composition);
        player.seek(position);
        controller->setComposition(timeline->composition);
        settle();
    }

    // A new clip on a track (of the kind the track holds), entered into an edited copy.
    Clip* clipIn(Object& edit, const Placement& p) { return newClipIn(edit, timeline, p); }
    void edit(const std::function<void(Object&)>& change)
    {
        editor.edit(timeline, change);
        settle();
    }
    void select(const std::vector<const Clip*>& clips)
    {
        editor.selectOnly(clips);
        settle();
    }

    // One probe action per name, registered with the controller.
    void registerAll()
    {
        for (const QString& name : allNames()) {
            auto* action = new QAction(name, &actionOwner);
            action->setProperty(Action::COND_PROPERTY, name);
            actions[name] = action;
            controller->parse(action);
        }
        settle();
    }
    // The names whose controls are enabled now.
    QStringList enabledNames() const
    {
        QStringList names;
        for (const QString& name : allNames()) {
            if (actions.at(name)->isEnabled())
                names << name;
        }
        return names;
    }

    QTemporaryDir folder;
    Connection::Synchronizer relations;
    FakeBlankMedia::Counts blanks;
    FakeMediaController media;
    FakeCompositionController compositions;
    std::unique_ptr<State::Controller> state;
    std::unique_ptr<Timeline::Controller> timelines;
    Editor editor;
    Player player;
    Korrin::Util::UndoHandlerStack undoStack;
    std::unique_ptr<Action::ControlAvailabilityController> controller;
    Object* timeline = nullptr;
    QObject actionOwner;
    std::map<QString, QAction*> actions;
};

} // namespace AvailabilityTest
