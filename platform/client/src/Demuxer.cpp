#include "Demuxer.h"

#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

extern "C" {
#include <libavutil/error.h>
}

namespace Korrin {
namespace ClientAPI {

namespace {

constexpr std::size_t kMaxQueuedPackets = 64;

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

boost::intrusive_ptr<Demuxer> Demuxer::Open(const ioPath& path)
{
    boost::intrusive_ptr<Demuxer> demuxer(new Demuxer);
    demuxer->m_input = std::make_unique<FileInput>(path);

    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    context->pb = demuxer->m_input->Context();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Files a demuxer opens on its own (playlists, references) may only be local files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, path.utf8string().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) // avformat_open_input frees the context on failure
        KORRIN_THROW_FILTER(
            "Can not open \"" + path.utf8string() + "\": " + ErrorText(result), Proc::ERROR_INPUT_CORRUPT);
    demuxer->m_context.reset(context);

    result = avformat_find_stream_info(context, nullptr);
    if (result < 0)
        KORRIN_THROW_FILTER(
            "Can not read \"" + path.utf8string() + "\": " + ErrorText(result), Proc::ERROR_INPUT_CORRUPT);
    if (context->start_time != AV_NOPTS_VALUE)
        demuxer->m_startOffset = context->start_time;
    demuxer->m_queues.resize(context->nb_streams);
    demuxer->m_holders.assign(context->nb_streams, 0);
    return demuxer;
}

bool Demuxer::HasEncryptedPackets()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string name = m_context->iformat->name;
    if (name.rfind("mov", 0) != 0 && name.rfind("matroska", 0) != 0)
        return false;
    // The first packet of each track tells; a track that has none among the first 16 packets counts as clear.
    bool encrypted = false;
    std::vector<bool> seen(m_context->nb_streams, false);
    std::size_t unseen = m_context->nb_streams;
    const Proc::PacketPtr packet = Proc::AllocatePacket();
    for (int i = 0; i < 16 && unseen > 0 && !encrypted && av_read_frame(m_context.get(), packet.get()) >= 0; ++i) {
        const int track = packet->stream_index;
        if (track >= 0 && track < static_cast<int>(seen.size()) && !seen[track]) {
            seen[track] = true;
            --unseen;
            encrypted = av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr) != nullptr;
        }
        av_packet_unref(packet.get());
    }
    const int64_t start = m_context->start_time != AV_NOPTS_VALUE ? m_context->start_time : 0;
    if (avformat_seek_file(m_context.get(), -1, INT64_MIN, start, start, 0) < 0)
        LOG(WARNING) << "Can not go back to the start of " << m_context->url;
    return encrypted;
}

Proc::PacketPtr Demuxer::ReadPacket(int track)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::deque<Proc::PacketPtr>& own = m_queues.at(track);
    if (!own.empty()) {
        Proc::PacketPtr packet = std::move(own.front());
        own.pop_front();
        return packet;
    }
    for (;;) {
        Proc::PacketPtr packet = Proc::AllocatePacket();
        const int result = av_read_frame(m_context.get(), packet.get());
        if (result < 0) {
            if (result != AVERROR_EOF)
                VLOG(1) << "Reading stopped: " << ErrorText(result);
            return nullptr;
        }
        if (packet->stream_index == track)
            return packet;
        const int sibling = packet->stream_index;
        if (sibling >= 0 && sibling < static_cast<int>(m_queues.size()) && m_holders[sibling] > 0
            && m_queues[sibling].size() < kMaxQueuedPackets)
            m_queues[sibling].push_back(std::move(packet));
    }
}

bool Demuxer::Seek(int track, avTime time)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (std::size_t i = 0; i < m_queues.size(); ++i)
        DropQueue(static_cast<int>(i));
    // Transport and program streams have no header and no key frame index: a time search lands on any packet,
    // so their start is their first byte.
    if (time <= 0 && (m_context->iformat->flags & AVFMT_TS_DISCONT)
        && av_seek_frame(m_context.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
        return true;
    const AVStream* stream = m_context->streams[track];
    const int64_t target = av_rescale_q(time + m_startOffset, AVRational { 1, AV_TIME_BASE }, stream->time_base);
    int result = av_seek_frame(m_context.get(), track, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) // formats without an index: any position at or before the target
        result = avformat_seek_file(m_context.get(), track, INT64_MIN, target, target, 0);
    if (result < 0)
        VLOG(1) << "Can not seek track " << track << " to " << time << " us";
    return result >= 0;
}

avTime Demuxer::KeyFrameTime(int track, avTime time)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    AVStream* stream = m_context->streams[track];
    const AVRational microseconds { 1, AV_TIME_BASE };
    const int64_t target = av_rescale_q(time + m_startOffset, microseconds, stream->time_base);
    const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
        return AV_NOPTS_VALUE;
    return av_rescale_q(entry->timestamp, stream->time_base, microseconds) - m_startOffset;
}

void Demuxer::DropQueue(int track)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queues.at(track).clear();
}

void Demuxer::SetHeld(int track, bool held)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_holders.at(track) += held ? 1 : -1;
    if (m_holders.at(track) == 0)
        DropQueue(track);
}

} // namespace ClientAPI
} // namespace Korrin
