// Media::VideoDecoder and Media::AudioDecoder: executors that turn the raw stream of one track into a decoded stream
// (and, for video, thumbnails). Made by the executor factory, run as decoding tasks; their results are read on the
// GUI thread once the task has finished.
#pragma once

#include "Task/Object.h"

#include "Korrin/Proc/IStream.h"

#include <boost/intrusive_ptr.hpp>
#include <set>

namespace Media {

class VideoDecoder : public Task::Object::Executor
{
public:
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const = 0;
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamVideo> streamDecoded() const = 0;
    // The one-frame thumbnail stream of a position (ms); null for a position without one.
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamVideo> streamPreview(long long position) const = 0;
    virtual std::set<long long> previewPositions() const = 0;
};

class AudioDecoder : public Task::Object::Executor
{
public:
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const = 0;
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamAudio> streamDecoded() const = 0;
    // Audio has no thumbnails: null for every position.
    virtual boost::intrusive_ptr<Korrin::Proc::IStreamAudio> streamPreview(long long position) const = 0;
    virtual std::set<long long> previewPositions() const = 0; // empty
};

} // namespace Media
