// The audio encoder stream: the input converted by the audio filter to the sample rate, layout and sample format the
// encoder takes, cut into the encoder's frame size through a FIFO, then encoded.
#pragma once

#include "AudioFilter.h"
#include "EncodedStream.h"

namespace Korrin {
namespace Proc {

class AudioEncoder final : public EncodedStream
{
public:
    // Opens the encoder (ICodecFactory::CreateAudioEncoder tells the codes it throws).
    AudioEncoder(boost::intrusive_ptr<IStreamAudio> input, const Core::Property& tree);

private:
    ~AudioEncoder() override;

    FramePtr NextFrame() override;

    boost::intrusive_ptr<IFilterAudio> m_converted; // the input in the encoder's sample description
    AVChannelLayout m_layout {}; // the encoder's
    AudioFifoPtr m_fifo; // samples not yet handed to the encoder, for encoders of a fixed frame size
    bool m_inputEnded = false;
    int64_t m_samplesOut = 0; // the next frame's pts, in samples
};

} // namespace Proc
} // namespace Korrin
