// Wrapping FFmpeg's frames and packets as the layer's data objects (for the layer's own libraries).
#pragma once

#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/OwnedFF.h"

namespace Korrin {
namespace Proc {

// Each takes ownership of what it is given; null throws std::invalid_argument.
struct DataFF
{
    static boost::intrusive_ptr<IDataVideo> AdoptVideo(FramePtr frame);
    static boost::intrusive_ptr<IDataAudio> AdoptAudio(FramePtr frame);
    static boost::intrusive_ptr<IDataPacket> AdoptPacket(PacketPtr packet);
    // A new frame object over the same picture (shared until a writer makes its frame writable), with the frame's
    // time and length.
    static boost::intrusive_ptr<IDataVideo> ShareVideo(IDataVideo& frame);
};

} // namespace Proc
} // namespace Korrin
