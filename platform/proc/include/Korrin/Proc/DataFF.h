// Wrapping FFmpeg's frames and packets as the layer's data objects (for the layer's own libraries).
#pragma once

#include "Korrin/Proc/IData.h"

namespace Korrin {
namespace Proc {

// Each takes ownership of what it is given; null throws std::invalid_argument.
struct DataFF
{
    static boost::intrusive_ptr<IDataVideo> AdoptVideo(AVFrame* frame);
    static boost::intrusive_ptr<IDataAudio> AdoptAudio(AVFrame* frame);
    static boost::intrusive_ptr<IDataPacket> AdoptPacket(AVPacket* packet);
};

} // namespace Proc
} // namespace Korrin
