// State::Controller::LoadEngine: one project load. It publishes a load state record at once and reads the file on a
// thread of its own (the version check, the archive, the check of the graph read and which media files are not where
// the project says), so that the window goes on meanwhile. The read comes back to the GUI thread as one posted call,
// which marks the record started with the findings; the engine then waits for the user interface's answers
// (replacement paths for missing media files, then finish or abort). It deletes itself on the event-loop pass after
// the answer that ends the load, or after its read came back when the answer came first; its destructor swaps the
// loaded content into the project timeline, or deletes everything it read. A Qt child of the controller.
// Owns: the record; the read, whose thread alone touches it until it has ended: the timeline read, its clips and their
// media files until the swap hands the clips over, and the strings and pictures read (until it is deleted, after the
// swap).
// Thread: the GUI thread, but for the read. The engine is deleted while its read runs only when the controller goes
// (`abandon`), which waits for the read to end; an abort or a finish answered before the read came back takes effect
// when it does.
#pragma once

#include "logic/State/Controller.h"

#include "State/View.h"
#include "Types/String.h"

#include <QObject>

#include <map>
#include <memory>
#include <thread>

namespace State {

class Controller::LoadEngine : public QObject, public State::LoadStateView<Timeline::Object>
{
public:
    LoadEngine(Controller& controller, const Timeline::Object* target, const Types::String& path);
    ~LoadEngine() override;
    LoadEngine(const LoadEngine&) = delete;
    LoadEngine& operator=(const LoadEngine&) = delete;

    // Ends a load that can no longer complete (the controller goes): waits for its read, if it still runs; the
    // destructor then discards it.
    void abandon();
    // Whether the file of a load of `timeline` is still being read.
    bool reads(const Timeline::Object* timeline) const;
    // Gives up a load whose file is still being read, for a later load of the same timeline: it ends without a swap
    // once its read has come back.
    void supersede();

protected:
    void changeRequested(
        State::LoadState<Timeline::Object>* current, State::LoadState<Timeline::Object>* requested) override;

private:
    struct Read;

    // The read is back (on the GUI thread): its findings go into the record, which is marked started.
    void readBack();
    // Waits for the reading thread; the read is the engine's from then on.
    void joinRead();
    void complete();
    void discard();

    using LoadView = Message::View<State::LoadState<Timeline::Object>>;

    Controller& controller;
    Types::String path;
    std::map<Types::String, Types::String> updatedPaths; // missing path -> replacement; node-stable
    const Timeline::Object* target;
    std::unique_ptr<Read> read;
    std::thread reader;
    State::LoadState<Timeline::Object> loadState;
};

} // namespace State
