// What the stream processor needs of the codec factory's encoders, and the encoding loop they share: frames from the
// medium's own preparation in, packets in decode order out.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>

namespace Korrin {
namespace Proc {

class IEncodedStream : public IStream
{
public:
    // The opened encoder: its parameters describe the stream to the muxer, its time base the packets' times.
    virtual const AVCodecContext& Codec() const = 0;
    // No more input: the next reads give out what the encoder holds, then null.
    virtual void Finish() = 0;
};

class EncodedStream : public RefCountedObject<IEncodedStream>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override;
    avTime GetPosition() override; // the end of the last packet's presentation
    // The next packet (IDataPacket), its time the decode time in microseconds; null once the encoder is drained.
    // FilterException with code 15 when encoding fails (14 when out of memory).
    boost::intrusive_ptr<IData> ReadStream() override;
    // Encoded streams are read once, from the start: a seek goes nowhere.
    void RequestSeek(avTime, boost::intrusive_ptr<IStream>) override { }
    void DoSeek() override { }
    bool GetSeekResult() override { return false; }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const override { return m_format; }
    Core::Statistic GetStatistic() const override;
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override { }

    const AVCodecContext& Codec() const override { return *m_codec; }
    void Finish() override;

protected:
    explicit EncodedStream(boost::intrusive_ptr<IStream> input);

    // The opened encoder and the record that describes its output.
    void SetEncoder(CodecContextPtr codec, boost::intrusive_ptr<Conf::IFormatCodec> format);
    // The next frame for the encoder, its pts in the encoder's time base; null at the end of the input. Called with
    // the lock held.
    virtual FramePtr NextFrame() = 0;

    mutable std::recursive_mutex m_mutex;

private:
    const boost::intrusive_ptr<IStream> m_input;
    CodecContextPtr m_codec;
    boost::intrusive_ptr<Conf::IFormatCodec> m_format;
    PacketPtr m_packet;
    bool m_finishing = false; // no more input is read
    bool m_draining = false; // the encoder was told the input ended
    bool m_drained = false;
    avTime m_position = 0;
    unsigned long long m_packets = 0;
};

} // namespace Proc
} // namespace Korrin
