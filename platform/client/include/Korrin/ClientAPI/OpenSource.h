// Opening media files: the container's description and one raw packet stream per track.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/avTime.h"
#include "Korrin/ioPath.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <utility>

namespace Korrin {
namespace ClientAPI {

class IMediaSource : public virtual IRefCountable
{
public:
    virtual boost::intrusive_ptr<Conf::IFormatFile> GetFormatFile() const = 0;
    // The same number on every opening of an unchanged file; every raw stream reports it too.
    virtual avTime GetDuration() const = 0;
    virtual int GetStreamCount() const = 0;
    virtual boost::intrusive_ptr<Proc::IStreamRaw> GetStream(int index) const = 0; // std::out_of_range if bad
};

// Opens a regular local file (links resolved). Anything else, a missing or unreadable file, or one of an unknown
// format throws Proc::FilterException with code 27. Never blocks on a FIFO or a device. Callable from many threads.
boost::intrusive_ptr<IMediaSource> OpenSource(const ioPath& path);
// Lets go of the shared descriptions of the files that no source or reader is left of, which otherwise stay until the
// next opening of a file: once a project is closed, those of all its files (each holds its demuxer's index and what
// the probe of its first packets kept, a few hundred kilobytes). The number let go. Callable from any thread.
std::size_t ReleaseUnusedDescriptions();

// Whether a picture of `width` x `height` pixels is within what decoding allows. A still whose picture is not reports
// the size its header declares, and gives no frame.
bool PictureFits(unsigned width, unsigned height);
// The largest picture of about the shape of `width` x `height` that fits; {0, 0} when not even one pixel of it does.
std::pair<unsigned, unsigned> LargestFittingPicture(unsigned width, unsigned height);

} // namespace ClientAPI
} // namespace Korrin
