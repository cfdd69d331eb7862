/*
 * Sizes, opens and drives an FFmpeg decoder for one raw stream. PacketDecoder pulls packets from
 * its reader on demand: Next() asks the decoder for a frame first and reads a packet only when the
 * decoder wants more input. Once the raw stream has been sought, Flush() has to come before the
 * following Next(), or buffered pictures and a finished drain would carry over.
 */
#include "Decoding.h"
#include "Microseconds.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/error.h>
}

namespace Korrin {
namespace Proc {

boost::intrusive_ptr<IStreamRawFF> RequireRawFF(const boost::intrusive_ptr<IStreamRaw>& raw)
{
    if (!raw)
        throw std::invalid_argument("Decoder: null raw stream");
    boost::intrusive_ptr<IStreamRawFF> ff(dynamic_cast<IStreamRawFF*>(raw.get()));
    if (!ff)
        throw std::invalid_argument("Decoder: the raw stream was not opened by this library");
    return ff;
}

boost::intrusive_ptr<IStreamRawFF> OwnReader(const IStreamRawFF& raw)
{
    boost::intrusive_ptr<IStreamRawFF> reader = raw.OpenReader();
    if (!reader)
        throw std::invalid_argument("Decoder: the raw stream gives no reader");
    return reader;
}

// Many decoded streams stay open in an editor, and each frame thread holds a codec context and pictures of its own: at
// most 8, all of them for a picture of 1280 x 720 or more, fewer for a smaller one (two for 640 x 360 on 8 cores),
// which decodes many times faster than an export or a preview reads it even so.
int DecoderThreadCount(int width, int height)
{
    const int cores = std::clamp(av_cpu_count(), 1, 8);
    // The area is multiplied as double, so large sizes can not overflow int. 960 x 540 on 8 cores
    // is 0.5625 of the reference area: 8 * 0.5625 = 4.5, rounded up to 5 threads.
    const double share = std::max(0, width) * static_cast<double>(std::max(0, height)) / (1280.0 * 720.0);
    // The lower bound is min(cores, 2) because std::clamp needs bounds in order, also on one core;
    // a size of 0 x 0 ends at that lower bound.
    return std::clamp(static_cast<int>(std::ceil(cores * share)), std::min(cores, 2), cores);
}

// Keeps a reference to `raw`, not ownership: the reader must outlive the decoder.
PacketDecoder::PacketDecoder(IStreamRawFF& raw, bool threaded)
    : m_raw(raw)
{
    const AVCodecParameters* parameters = raw.GetCodecParameters();
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        KORRIN_THROW_FILTER(
            std::string("No decoder for the codec ") + avcodec_get_name(parameters->codec_id), ERROR_INPUT_CORRUPT);
    m_context.reset(avcodec_alloc_context3(codec));
    if (!m_context)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // A failed copy is not thrown here: it skips the open below and ends in the same error as a
    // refused open.
    int result = avcodec_parameters_to_context(m_context.get(), parameters);
    m_context->pkt_timebase = raw.GetTimeBase();
    if (threaded) {
        m_context->thread_count = DecoderThreadCount(parameters->width, parameters->height);
        m_context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (result >= 0) {
        // The codec's worker threads, started here, carry the name.
        const Core::ScopedThreadName name("decoder");
        result = avcodec_open2(m_context.get(), codec, nullptr);
    }
    if (result < 0)
        KORRIN_THROW_FILTER(
            std::string("Can not open the decoder ") + codec->name + ": " + Core::FFmpegErrorText(result),
            ERROR_INPUT_CORRUPT);
}

FramePtr PacketDecoder::Next()
{
    FramePtr frame = AllocateFrame();
    for (;;) {
        const int received = avcodec_receive_frame(m_context.get(), frame.get());
        if (received == 0)
            return frame;
        // A drained decoder that still asks for input has nothing more to give, so that counts as
        // the end too instead of reading the raw stream again.
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && m_drained))
            return nullptr;
        if (received == AVERROR_INVALIDDATA) {
            // A damaged picture: the decoder goes on with the next one.
            LogLoss("a damaged frame");
            continue;
        }
        if (received != AVERROR(EAGAIN))
            KORRIN_THROW_FILTER("Decoding failed: " + Core::FFmpegErrorText(received), ERROR_INPUT_CORRUPT);
        boost::intrusive_ptr<IData> data = m_raw.ReadStream();
        IDataPacket* packet = dynamic_cast<IDataPacket*>(data.get());
        // Set anew for each packet, so full decoding comes back by itself with the first packet at
        // or after m_skipBefore.
        if (packet)
            m_context->skip_frame = m_skipBefore != AV_NOPTS_VALUE && packet->GetTime() < m_skipBefore
                ? AVDISCARD_NONREF
                : AVDISCARD_DEFAULT;
        // The end of the stream, or data that is not a packet, goes in as null, which starts the
        // drain: frames the decoder still holds come out on the next turns.
        const int sent = avcodec_send_packet(m_context.get(), packet ? packet->GetRawPacket() : nullptr);
        if (!packet)
            m_drained = true;
        else if (sent < 0 && sent != AVERROR(EAGAIN))
            LogLoss("a damaged packet (" + Core::FFmpegErrorText(sent) + ")");
    }
}

void PacketDecoder::LogLoss(const std::string& what)
{
    if (m_lossLogged) {
        VLOG(1) << "Skipping " << what;
        return;
    }
    m_lossLogged = true;
    LOG(WARNING) << "Decoding " << avcodec_get_name(m_context->codec_id) << " skips " << what
                 << "; the pictures or sound of it are lost";
}

void PacketDecoder::Flush()
{
    // This also lifts the decoder out of its drained state, so m_drained is reset with it;
    // m_skipBefore and m_lossLogged stay as they are.
    avcodec_flush_buffers(m_context.get());
    m_drained = false;
}

int64_t PacketDecoder::FrameStamp(const AVFrame* frame) const
{
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

avTime PacketDecoder::FrameTime(const AVFrame* frame) const
{
    const int64_t stamp = FrameStamp(frame);
    if (stamp == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    // With a time base of 1/90000 and an offset of 500000, stamp 180000 becomes 2000000 and then
    // 1500000 microseconds.
    return av_rescale_q(stamp, m_raw.GetTimeBase(), kMicroseconds) - m_raw.GetTimeOffset();
}

avTime PacketDecoder::FrameDuration(const AVFrame* frame) const
{
    if (frame->pkt_duration > 0)
        return av_rescale_q(frame->pkt_duration, m_raw.GetTimeBase(), kMicroseconds);
    return 0;
}

} // namespace Proc
} // namespace Korrin
