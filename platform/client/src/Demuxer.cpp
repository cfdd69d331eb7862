/*
 * Opens a media file through FFmpeg over a custom input and then serves one of two uses:
 * describing the file's tracks, or reading the packets of one track. Open builds the whole object
 * or throws, so callers get a demuxer only once the stream information has been read. A reader
 * calls SelectTrack before ReadPacket or Seek, which work on the stored track; a describing
 * demuxer may spend packets on its probes and then close its file. Times passed in count from the
 * start offset, while packets keep the container's own timestamps.
 */
#include "Demuxer.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/error.h>
}

namespace Korrin {
namespace ClientAPI {

Demuxer::Demuxer(const ioPath& path)
    : m_path(path)
{ }

boost::intrusive_ptr<Demuxer> Demuxer::Open(const ioPath& path)
{
    boost::intrusive_ptr<Demuxer> demuxer(new Demuxer(path));
    demuxer->m_input = std::make_unique<FileInput>(path);

    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    // m_input keeps ownership of this I/O context; the custom I/O flag tells FFmpeg not to close
    // it along with the format context.
    context->pb = demuxer->m_input->Context();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Files a demuxer opens on its own (playlists, references) may only be local files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, path.utf8string().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) // avformat_open_input frees the context on failure
        KORRIN_THROW_FILTER(
            "Can not open \"" + path.utf8string() + "\": " + Core::FFmpegErrorText(result), Proc::ERROR_INPUT_CORRUPT);
    // Ownership passes only after a successful open, because a failed one has already freed the
    // context.
    demuxer->m_context.reset(context);

    result = avformat_find_stream_info(context, nullptr);
    if (result < 0)
        KORRIN_THROW_FILTER(
            "Can not read \"" + path.utf8string() + "\": " + Core::FFmpegErrorText(result), Proc::ERROR_INPUT_CORRUPT);
    if (context->start_time != AV_NOPTS_VALUE)
        demuxer->m_startOffset = context->start_time;
    // From here on FFmpeg's errors about the file are damage met while reading it (a cut Matroska file ends in one).
    Demuxer* self = demuxer.get();
    // The callback holds a plain pointer: a counted one would be a cycle through m_errors and keep
    // the demuxer alive forever.
    demuxer->m_errors = std::make_unique<Core::FFmpegErrorWatch>(
        context, [self](const std::string& message) { self->WarnDamaged(message); });
    return demuxer;
}

bool Demuxer::HasEncryptedPackets()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string name = m_context->iformat->name;
    // FFmpeg names these demuxers by lists such as "mov,mp4,m4a", hence the prefix test. Other
    // containers return before a packet is used up.
    if (name.rfind("mov", 0) != 0 && name.rfind("matroska", 0) != 0)
        return false;
    // The first packet of each track tells; a track that has none among the first 16 packets counts as clear.
    bool encrypted = false;
    std::vector<bool> seen(m_context->nb_streams, false);
    std::size_t unseen = m_context->nb_streams;
    const Proc::PacketPtr packet = Proc::AllocatePacket();
    // The read comes last in the condition, so no further packet is taken once the answer is
    // known.
    for (int i = 0; i < 16 && unseen > 0 && !encrypted && av_read_frame(m_context.get(), packet.get()) >= 0; ++i) {
        const int track = packet->stream_index;
        if (track >= 0 && track < static_cast<int>(seen.size()) && !seen[track]) {
            seen[track] = true;
            --unseen;
            encrypted = av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr) != nullptr;
        }
        av_packet_unref(packet.get());
    }
    return encrypted;
}

void Demuxer::ReadPictureHeader()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Proc::PacketPtr packet = Proc::AllocatePacket();
    if (av_read_frame(m_context.get(), packet.get()) < 0)
        return;
    m_picture = ClientAPI::ReadPictureHeader(packet->data, packet->data ? static_cast<std::size_t>(packet->size) : 0);
    av_packet_unref(packet.get());
}

void Demuxer::CloseFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the file goes; m_context stays, so the track descriptions and KeyFrameTime still work.
    m_input->Close();
}

void Demuxer::SelectTrack(int track)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_track = track;
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        m_context->streams[i]->discard = static_cast<int>(i) == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

Proc::PacketPtr Demuxer::ReadPacket()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (;;) {
        Proc::PacketPtr packet = Proc::AllocatePacket();
        const int result = av_read_frame(m_context.get(), packet.get());
        if (result < 0) {
            if (result != AVERROR_EOF)
                WarnDamaged("reading stopped: " + Core::FFmpegErrorText(result));
            return nullptr;
        }
        // Discarding is only a request to the container's reader, so packets of other tracks can
        // still arrive and are dropped here.
        if (packet->stream_index != m_track)
            continue;
        if (packet->flags & AV_PKT_FLAG_CORRUPT)
            WarnDamaged("a damaged packet");
        return packet;
    }
}

bool Demuxer::Seek(avTime time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const AVStream* stream = m_context->streams[m_track];
    // With a start offset of 1.4 s and a 1/90000 time base, a seek to 2 s becomes 3.4 s, or 306000
    // ticks.
    const int64_t target = av_rescale_q(time + m_startOffset, AVRational { 1, AV_TIME_BASE }, stream->time_base);
    int result = av_seek_frame(m_context.get(), m_track, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) // formats without an index: any position at or before the target
        result = avformat_seek_file(m_context.get(), m_track, INT64_MIN, target, target, 0);
    if (result < 0)
        VLOG(1) << "Can not seek track " << m_track << " of " << m_path.utf8string() << " to " << time << " us";
    return result >= 0;
}

int Demuxer::Rotation(int track) const
{
    const int32_t* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(m_context->streams[track], AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    // The matrix states a counter-clockwise angle; only quarter turns are undone, other angles show as stored.
    double degrees = -std::round(av_display_rotation_get(matrix));
    // Brings the angle into 0 to 359: a matrix of 90 gives -90, then 270. A matrix of 1 gives 359,
    // whose nearest quarter is 360, and the final modulo makes that 0.
    degrees -= 360 * std::floor(degrees / 360 + 0.9 / 360);
    const double quarter = 90 * std::round(degrees / 90);
    if (std::fabs(degrees - quarter) > 1)
        return 0;
    return static_cast<int>(quarter) % 360;
}

avTime Demuxer::KeyFrameTime(int track, avTime time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AVStream* stream = m_context->streams[track];
    const AVRational microseconds { 1, AV_TIME_BASE };
    const int64_t target = av_rescale_q(time + m_startOffset, microseconds, stream->time_base);
    // Looks only at the index in memory and reads no packet, so the position of a reader does not
    // move.
    const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
        return AV_NOPTS_VALUE;
    return av_rescale_q(entry->timestamp, stream->time_base, microseconds) - m_startOffset;
}

void Demuxer::WarnDamaged(const std::string& what)
{
    // ReadPacket calls this with m_mutex held, so it must not lock it. The exchange lets exactly
    // one caller see false, even across demuxers with different mutexes.
    if (m_warned->exchange(true)) {
        VLOG(1) << "Damaged media in \"" << m_path.utf8string() << "\", track " << m_track << ": " << what;
        return;
    }
    LOG(WARNING) << "Damaged media in \"" << m_path.utf8string() << "\", track " << m_track << ": " << what
                 << "; what follows may be lost";
}

} // namespace ClientAPI
} // namespace Korrin
