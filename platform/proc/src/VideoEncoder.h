// The video encoder stream: the input conformed to the output frame rate by the video filter, each picture converted
// to the encoder's size and pixel format when it differs, then encoded.
#pragma once

#include "EncodedStream.h"
#include "PictureResizer.h"

#include "Korrin/Proc/IStream.h"

namespace Korrin {
namespace Proc {

class VideoEncoder final : public EncodedStream
{
public:
    // Opens the encoder (ICodecFactory::CreateVideoEncoder tells the codes it throws).
    VideoEncoder(boost::intrusive_ptr<IStreamVideo> input, const Core::Property& tree);

private:
    ~VideoEncoder() override;

    FramePtr NextFrame() override;

    boost::intrusive_ptr<IStreamVideo> m_conformed; // the input at the output frame rate
    boost::intrusive_ptr<IDataVideo> m_first; // read at opening when the input's record had no size
    PictureResizer m_converter;
    AVRational m_timeBase { 1, 25 };
    int64_t m_lastPts = AV_NOPTS_VALUE;
};

} // namespace Proc
} // namespace Korrin
