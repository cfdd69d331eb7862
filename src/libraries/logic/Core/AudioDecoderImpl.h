// Core::AudioDecoderImpl: decodes the raw stream of one audio track. Audio has no thumbnails.
// Runs once on a decoding thread; read on the GUI thread after its task finished. A failure leaves no decoded stream.
#pragma once

#include "logic/Media/Decoders.h"

namespace Core {

class AudioDecoderImpl : public Media::AudioDecoder
{
public:
    explicit AudioDecoderImpl(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw);

    void execute() override;

    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const override { return raw; }
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> streamDecoded() const override { return decoded; }
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> streamPreview(long long) const override { return nullptr; }
    std::set<long long> previewPositions() const override { return {}; }

private:
    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> decoded;
};

} // namespace Core
