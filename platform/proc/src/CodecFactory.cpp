/*
 * Makes the decoders and encoders behind ICodecFactory. Decoder calls ignore their string argument
 * and pass the raw stream through RequireRawFF; encoder calls refuse a null input and hand the
 * property tree to the encoder. The factory keeps no state of its own, so SharedCodecFactory can
 * give the same instance to every caller.
 */
#include "AudioDecoder.h"
#include "AudioEncoder.h"
#include "ProcessingFactories.h"
#include "VideoDecoder.h"
#include "VideoEncoder.h"

#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/RefCountedObject.h"

#include <stdexcept>

namespace Korrin {
namespace Proc {

namespace {

// Every implementation name gives the same software decoders; the encoders are FFmpeg's.
class CodecFactory final : public RefCountedObject<ICodecFactory>
{
public:
    boost::intrusive_ptr<IStreamVideo> CreateVideoDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string&) override
    {
        return new VideoDecoder(RequireRawFF(raw));
    }

    boost::intrusive_ptr<IStreamAudio> CreateAudioDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string&) override
    {
        return new AudioDecoder(RequireRawFF(raw));
    }

    boost::intrusive_ptr<IStream> CreateVideoEncoder(
        boost::intrusive_ptr<IStreamVideo> input, const Core::Property& codecTree) override
    {
        // Tested before the move below, which leaves the local pointer empty.
        if (!input)
            throw std::invalid_argument("Video encoder: null input");
        return new VideoEncoder(std::move(input), codecTree);
    }

    boost::intrusive_ptr<IStream> CreateAudioEncoder(
        boost::intrusive_ptr<IStreamAudio> input, const Core::Property& codecTree) override
    {
        if (!input)
            throw std::invalid_argument("Audio encoder: null input");
        return new AudioEncoder(std::move(input), codecTree);
    }

    boost::intrusive_ptr<IStream> CreateAudioEncoder(
        boost::intrusive_ptr<IStreamAudio> input, const Conf::IFormatCodecAudio& codec) override
    {
        // Goes through the property tree overload, which also does the null check.
        return CreateAudioEncoder(std::move(input), codec.GetProperty());
    }
};

} // namespace

boost::intrusive_ptr<ICodecFactory> SharedCodecFactory()
{
    // Made on the first call, once even if threads race; the static pointer keeps a reference, so
    // callers dropping theirs do not destroy it.
    static const boost::intrusive_ptr<ICodecFactory> factory(new CodecFactory);
    return factory;
}

} // namespace Proc
} // namespace Korrin
