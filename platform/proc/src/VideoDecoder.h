// A decoded video track: frames in time order with exact seeking (the frame covering the target comes next).
// A still picture is one frame lasting the whole duration, decoded once and handed out again after every seek.
// The codec and the file reader are opened at the first read, and let go once the stream has not been read for a
// while (DecoderLease.h): an idle stream holds neither threads nor pictures nor an open file.
#pragma once

#include "DecoderLease.h"
#include "Decoding.h"
#include "PictureTurner.h"

#include "Korrin/Proc/SeekableStream.h"

#include <deque>
#include <memory>

namespace Korrin {
namespace Proc {

class VideoDecoder final : public SeekableStream<IStreamVideo>, private IIdleRelease
{
public:
    // Reads through a reader of its own (IStreamRawFF::OpenReader()); pictures come out turned upright.
    explicit VideoDecoder(boost::intrusive_ptr<IStreamRawFF> raw);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override;

    boost::intrusive_ptr<IDataVideo> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return m_format; }

private:
    ~VideoDecoder() override;

    bool TryReleaseIdle() override;
    // Lets go of the codec, the decoded pictures and the reader; the next read goes on where the stream stood.
    void ReleaseHeld();

    PacketDecoder& Decoder();
    // The next decoded frame, upright; null at the end.
    FramePtr NextUpright();
    // The next decoded frame stamped with its time and length; null at the end.
    FramePtr NextStamped();
    // Decodes ahead until the queue holds `count` frames or the track ends.
    void FillQueue(std::size_t count);
    bool SeekTo(avTime target) override;
    bool CanDecodeForwardTo(avTime target) const;
    // Drops decoded frames up to the one covering the target, which the next read returns.
    bool AdvanceTo(avTime target);
    boost::intrusive_ptr<IDataVideo> ReadStill();
    boost::intrusive_ptr<IDataVideo> Deliver(FramePtr frame);
    void ClearQueue();

    const boost::intrusive_ptr<IStreamRawFF> m_raw;
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format;
    const avTime m_duration;
    const avTime m_nominalLength; // one frame at the track's rate
    std::unique_ptr<PacketDecoder> m_decoder;
    PictureTurner m_turner;
    // Decoded frames not yet read. One frame is kept ahead: a frame lasts until the next one starts, which is what
    // variable-rate files need (their stored frame durations can be wrong).
    std::deque<FramePtr> m_queue;
    FramePtr m_still; // the decoded still picture
    bool m_stillDelivered = false;
    bool m_atEnd = false;
    bool m_needsReposition = false; // internal data was released: go back to m_position before reading
    avTime m_lastEnd = 0;
    unsigned long long m_framesRead = 0;
    DecoderLease m_lease { *this };
};

} // namespace Proc
} // namespace Korrin
