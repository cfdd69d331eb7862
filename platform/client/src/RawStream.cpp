#include "RawStream.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

namespace Korrin {
namespace ClientAPI {

RawStream::RawStream(boost::intrusive_ptr<Demuxer> probe, int track, int mediaType,
    boost::intrusive_ptr<Conf::IFormatCodec> format, avTime duration, bool image, Orientation turn)
    : m_probe(std::move(probe))
    , m_track(track)
    , m_mediaType(mediaType)
    , m_format(std::move(format))
    , m_duration(duration)
    , m_image(image)
    , m_turn(turn)
{ }

boost::intrusive_ptr<Proc::IStreamRawFF> RawStream::OpenReader() const
{
    boost::intrusive_ptr<RawStream> reader(
        new RawStream(m_probe, m_track, m_mediaType, m_format, m_duration, m_image, m_turn));
    reader->OpenCursor(); // a file that went away fails here, where the caller asks for the reader
    return reader;
}

void RawStream::OpenCursor()
{
    m_cursor = nullptr;
    boost::intrusive_ptr<Demuxer> cursor = Demuxer::Open(m_probe->Path());
    const AVFormatContext* now = cursor->Context();
    const AVFormatContext* then = m_probe->Context();
    if (now->nb_streams != then->nb_streams
        || now->streams[m_track]->codecpar->codec_id != then->streams[m_track]->codecpar->codec_id)
        KORRIN_THROW_FILTER(
            "\"" + m_probe->Path().utf8string() + "\" changed since it was opened", Proc::ERROR_INPUT_CORRUPT);
    cursor->SelectTrack(m_track);
    cursor->WarnOnceWith(*m_probe);
    m_cursor = cursor;
    m_cursorAtStart = true;
}

Demuxer& RawStream::Cursor()
{
    if (!m_cursor)
        OpenCursor();
    return *m_cursor;
}

boost::intrusive_ptr<Proc::IData> RawStream::ReadStream()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_terminated)
        return nullptr;
    Proc::PacketPtr owned = Cursor().ReadPacket();
    m_cursorAtStart = false;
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
    // The start is where a freshly opened container stands: every format gets there, priming packets with times
    // before 0 included, and so does a damaged file that can not seek at all.
    if (target <= 0) {
        if (!m_cursor || !m_cursorAtStart)
            OpenCursor();
        return true;
    }
    m_cursorAtStart = false;
    return Cursor().Seek(target);
}

avTime RawStream::GetKeyFrameTime(avTime time) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The reading container's index grows as it reads; before the first read the file's own index is the same.
    return m_cursor ? m_cursor->KeyFrameTime(m_track, time) : m_probe->KeyFrameTime(m_track, time);
}

Core::Statistic RawStream::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("packets", 0, m_packetsRead);
}

void RawStream::ReleaseInternalData()
{
    // The container and its file are closed; the next read opens them again at the start, and a seek where it goes.
    // The decoders seek back to where they stood after letting go.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_cursor = nullptr;
    m_cursorAtStart = false;
}

const AVCodecParameters* RawStream::GetCodecParameters() const
{
    return m_probe->Context()->streams[m_track]->codecpar;
}

AVRational RawStream::GetTimeBase() const
{
    return m_probe->Context()->streams[m_track]->time_base;
}

AVRational RawStream::GetFrameRate() const
{
    const AVStream* stream = m_probe->Context()->streams[m_track];
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        return stream->avg_frame_rate;
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
        return stream->r_frame_rate;
    return AVRational { 0, 1 };
}

} // namespace ClientAPI
} // namespace Korrin
