/*
 * Builds a video encoding stream from a settings tree and feeds it pictures. The constructor
 * settles rate, size and aspect, taking the tree's values before the input's, picks a pixel format
 * the encoder accepts, opens the encoder and hands it to the base class. NextFrame then pulls
 * pictures from the rate filter, converts those that don't match the opened encoder and numbers
 * them in output frames. Both share the converter, the time base and a picture that may be read
 * early.
 */
#include "VideoEncoder.h"
#include "Microseconds.h"

#include "EncoderSetup.h"
#include "VideoFilter.h"

#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/SettingsFilters.h"

#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Pictures prepared ahead of the encoder: enough to cover a slower picture (a transition's, a clip's first), few
// enough to keep large pictures' memory small.
constexpr std::size_t kPicturesAhead = 8;

// The upper bounds matter because the parts end up in an AVRational, whose fields are int.
bool IsRate(const Core::Ratio& rate)
{
    return rate.num > 0 && rate.den > 0 && rate.num <= INT32_MAX && rate.den <= INT32_MAX;
}

// The tree's frame rate; without one (or with "original") the input's, and 25/1 when the input has none either.
Core::Ratio OutputRate(const Core::Property& tree, const Conf::IFormatCodecVideo* input)
{
    const Core::Ratio asked = ReadTree([&tree] {
        return tree.ChildExists(Conf::IFormatCodecVideo::TAG_FPS) ? tree[Conf::IFormatCodecVideo::TAG_FPS].GetRatio()
                                                                  : Core::Ratio();
    });
    if (IsRate(asked))
        return asked;
    // Only the two "not set" values may fall through to the input's rate; another unusable rate is
    // refused, not silently replaced.
    if (asked != Core::Ratio() && asked != SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE)
        KORRIN_THROW_FILTER("Invalid codec settings: a frame rate without two parts above 0", ERROR_INVALID_FORMAT);
    if (input && input->GetProperty().ChildExists(Conf::IFormatCodecVideo::TAG_FPS)) {
        // The input's own rate is just a fallback, so an unreadable or unusable one leads to 25/1
        // instead of an error.
        try {
            const Core::Ratio own = input->GetProperty()[Conf::IFormatCodecVideo::TAG_FPS].GetRatio();
            if (IsRate(own))
                return own;
        } catch (const Core::PropertyException&) { }
    }
    return Core::Ratio { 25, 1 };
}

// A missing tag gives 0, which the constructor takes as "not set". The range is checked on the
// 64-bit value, before the cast could cut it: 65536 passes, 65537 throws.
int TreeSize(const Core::Property& tree, const std::string& tag)
{
    const long long value = ReadTree([&tree, &tag] { return tree.ChildExists(tag) ? tree[tag].GetInt64() : 0LL; });
    if (value < 0 || value > 65536)
        KORRIN_THROW_FILTER("Invalid codec settings: " + tag + " out of range", ERROR_INVALID_FORMAT);
    return static_cast<int>(value);
}

// yuv420p when the encoder takes it (what players expect); else the encoder's best for the input.
AVPixelFormat EncoderPixelFormat(const AVCodec& encoder, AVPixelFormat input)
{
    if (!encoder.pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* format = encoder.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_YUV420P)
            return AV_PIX_FMT_YUV420P;
    // The 0 tells FFmpeg to disregard the input's alpha channel when it weighs the losses.
    return avcodec_find_best_pix_fmt_of_list(encoder.pix_fmts, input, 0, nullptr);
}

} // namespace

