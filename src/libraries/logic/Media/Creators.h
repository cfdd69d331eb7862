// The creator interfaces through which the media controller obtains its executors; the executor factory implements
// all three. Each creation returns a new executor on the heap that the caller hands on in a task.
#pragma once

#include "logic/Media/Decoders.h"
#include "logic/Media/FileOpener.h"

#include "Types/String.h"

namespace Media {

class ICreatorFileOpener
{
public:
    // The whole file for track index -1; only that track's raw stream for any other index.
    virtual FileOpener* CreateFileOpener(Types::String const& path, int trackIndex) = 0;
    virtual ~ICreatorFileOpener() = default;
};

class ICreatorVideoDecoder
{
public:
    // `decoded` null asks the decoder to decode `raw`; otherwise it only makes the thumbnails from `decoded`.
    virtual VideoDecoder* CreateVideoDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions)
        = 0;
    virtual ~ICreatorVideoDecoder() = default;
};

class ICreatorAudioDecoder
{
public:
    virtual AudioDecoder* CreateAudioDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw) = 0;
    virtual ~ICreatorAudioDecoder() = default;
};

} // namespace Media
