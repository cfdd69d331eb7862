// Shared steps of the decoders: opening FFmpeg's decoder for a raw stream and pulling frames from it.
#pragma once

#include "Korrin/Proc/IStreamRawFF.h"
#include "Korrin/Proc/OwnedFF.h"

#include <string>

namespace Korrin {
namespace Proc {

// The FFmpeg raw stream behind `raw`; std::invalid_argument when it is null or not one of the layer's.
boost::intrusive_ptr<IStreamRawFF> RequireRawFF(const boost::intrusive_ptr<IStreamRaw>& raw);

// A reader of the raw stream's track for one decoder alone (IStreamRawFF::OpenReader()).
boost::intrusive_ptr<IStreamRawFF> OwnReader(const IStreamRawFF& raw);

// The threads a decoder of pictures of this size may use: all cores, at most 8, for 1280 x 720 or more; a share of
// them by its area for a smaller picture, at least two (one on one core).
int DecoderThreadCount(int width, int height);

// Owns an opened decoder and feeds it packets from the raw stream.
class PacketDecoder
{
public:
    // Throws FilterException (code 27) when there is no decoder for the track or it cannot be opened.
    PacketDecoder(IStreamRawFF& raw, bool threaded);

    // The next decoded frame; null at the end. Damaged packets and pictures are skipped, and the first such loss is
    // logged.
    FramePtr Next();
    // After the raw stream was sought: forget everything buffered.
    void Flush();
    // Pictures of packets that start before `time` and that no other picture refers to are not decoded: a seek
    // skips them on its way to the target. AV_NOPTS_VALUE decodes everything.
    void SkipUnreferencedBefore(avTime time) { m_skipBefore = time; }
    const AVCodecContext* Context() const { return m_context.get(); }
    bool AtEnd() const { return m_drained; } // every packet was sent
    // Ticks of the track's time base as the container stamps them, or AV_NOPTS_VALUE.
    int64_t FrameStamp(const AVFrame* frame) const;
    // Microseconds on the source's time line, or AV_NOPTS_VALUE.
    avTime FrameTime(const AVFrame* frame) const;
    avTime FrameDuration(const AVFrame* frame) const;

private:
    void LogLoss(const std::string& what);

    IStreamRawFF& m_raw;
    CodecContextPtr m_context;
    bool m_drained = false;
    bool m_lossLogged = false;
    avTime m_skipBefore = AV_NOPTS_VALUE;
};

} // namespace Proc
} // namespace Korrin
