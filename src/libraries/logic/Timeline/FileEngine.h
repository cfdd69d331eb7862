// Timeline::Controller::FileEngine: hands the media files of clips and of pending file adds to the media controller,
// which owns them, and tells the controller when they open or fail.
//
// Knows: for each file it handed over, the timeline it was added for. It never owns a file: it observes the files it
// adds and sends their remove requests when no clip uses them any more, when a pending add is cancelled or when their
// timeline goes.
// Sends: Timeline::FileAddingNotification once the media side has accepted a file.
// Thread: GUI only. Logs under the controller's name and does not announce itself.
#pragma once

#include "logic/Timeline/Controller.h"

#include "Media/View.h"
#include "Message/Publisher.h"

#include <QMap>

namespace Timeline {

class Controller::FileEngine : public Media::View<Media::File>, public Message::Publisher<FileAddingNotification>
{
public:
    explicit FileEngine(Controller& controller);

    // Records the file's timeline and, unless the media side has it already, hands the file over.
    void addFile(const Media::File* file, const Object* timeline);
    // Sends the remove request of every file recorded for the timeline.
    void removeFiles(const Object* timeline);
    // Sends the file's remove request and forgets it.
    void release(const Media::File* file);
    // Forgets the file without removing it (it stays with the media side).
    void drop(const Media::File* file) { fileTimelines.remove(file); }
    const Object* timelineOf(const Media::File* file) const { return fileTimelines.value(file, nullptr); }

protected:
    void fileAdded(const Media::File* file) override;
    void fileOpened(const Media::File* file) override;
    void fileFailed(const Media::File* file) override;

private:
    Controller& controller;
    QMap<const Media::File*, const Object*> fileTimelines;
};

} // namespace Timeline
