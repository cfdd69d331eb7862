// Opening media files: the container's description and one raw packet stream per track.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/avTime.h"
#include "Korrin/ioPath.h"

#include <boost/intrusive_ptr.hpp>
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

// Whether a picture of `width` x `height` pixels is within what decoding allows. A still whose picture is not reports
// the size its header declares, and gives no frame.
bool PictureFits(unsigned width, unsigned height);
// The largest picture of about the shape of `width` x `height` that fits; {0, 0} when not even one pixel of it does.
std::pair<unsigned, unsigned> LargestFittingPicture(unsigned width, unsigned height);

} // namespace ClientAPI
} // namespace Korrin
