#include "EncodedStream.h"
#include "Microseconds.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

namespace {

[[noreturn]] void ThrowEncodingError(const AVCodecContext& codec, int code)
{
    KORRIN_THROW_CODEC(std::string("Encoding with ") + codec.codec->name + " failed: " + Core::FFmpegErrorText(code),
        code == AVERROR(ENOMEM) ? ERROR_OUT_OF_MEMORY : ERROR_ENCODING, avcodec_get_name(codec.codec_id));
}

} // namespace

EncodedStream::EncodedStream(boost::intrusive_ptr<IStream> input)
    : m_input(std::move(input))
    , m_packet(AllocatePacket())
{ }

void EncodedStream::SetEncoder(CodecContextPtr codec, boost::intrusive_ptr<Conf::IFormatCodec> format)
{
    m_codec = std::move(codec);
    m_format = std::move(format);
}

avTime EncodedStream::GetDuration() const
{
    return m_input->GetDuration();
}

avTime EncodedStream::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}

Core::Statistic EncodedStream::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("packets", 0, m_packets);
}

void EncodedStream::Finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_finishing = true;
}

boost::intrusive_ptr<IData> EncodedStream::ReadStream()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    while (!m_drained) {
        const int received = avcodec_receive_packet(m_codec.get(), m_packet.get());
        if (received == 0) {
            PacketPtr packet = AllocatePacket();
            av_packet_move_ref(packet.get(), m_packet.get());
            const AVRational timeBase = m_codec->time_base;
            const int64_t decodeTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            const avTime time = decodeTime != AV_NOPTS_VALUE ? av_rescale_q(decodeTime, timeBase, kMicroseconds) : 0;
            const avTime length = av_rescale_q(packet->duration, timeBase, kMicroseconds);
            if (packet->pts != AV_NOPTS_VALUE)
                m_position = std::max(m_position, av_rescale_q(packet->pts, timeBase, kMicroseconds) + length);
            boost::intrusive_ptr<IDataPacket> data = DataFF::AdoptPacket(std::move(packet));
            data->SetTime(time);
            data->SetLength(length);
            ++m_packets;
            return data;
        }
        if (received == AVERROR_EOF) {
            m_drained = true;
            break;
        }
        if (received != AVERROR(EAGAIN) || m_draining)
            ThrowEncodingError(*m_codec, received);
        FramePtr frame = m_finishing ? nullptr : NextFrame();
        m_draining = !frame;
        const int sent = avcodec_send_frame(m_codec.get(), frame.get());
        if (sent < 0 && sent != AVERROR_EOF)
            ThrowEncodingError(*m_codec, sent);
    }
    return nullptr;
}

} // namespace Proc
} // namespace Korrin
