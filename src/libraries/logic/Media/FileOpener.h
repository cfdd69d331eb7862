// Media::FileOpener: the executor that describes one media file, or fetches the raw stream of one of its tracks.
// Made by the executor factory, run as a file-opening task; its results are read on the GUI thread once the task
// has finished.
#pragma once

#include "Media/File.h"
#include "Task/Object.h"

#include "Korrin/Proc/IStream.h"

#include <QList>

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Media {

class FileOpener : public Task::Object::Executor
{
public:
    virtual long long fileSize() const = 0; // bytes
    virtual long long fileLength() const = 0; // milliseconds
    virtual std::string fileFormat() const = 0; // the container's name
    virtual QList<Media::File::Track::Video> videoTracks() const = 0;
    virtual QList<Media::File::Track::Audio> audioTracks() const = 0;
    // Null when the opening gave nothing usable.
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const = 0;
    // The index of the track that streamRaw() belongs to.
    virtual int streamRawTrackIndex() const = 0;
    // Why streamRaw() is null, where the opener knows.
    virtual OpenFailure failure() const { return {}; }
};

} // namespace Media
