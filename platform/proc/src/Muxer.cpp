#include "Muxer.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <algorithm>
#include <iterator>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

namespace Korrin {
namespace Proc {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& what, int code)
{
    KORRIN_THROW_FFMPEG(what, code == AVERROR(ENOMEM) ? ERROR_OUT_OF_MEMORY : ERROR_MUXING, code);
}

// Containers of one elementary stream: FFmpeg's own muxers refuse a second one only when the header is written.
const char* const kSingleStreamContainers[]
    = { "ac3", "adts", "aiff", "amr", "au", "eac3", "flac", "h264", "hevc", "ivf", "m4v", "mjpeg", "mp2", "mp3",
          "mpeg1video", "mpeg2video", "rawvideo", "s16le", "w64", "wav", "yuv4mpegpipe" };

bool HoldsOneStream(const std::string& container)
{
    return std::find_if(std::begin(kSingleStreamContainers), std::end(kSingleStreamContainers),
               [&container](const char* name) { return container == name; })
        != std::end(kSingleStreamContainers);
}

} // namespace

Muxer::Muxer(const std::string& container, boost::intrusive_ptr<FileOutput> output)
    : m_container(container)
    , m_output(std::move(output))
{
    const AVOutputFormat* format = container.empty() ? nullptr : av_guess_format(container.c_str(), nullptr, nullptr);
    if (!format)
        KORRIN_THROW_FILTER("Unknown container \"" + container + "\"", ERROR_INVALID_FORMAT);
    // Muxers that open files by names of their own (picture sequences, playlists) would not write the output.
    if (format->flags & AVFMT_NOFILE)
        KORRIN_THROW_FILTER("The container \"" + container + "\" does not write one file", ERROR_INVALID_FORMAT);
    if (avformat_alloc_output_context2(&m_context, format, nullptr, nullptr) < 0 || !m_context)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    m_context->pb = m_output->Context();
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The file's own address, for muxers that read their output back (the "faststart" of mp4), and no other.
    m_context->url = av_strdup(m_output->Url().c_str());
    m_context->protocol_whitelist = av_strdup("file");
    if (!m_context->url || !m_context->protocol_whitelist) {
        avformat_free_context(m_context);
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    }
}

Muxer::~Muxer()
{
    Finish(false);
    avformat_free_context(m_context);
}

bool Muxer::NeedsGlobalHeader() const
{
    return (m_context->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

bool Muxer::IsAudioOnly() const
{
    return m_context->oformat->video_codec == AV_CODEC_ID_NONE && m_context->oformat->audio_codec != AV_CODEC_ID_NONE;
}

bool Muxer::Claim()
{
    if (m_claimed)
        return false;
    m_claimed = true;
    return true;
}

int Muxer::AddStream(const AVCodecContext& encoder)
{
    const AVOutputFormat& format = *m_context->oformat;
    const AVMediaType type = encoder.codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
        KORRIN_THROW_FILTER("Only video and audio streams can be written", ERROR_STREAM_TYPE);
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    if ((type == AVMEDIA_TYPE_VIDEO ? format.video_codec : format.audio_codec) == AV_CODEC_ID_NONE)
        KORRIN_THROW_FILTER(
            "The container \"" + m_container + "\" holds no " + kind + " stream", ERROR_TYPE_NOT_IN_CONTAINER);
    if (HoldsOneStream(m_container)) {
        for (unsigned i = 0; i < m_context->nb_streams; ++i)
            if (m_context->streams[i]->codecpar->codec_type == type)
                KORRIN_THROW_FILTER(
                    "The container \"" + m_container + "\" holds one " + kind + " stream", ERROR_TOO_MANY_STREAMS);
    }
    // FFmpeg's answer is 0 for a codec the container can not hold, and below 0 where it does not know (the mp3
    // muxer knows only its cover pictures): then writing the header tells.
    const AVCodecID usual = type == AVMEDIA_TYPE_VIDEO ? format.video_codec : format.audio_codec;
    if (encoder.codec_id != usual && avformat_query_codec(&format, encoder.codec_id, FF_COMPLIANCE_NORMAL) == 0)
        KORRIN_THROW_CODEC(
            "The container \"" + m_container + "\" can not hold the codec " + avcodec_get_name(encoder.codec_id),
            ERROR_CODEC_NOT_IN_CONTAINER, avcodec_get_name(encoder.codec_id));

    AVStream* stream = avformat_new_stream(m_context, nullptr);
    if (!stream)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    if (avcodec_parameters_from_context(stream->codecpar, &encoder) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    stream->time_base = encoder.time_base;
    if (type == AVMEDIA_TYPE_VIDEO) {
        stream->avg_frame_rate = encoder.framerate;
        stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    }
    return stream->index;
}

void Muxer::WriteHeader()
{
    // A container that can not hold times before 0 would have FFmpeg move every stream later by the sound encoder's
    // priming, rounded up to each stream's clock: the pictures then start after the sound, by a whole frame in AVI.
    // There the sound's packets count from its priming instead, so that every stream starts at 0.
    bool withVideo = false;
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        withVideo = withVideo || m_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    m_primingCounted = withVideo && !(m_context->oformat->flags & AVFMT_TS_NEGATIVE);
    const int written = avformat_write_header(m_context, nullptr);
    if (written < 0)
        ThrowWriteError("Can not write the header of the " + m_container + " file", written);
    m_headerWritten = true;
}

void Muxer::WritePacket(AVPacket& packet, AVRational timeBase, int index)
{
    AVStream* stream = m_context->streams[index];
    const AVCodecParameters& parameters = *stream->codecpar;
    if (m_primingCounted && parameters.codec_type == AVMEDIA_TYPE_AUDIO && parameters.initial_padding > 0
        && parameters.sample_rate > 0) {
        const int64_t priming
            = av_rescale_q(parameters.initial_padding, AVRational { 1, parameters.sample_rate }, timeBase);
        if (packet.pts != AV_NOPTS_VALUE)
            packet.pts += priming;
        if (packet.dts != AV_NOPTS_VALUE)
            packet.dts += priming;
    }
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    packet.stream_index = index;
    const int written = av_interleaved_write_frame(m_context, &packet);
    if (written < 0)
        ThrowWriteError("Can not write a packet of the " + m_container + " file", written);
}

void Muxer::Finish(bool complete)
{
    if (m_finished)
        return;
    m_finished = true;
    const int trailer = m_headerWritten ? av_write_trailer(m_context) : 0;
    m_context->pb = nullptr;
    if (!complete) {
        if (trailer < 0)
            LOG(WARNING) << "The trailer of a failed " << m_container << " file: " << Core::FFmpegErrorText(trailer);
        try {
            m_output->Close();
        } catch (const std::exception& error) {
            LOG(WARNING) << error.what();
        }
        return;
    }
    if (trailer < 0) {
        try {
            m_output->Close();
        } catch (const std::exception&) { }
        ThrowWriteError("Can not write the trailer of the " + m_container + " file", trailer);
    }
    m_output->Close();
}

} // namespace Proc
} // namespace Korrin
