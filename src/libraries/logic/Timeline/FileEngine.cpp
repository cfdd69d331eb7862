#include "logic/Timeline/FileEngine.h"

namespace Timeline {

Controller::FileEngine::FileEngine(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{ }

void Controller::FileEngine::addFile(const Media::File* file, const Object* timeline)
{
    fileTimelines.insert(file, timeline);
    if (fileIsObserved(file))
        return; // a second add would make the media side take the same file twice
    auto add = fileAdd(const_cast<Media::File*>(file));
}

void Controller::FileEngine::removeFiles(const Object* timeline)
{
    for (const Media::File* file : fileTimelines.keys(timeline))
        release(file);
}

void Controller::FileEngine::release(const Media::File* file)
{
    fileTimelines.remove(file);
    if (fileIsObserved(file))
        doRemove(file);
}

void Controller::FileEngine::fileAdded(const Media::File* file)
{
    publish(FileAddingNotification(timelineOf(file), file));
}

void Controller::FileEngine::fileOpened(const Media::File*)
{
    controller.clipAddScheduler.post();
}

void Controller::FileEngine::fileFailed(const Media::File* file)
{
    // The file yields no clip but stays recorded for its timeline, whose removal hands it back: the media side keeps
    // every file it holds, and counts it as work, until then.
    if (controller.pendingFiles.removeAll(file) != 0) {
        controller.filePositions.remove(file);
        controller.fileTracks.remove(file);
    }
    controller.clipAddScheduler.post();
}

} // namespace Timeline
