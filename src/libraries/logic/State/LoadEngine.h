// State::Controller::LoadEngine: one project load. It publishes a load state record at once and reads the file on a
// thread of its own (the version check, the archive, the check of the graph read and which media files are not where
// the project says), so that the window goes on meanwhile. The read comes back to the GUI thread as one posted call,
// which marks the record started with the findings; the engine then waits for the user interface's answers
// (replacement paths for missing media files, then finish or abort). On the event-loop pass after the answer that
// ends the load (or after its read came back when the answer came first) it brings the loaded content into the
// project timeline, or deletes itself and everything it read. A large project comes in slices, each on an event-loop
// pass of its own, so that the window answers meanwhile: the video track from its start, each video clip with the
// clips linked to it, then the other clips; a link comes with the later of its two clips. The timeline's composition
// is held meanwhile and made once, on the pass after the last slice, when the record goes: whoever waits for the
// load's end sees the whole timeline. Between slices the user may edit what has come in: nothing the slices bring is
// recorded for undo, a save first brings in the rest at once, no autosave is written, and a new project or another
// load drops the slices not yet brought in.
// Owns: the record; the read, whose thread alone touches it until it has ended: the timeline read, its clips and their
// media files until a slice hands them over (a file that leaves the timeline while clips of a later slice still play
// it is copied for them), and the strings and pictures read (until it is deleted, after the last slice).
// Thread: the GUI thread, but for the read. The engine is deleted while its read runs only when the controller goes
// (`abandon`), which waits for the read to end; an abort or a finish answered before the read came back takes effect
// when it does.
#pragma once

#include "logic/State/Controller.h"

#include "State/View.h"
#include "Types/String.h"

#include "Korrin/Util/Scheduler.h"

#include <QObject>

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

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
    // Whether slices of a load of `timeline` are still to come.
    bool bringsIn(const Timeline::Object* timeline) const;
    // Brings every slice still to come in at once (a save of the project), then ends.
    void bringInRest();
    // Drops the slices still to come (the project is replaced or closed), then ends.
    void drop();
    // A change of the timeline the slices come into, made between slices by someone else: the clips brought in that
    // left it and the files that left with them are noted.
    void timelineChanged(const Timeline::Object* timeline, const Timeline::Object* old);

protected:
    void changeRequested(
        State::LoadState<Timeline::Object>* current, State::LoadState<Timeline::Object>* requested) override;

private:
    struct Read;

    // The read is back (on the GUI thread): its findings go into the record, which is marked started.
    void readBack();
    // Waits for the reading thread; the read is the engine's from then on.
    void joinRead();
    // The answer that ends the load has come and the read is back: the content comes in, or the engine goes.
    void proceed();
    // Readies the read content for the project (the files count as opened, those found elsewhere get their new paths)
    // and brings in the first slice with the formats.
    bool complete();
    // Brings in the next `slices` slices in one change; ends after the last one.
    void bringIn(std::size_t slices);
    void bringNext();
    // The clips of the next slices, each with the links that their coming completes.
    void gather(std::size_t end, std::map<const Timeline::Clip*, Timeline::ClipTiming>& clips,
        std::map<const Timeline::Clip*, Timeline::Link>& links);
    // Whether a clip of the read has been handed over or dropped already.
    bool handedOrDropped(const Timeline::Clip* clip) const;
    void end();
    // Lets the timeline's composition be brought in step, if the load holds it.
    void release();
    void discard();

    using LoadView = Message::View<State::LoadState<Timeline::Object>>;

    Controller& controller;
    Types::String path;
    std::map<Types::String, Types::String> updatedPaths; // missing path -> replacement; node-stable
    const Timeline::Object* target;
    std::unique_ptr<Read> read;
    std::thread reader;
    State::LoadState<Timeline::Object> loadState;

    enum class Stage {
        Waiting, // for the read or the answers
        Proceeding, // the answer came: the content comes in on the next pass
        Bringing, // slices are still to come
        Ended, // nothing more comes in: the engine goes on the next pass
    };
    Stage stage = Stage::Waiting;
    bool bringing = false; // a slice of this engine is being brought in
    bool holding = false; // the timeline's composition waits for the slices to come
    std::size_t slice = 0; // the next slice of the read's plan
    std::size_t given = 0; // the clips of the plan's order handed over or dropped
    // The clips handed over that are still on the timeline, and the files the media side holds since a slice handed
    // them over.
    std::set<const Timeline::Clip*> present;
    std::set<const Media::File*> handedFiles;
    // Clips handed over before their master: their links, which come with the master.
    std::map<const Timeline::Clip*, Timeline::Link> pendingLinks;
    // Clips of the read that never come in: their master came and went before them.
    std::vector<const Timeline::Clip*> dropped;
    std::map<const Timeline::Clip*, Types::String> names; // of clips whose file was found elsewhere, until handed over
    // Each slice waits for the event loop's next turn, so that input and paint already waiting go first.
    Korrin::Util::Scheduler<LoadEngine> nextSlice;
};

} // namespace State