VideoEncoder::VideoEncoder(boost::intrusive_ptr<IStreamVideo> input, const Core::Property& tree)
    : EncodedStream(input, kPicturesAhead)
{
    const std::string codecId = CodecIdOf(tree);
    const AVCodec& encoder = FindEncoder(codecId, AVMEDIA_TYPE_VIDEO);
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> inputFormat = input->GetFormatCodec();

    const Core::Ratio rate = OutputRate(tree, inputFormat.get());
    AVRational frameRate { 0, 1 };
    // Reduces the rate before it is inverted: 50/2 becomes 25/1 and the time base 1/25, so one
    // tick is one output frame.
    av_reduce(&frameRate.num, &frameRate.den, rate.num, rate.den, INT32_MAX);
    m_timeBase = av_inv_q(frameRate);
    boost::intrusive_ptr<VideoFilter> conformed(new VideoFilter(input));
    // Must be set before the first read below. The filter then gives one picture per rate slot,
    // repeating a picture that covers several slots and passing over one that covers none.
    conformed->SetSettings(SettingsFilterFrameRate(frameRate.num, frameRate.den));
    m_conformed = conformed;

    Conf::FrameInfo size = inputFormat ? inputFormat->GetFrameInfo() : Conf::FrameInfo();
    AVPixelFormat inputPixels = AV_PIX_FMT_YUV420P;
    // This read takes the picture out of the filter, so it is kept in m_first for NextFrame;
    // otherwise the output would lose its first picture.
    if (size.width == 0 || size.height == 0) {
        // A record without the size: the first picture tells it.
        m_first = m_conformed->Read();
        if (!m_first)
            KORRIN_THROW_FILTER("The video to encode has no picture and no size", ERROR_INVALID_FORMAT);
        size.width = m_first->GetWidth();
        size.height = m_first->GetHeight();
        inputPixels = static_cast<AVPixelFormat>(m_first->GetRawFrame()->format);
    }
    const int width = TreeSize(tree, Conf::IFormatCodecVideo::TAG_WIDTH);
    const int height = TreeSize(tree, Conf::IFormatCodecVideo::TAG_HEIGHT);
    const int aspectX = TreeSize(tree, Conf::IFormatCodecVideo::TAG_ASPECT_X);
    const int aspectY = TreeSize(tree, Conf::IFormatCodecVideo::TAG_ASPECT_Y);
    SettingsResizer target;
    target.resizeKind = SettingsResizer::KIND_SCALE;
    target.resizeMethod = SettingsResizer::METHOD_STRETCH;
    // Width and height fall back separately: a tree with only width 640 and a 1920x1080 input give
    // 640x1080. The aspect falls back as a pair, so one part alone is ignored.
    target.outputWidth = width > 0 ? width : static_cast<int>(size.width);
    target.outputHeight = height > 0 ? height : static_cast<int>(size.height);
    target.aspectNum = aspectX > 0 && aspectY > 0 ? aspectX : static_cast<int>(size.aspectX);
    target.aspectDen = aspectX > 0 && aspectY > 0 ? aspectY : static_cast<int>(size.aspectY);
    m_converter.Configure(target);
    m_converter.SetOutputFormat(EncoderPixelFormat(encoder, inputPixels));

    CodecContextPtr context = NewEncoderContext(encoder, tree);
    context->width = target.outputWidth;
    context->height = target.outputHeight;
    context->sample_aspect_ratio = AVRational { target.aspectNum, target.aspectDen };
    // Taken from the converter, so converted pictures have the format the encoder was opened with.
    context->pix_fmt = m_converter.OutputFormat();
    context->time_base = m_timeBase;
    context->framerate = frameRate;
    context->thread_count = 0; // as many as the encoder finds useful
    OpenEncoder(*context, codecId);

    boost::intrusive_ptr<Conf::IFormatCodecVideo> format = Conf::IFormatCodecVideo::Create();
    // Filled in after opening, so the bit rate is the one the context then holds. The context must
    // not be used here once SetEncoder has taken it.
    format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string(avcodec_get_name(encoder.id)));
    format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_BITRATE, static_cast<long long>(context->bit_rate));
    format->InitByFrameAspect(static_cast<unsigned>(target.outputWidth), static_cast<unsigned>(target.outputHeight),
        static_cast<unsigned>(target.aspectNum), static_cast<unsigned>(target.aspectDen));
    format->SetFrameRate(frameRate.num, frameRate.den);
    SetEncoder(std::move(context), format);
}

VideoEncoder::~VideoEncoder()
{
    // Must happen here: the base destructor runs after this class's members are gone, and
    // NextFrame uses them.
    StopThreads();
}

FramePtr VideoEncoder::NextFrame()
{
    // The picture read at opening goes out first and once; clearing m_first sends later calls to
    // the filter.
    boost::intrusive_ptr<IDataVideo> picture = m_first ? m_first : m_conformed->Read();
    m_first = nullptr;
    if (!picture)
        return nullptr;
    const AVFrame& raw = *picture->GetRawFrame();
    const AVCodecContext& codec = Codec();
    FramePtr frame;
    if (raw.format == codec.pix_fmt && raw.width == codec.width && raw.height == codec.height) {
        // The clone shares the pixels but has its own fields, so the changes below leave the input
        // picture's fields alone.
        frame.reset(av_frame_clone(&raw));
        if (!frame)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    } else {
        // The clone keeps its own reference to the pixels, as the resized picture may go at the
        // end of this statement.
        frame.reset(av_frame_clone(m_converter.Resize(*picture)->GetRawFrame()));
        if (!frame)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    }
    frame->sample_aspect_ratio = codec.sample_aspect_ratio;
    // The encoder chooses its own picture types: a decoded key frame forces none.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    // Rounds to the nearest frame number: at 25 fps, 41000 microseconds is 1.025 ticks, so 1.
    int64_t pts = av_rescale_q_rnd(picture->GetTime(), kMicroseconds, m_timeBase,
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    // Encoders need rising timestamps. If two pictures both round to 1, the second gets 2; the
    // first picture has nothing to be compared with.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        pts = m_lastPts + 1;
    frame->pts = pts;
    m_lastPts = pts;
    return frame;
}

} // namespace Proc
} // namespace Korrin
