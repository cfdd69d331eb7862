// State::Controller::AutoSaveWrite: one autosave being written: the project's archive taken on the GUI thread when the
// autosave began, formatted, compressed and written into place on a thread of its own, so that the window goes on
// meanwhile.
// Owned by the engine of its timeline, on the GUI thread; the writing thread touches only the snapshot, the path and
// the result, all of its own, and the result is read only once `finished()` says the thread has let go of it.
#pragma once

#include "logic/State/Controller.h"

#include "Types/String.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Serialize {
class ArchiveTape;
}

namespace State {

class Controller::AutoSaveWrite
{
public:
    // Starts writing the snapshot to `path`. `revision` is the engine's at the snapshot.
    AutoSaveWrite(const Types::String& path, std::unique_ptr<Serialize::ArchiveTape> snapshot, quint64 revision);
    ~AutoSaveWrite(); // stops the write
    AutoSaveWrite(const AutoSaveWrite&) = delete;
    AutoSaveWrite& operator=(const AutoSaveWrite&) = delete;

    // Stops the write and waits for its thread, which stops within a piece of the archive, leaving the file as it
    // was, or, once the file is complete, after putting it in place. Then `written` says which.
    void stop();

    // Waits up to `milliseconds` for the thread to finish (0: only looks); whether it did. Only then do `written`
    // and `failure` hold its result.
    bool finished(int milliseconds = 0) const;

    // The snapshot, for the next one to reuse its memory; null while the thread may still read it.
    std::unique_ptr<Serialize::ArchiveTape> takeSnapshot();

    const Types::String path;
    const quint64 revision;
    bool written = false;
    Types::String failure; // why it was not written, in the system's words

private:
    std::unique_ptr<Serialize::ArchiveTape> snapshot;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    bool done = false; // under the mutex
    std::thread thread;
};

} // namespace State
