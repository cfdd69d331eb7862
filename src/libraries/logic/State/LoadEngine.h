// State::Controller::LoadEngine: one project load. It reads the file when it is made, publishes a load state record
// and waits for the user interface's answers (replacement paths for missing media files, then finish or abort).
// It deletes itself on the event-loop pass after the answer that ends the load; its destructor swaps the loaded
// content into the project timeline, or deletes everything it read. A Qt child of the controller.
// Owns: the record, the timeline read, its clips and their media files until the swap hands the clips over, and the
// strings and pictures read (until it is deleted, after the swap).
#pragma once

#include "logic/State/Controller.h"

#include "State/View.h"
#include "Types/String.h"
#include "serialize/ObjectStorage.h"

#include <QObject>

#include <map>

namespace State {

class Controller::LoadEngine : public QObject, public State::LoadStateView<Timeline::Object>
{
public:
    LoadEngine(Controller& controller, const Timeline::Object* target, const Types::String& path);
    ~LoadEngine() override;

    // Ends a load that can no longer complete (the controller goes): the destructor then discards it.
    void abandon();

protected:
    void changeRequested(
        State::LoadState<Timeline::Object>* current, State::LoadState<Timeline::Object>* requested) override;

private:
    void complete();
    void discard();

    using LoadView = Message::View<State::LoadState<Timeline::Object>>;

    Controller& controller;
    Types::String path;
    std::map<Types::String, Types::String> updatedPaths; // missing path -> replacement; node-stable
    const Timeline::Object* target;
    Timeline::Object* loaded = nullptr;
    Serialize::ObjectStorage storage;
    std::map<Timeline::Clip*, Timeline::ClipTiming> loadedClips;
    State::LoadState<Timeline::Object> loadState;
};

} // namespace State
