#include "RawStream.h"

#include "Korrin/Proc/DataFF.h"

namespace Korrin {
namespace ClientAPI {

RawStream::RawStream(boost::intrusive_ptr<Demuxer> demuxer, int track, int mediaType,
    boost::intrusive_ptr<Conf::IFormatCodec> format, avTime duration, bool image)
    : m_demuxer(std::move(demuxer))
    , m_track(track)
    , m_mediaType(mediaType)
    , m_format(std::move(format))
    , m_duration(duration)
    , m_image(image)
{
    m_demuxer->SetHeld(m_track, true);
}

RawStream::~RawStream()
{
    m_demuxer->SetHeld(m_track, false);
}

boost::intrusive_ptr<Proc::IData> RawStream::ReadStream()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_terminated)
        return nullptr;
    Proc::PacketPtr owned = m_demuxer->ReadPacket(m_track);
    if (!owned)
        return nullptr;
    const AVPacket* packet = owned.get();
    boost::intrusive_ptr<Proc::IDataPacket> data = Proc::DataFF::AdoptPacket(std::move(owned));
    const AVRational timeBase = GetTimeBase();
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE)
        data->SetTime(av_rescale_q(stamp, timeBase, AVRational { 1, AV_TIME_BASE }) - GetTimeOffset());
    data->SetLength(av_rescale_q(packet->duration, timeBase, AVRational { 1, AV_TIME_BASE }));
    m_position = data->GetTime() + data->GetLength();
    ++m_packetsRead;
    return data;
}

bool RawStream::SeekTo(avTime target)
{
    return m_demuxer->Seek(m_track, target);
}

Core::Statistic RawStream::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("packets", 0, m_packetsRead);
}

void RawStream::ReleaseInternalData()
{
    m_demuxer->DropQueue(m_track);
}

const AVCodecParameters* RawStream::GetCodecParameters() const
{
    return m_demuxer->Context()->streams[m_track]->codecpar;
}

AVRational RawStream::GetTimeBase() const
{
    return m_demuxer->Context()->streams[m_track]->time_base;
}

AVRational RawStream::GetFrameRate() const
{
    const AVStream* stream = m_demuxer->Context()->streams[m_track];
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        return stream->avg_frame_rate;
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
        return stream->r_frame_rate;
    return AVRational { 0, 1 };
}

} // namespace ClientAPI
} // namespace Korrin
