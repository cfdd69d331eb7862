// A decoded audio track in its own sample format, in chunks of at most 100 ms. Chunk times follow a sample clock,
// so a seek to t gives a chunk starting exactly at t and the chunks after it join without gaps.
#pragma once

#include "Decoding.h"

#include "Korrin/Proc/SeekableStream.h"

#include <memory>

namespace Korrin {
namespace Proc {

class AudioDecoder final : public SeekableStream<IStreamAudio>
{
public:
    explicit AudioDecoder(boost::intrusive_ptr<IStreamRawFF> raw);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override;

    boost::intrusive_ptr<IDataAudio> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_format; }

private:
    ~AudioDecoder() override = default;

    PacketDecoder& Decoder();
    bool SeekTo(avTime target) override;
    // Makes sure m_frame holds samples not yet handed out; false at the end.
    bool FillFrame();
    FramePtr AllocateChunk(int samples) const;
    avTime ClockTime(long long samples) const;

    const boost::intrusive_ptr<IStreamRawFF> m_raw;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format;
    const avTime m_duration;
    int m_sampleRate = 0;
    std::unique_ptr<PacketDecoder> m_decoder;
    FramePtr m_frame; // decoded samples, of which m_frameOffset are already handed out
    int m_frameOffset = 0;
    long long m_silence = 0; // samples of silence before m_frame: the track starts later than the time sought
    avTime m_clockBase = 0; // time of sample 0 of the clock
    long long m_samplesOut = 0; // samples handed out since m_clockBase
    bool m_atEnd = false;
    bool m_needsReposition = true; // the first read starts with a seek to 0
    unsigned long long m_chunksRead = 0;
};

} // namespace Proc
} // namespace Korrin
