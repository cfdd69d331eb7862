/*
 * Turns a codec tree into an opened FFmpeg encoder in three steps: FindEncoder() picks the encoder
 * for the codec id, NewEncoderContext() allocates a context and applies the rate settings and the
 * header flag, and OpenEncoder() opens it. Between the last two the caller can fill in what
 * depends on the medium, such as the picture size or sample rate, since an encoder reads its
 * settings when it is opened. Failures leave as exceptions with the layer's error codes.
 */
#include "EncoderSetup.h"

#include "Korrin/Proc/EncoderLookup.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Core/ThreadName.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavutil/error.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Codec ids whose best encoder in Debian's FFmpeg is not the one FFmpeg finds first (or not named like the codec).
struct PreferredEncoder
{
    const char* codecId;
    const char* encoder;
};
const PreferredEncoder kPreferredEncoders[] = {
    { "h264", "libx264" },
    { "hevc", "libx265" },
    { "mp3", "libmp3lame" },
    { "vp8", "libvpx" },
    { "vp9", "libvpx-vp9" },
    { "opus", "libopus" },
    { "vorbis", "libvorbis" },
};

// Our codes 10 and 11 are the MP3 codec's: the program has a text for them only there (and 13 for the rest).
int CodecErrorCode(const std::string& codecId, int mp3Code)
{
    return codecId == Conf::IFormatCodecAudio::CODEC_ID_MP3 ? mp3Code : ERROR_OTHER;
}

const AVCodec* EncoderByName(const char* name, AVMediaType type)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    // An encoder of the other medium counts as not found, so an audio tree naming a video codec
    // gets null.
    return encoder && encoder->type == type ? encoder : nullptr;
}

} // namespace

std::string CodecIdOf(const Core::Property& tree)
{
    return tree[Conf::IFormatCodec::TAG_CODEC_ID].GetString();
}

// Tries the preferred encoder, then one named exactly like the codec id, then whichever FFmpeg has
// registered for that codec. For "hevc" in a build without libx265, the first step gives null, the
// second looks for an encoder called "hevc", and the third goes through the codec's descriptor.
// Null when all three fail or the id is empty.
const AVCodec* LookUpEncoder(const std::string& codecId, AVMediaType type)
{
    const AVCodec* encoder = nullptr;
    for (const PreferredEncoder& preferred : kPreferredEncoders)
        if (codecId == preferred.codecId)
            encoder = EncoderByName(preferred.encoder, type);
    if (!encoder && !codecId.empty())
        encoder = EncoderByName(codecId.c_str(), type);
    if (!encoder && !codecId.empty()) {
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codecId.c_str());
        if (descriptor && descriptor->type == type)
            encoder = avcodec_find_encoder(descriptor->id);
    }
    return encoder;
}

const AVCodec& FindEncoder(const std::string& codecId, AVMediaType type)
{
    const AVCodec* encoder = LookUpEncoder(codecId, type);
    if (!encoder)
        KORRIN_THROW_CODEC(
            "No encoder for the codec \"" + codecId + "\"", CodecErrorCode(codecId, ERROR_NO_ENCODER), codecId);
    return *encoder;
}

CodecContextPtr NewEncoderContext(const AVCodec& encoder, const Core::Property& tree)
{
    CodecContextPtr context(avcodec_alloc_context3(&encoder));
    if (!context)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // A missing bit rate reads as 0, and the lines below then leave the encoder's default alone.
    const long long bitRate = ReadTree([&tree] {
        return tree.ChildExists(Conf::IFormatCodec::TAG_BITRATE) ? tree[Conf::IFormatCodec::TAG_BITRATE].GetInt64()
                                                                 : 0LL;
    });
    const std::string mode = tree[Conf::IFormatCodec::TAG_BITRATE_MODE].GetString();
    if (bitRate < 0)
        KORRIN_THROW_FILTER("Invalid codec settings: a negative bit rate", ERROR_INVALID_FORMAT);
    // None or 0: the encoder's own default (CRF 23 for libx264).
    if (bitRate > 0)
        context->bit_rate = bitRate;
    // A constant rate pins the minimum and maximum to the target, with a buffer of one second:
    // 8000000 bits per second gives 8000000 bits. The buffer size is an int, so larger rates are
    // capped at INT32_MAX.
    if (bitRate > 0
        && (mode == Conf::IFormatCodec::TAG_BITRATE_MODE_CBR
            || mode == Conf::IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO)) {
        context->rc_min_rate = bitRate;
        context->rc_max_rate = bitRate;
        context->rc_buffer_size = static_cast<int>(std::min<long long>(bitRate, INT32_MAX));
    }
    const bool globalHeader = ReadTree([&tree] {
        return tree.ChildExists(Conf::IFormatCodec::TAG_GLOBAL_HEADER)
            && tree[Conf::IFormatCodec::TAG_GLOBAL_HEADER].GetBool();
    });
    // Puts the codec's headers into the context's extradata instead of the key frames, as
    // containers such as MP4 expect; it has to be set before the encoder is opened.
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return context;
}

void OpenEncoder(AVCodecContext& context, const std::string& codecId)
{
    // The encoder's own worker threads, started here, carry the name.
    const Core::ScopedThreadName name("encoder");
    const int opened = avcodec_open2(&context, context.codec, nullptr);
    if (opened < 0) {
        // Running out of memory keeps its own code and is not reported as a refusal by the
        // encoder.
        if (opened == AVERROR(ENOMEM))
            KORRIN_THROW_CODEC("Out of memory", ERROR_OUT_OF_MEMORY, codecId);
        KORRIN_THROW_CODEC(
            std::string("Can not open the encoder ") + context.codec->name + ": " + Core::FFmpegErrorText(opened),
            CodecErrorCode(codecId, ERROR_ENCODER_OPEN), codecId);
    }
}

} // namespace Proc
} // namespace Korrin
