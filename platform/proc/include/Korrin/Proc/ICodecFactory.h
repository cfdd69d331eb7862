// Decoders, from CoreManager::GetCodecFactory(). Stateless and callable from any thread.
#pragma once

#include "Korrin/Proc/IStream.h"

#include <string>

namespace Korrin {
namespace Proc {

class ICodecFactory : public virtual IRefCountable
{
public:
    // A seekable stream of the track's frames (a still image gives a one-frame stream). Throws FilterException
    // (code 27) when the track cannot be decoded, std::invalid_argument for a null or foreign raw stream.
    virtual boost::intrusive_ptr<IStreamVideo> CreateVideoDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;
    // Chunks of at most 100 ms in the track's own sample format.
    virtual boost::intrusive_ptr<IStreamAudio> CreateAudioDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;
};

} // namespace Proc
} // namespace Korrin
