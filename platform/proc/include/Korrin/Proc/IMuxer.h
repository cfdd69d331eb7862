// Muxers: the container side of writing a media file. From CoreManager::GetMuxerFactory() (the factory interface is
// declared with the core manager that hands it out); a stream processor writes through one (IStreamProcessor.h).
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/DataIO.h"
#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/Factories.h"

namespace Korrin {
namespace Proc {

// One container file. It takes its streams when a processor starts writing it, and serves one processor.
class IMuxer : public virtual IRefCountable
{
public:
    // Whether the container wants the codecs' headers once, at its start (Conf::IFormatCodec::TAG_GLOBAL_HEADER of
    // the encoders' trees): true for "mp4", "mov" and "matroska", false for "wav" and "mp3".
    virtual bool NeedsGlobalHeader() const = 0;
};

} // namespace Proc
} // namespace Korrin
