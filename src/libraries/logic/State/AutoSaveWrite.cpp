/*
 * One WriteBundle call runs on a thread started by the constructor, and its outcome is published
 * under a mutex together with the done flag. finished waits for that flag, takeSnapshot relies on
 * it, and stop raises a flag whose address WriteBundle was given, then joins.
 */
#include "logic/State/AutoSaveWrite.h"

#include "serialize/ArchiveTape.h"
#include "serialize/Bundle.h"

#include "Korrin/Core/ThreadName.h"

#include <glog/logging.h>

#include <chrono>
#include <exception>

namespace State {

// In the body the name snapshot means the parameter, already moved from, so the lambda takes its
// pointer from the member.
Controller::AutoSaveWrite::AutoSaveWrite(
    const Types::String& path, std::unique_ptr<Serialize::ArchiveTape> snapshot, quint64 revision)
    : path(path)
    , revision(revision)
    , snapshot(std::move(snapshot))
{
    // The thread works on copies of its own; the result goes into the members under the mutex.
    thread = std::thread([this, target = QString(path), tape = this->snapshot.get()] {
        Korrin::Core::NameThisThread("autosave");
        QString reason;
        bool ok = false;
        try {
            // An exception leaving the thread's function would end the program through
            // std::terminate, so it is turned into a failure text.
            ok = WriteBundle(target, *tape, &reason, &stopping);
        } catch (const std::exception& error) {
            LOG(ERROR) << "State::Controller: writing " << target.toStdString() << " failed: " << error.what();
            reason = QString::fromUtf8(error.what());
        }
        std::lock_guard<std::mutex> lock(mutex);
        written = ok;
        failure = reason;
        done = true;
        ended.notify_all();
    });
}

Controller::AutoSaveWrite::~AutoSaveWrite()
{
    stop();
}

void Controller::AutoSaveWrite::stop()
{
    stopping.store(true);
    // After the first join the thread is no longer joinable, which lets the destructor call stop
    // again.
    if (thread.joinable())
        thread.join();
}

std::unique_ptr<Serialize::ArchiveTape> Controller::AutoSaveWrite::takeSnapshot()
{
    return finished() ? std::move(snapshot) : nullptr;
}

bool Controller::AutoSaveWrite::finished(int milliseconds) const
{
    std::unique_lock<std::mutex> lock(mutex);
    return ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done; });
}

} // namespace State
