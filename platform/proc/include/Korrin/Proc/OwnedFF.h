// Owning pointers over FFmpeg's objects, each freed with FFmpeg's own free function (for the layer's own libraries).
// Whatever throws between an allocation and the hand-over to its owner frees the object on the way out.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace Korrin {
namespace Proc {

struct FrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecContextFree
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
// For a context opened by avformat_open_input.
struct FormatContextClose
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ScalerFree
{
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextClose>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

// New empty frame and packet; both throw FilterException (code 14) when out of memory.
FramePtr AllocateFrame();
PacketPtr AllocatePacket();

} // namespace Proc
} // namespace Korrin
