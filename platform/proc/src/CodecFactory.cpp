#include "AudioDecoder.h"
#include "ProcessingFactories.h"
#include "VideoDecoder.h"

#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/RefCountedObject.h"

namespace Korrin {
namespace Proc {

namespace {

// Every implementation name gives the same software decoders.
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
};

} // namespace

boost::intrusive_ptr<ICodecFactory> SharedCodecFactory()
{
    static const boost::intrusive_ptr<ICodecFactory> factory(new CodecFactory);
    return factory;
}

} // namespace Proc
} // namespace Korrin
