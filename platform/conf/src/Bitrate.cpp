/*
 * Works out bit rates in bits per second from a codec's property tree. A stated rate above zero
 * wins; otherwise the video path multiplies pixels per second by a factor for the codec, and the
 * audio path derives a minimum and maximum from the codec id and sample description. The two
 * public audio getters each return one half of that pair. A frame rate or sample rate that can't
 * be read falls back to a fixed default.
 */
#include "Korrin/Conf/Bitrate.h"

#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Korrin {
namespace Conf {

namespace {

// TAG_BITRATE when it is a number above 0, else 0.
long long StatedBitrate(const Core::Property& tree)
{
    try {
        const long long rate = tree[IFormatCodec::TAG_BITRATE].GetInt64();
        return rate > 0 ? rate : 0;
    } catch (const Core::PropertyException&) {
        return 0;
    }
}

// In effect the bits spent per pixel of a frame. The match is exact and case-sensitive, and other
// ids get the highest figure.
double VideoFactor(const std::string& codecId)
{
    if (codecId == "h264")
        return 0.10;
    if (codecId == "vp9")
        return 0.08;
    if (codecId == "mpeg4")
        return 0.15;
    return 0.20;
}

// 30000/1001 gives about 29.97. A zero or negative part falls through to 25, which also rules out
// a division by zero.
double FramesPerSecond(const Core::Property& tree)
{
    try {
        const Core::Ratio rate = tree[IFormatCodecVideo::TAG_FPS].GetRatio();
        if (rate.num > 0 && rate.den > 0)
            return static_cast<double>(rate.num) / static_cast<double>(rate.den);
    } catch (const Core::PropertyException&) { }
    return 25.0;
}

// The PCM bit rate of the tree's sample rate and channels at that many bits per sample.
long long PcmRate(const Core::Property& tree, int bitsPerSample)
{
    long long rate = 0;
    try {
        rate = tree[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64();
    } catch (const Core::PropertyException&) { }
    if (rate <= 0)
        rate = 48000;
    // An unlisted layout name counts as stereo: 48000 Hz, 2 channels and 16 bits make 1536000.
    int channels = LayoutRecord::Find(tree[IFormatCodecAudio::TAG_LAYOUT].GetString()).channels;
    if (channels <= 0)
        channels = 2;
    return rate * channels * bitsPerSample;
}

// Minimum and maximum of an audio codec tree.
std::pair<long long, long long> AudioRange(const Core::Property& tree)
{
    const long long stated = StatedBitrate(tree);
    // A stated rate collapses the range, so minimum and maximum are equal.
    if (stated > 0)
        return { stated, stated };
    const std::string codecId = tree[IFormatCodec::TAG_CODEC_ID].GetString();
    if (codecId.compare(0, 4, "pcm_") == 0) {
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codecId.c_str());
        // A name FFmpeg doesn't know, or a codec without a fixed sample size, gives 0 and is then
        // treated as 16 bits.
        const int bits = descriptor ? av_get_bits_per_sample(descriptor->id) : 0;
        const long long rate = PcmRate(tree, bits > 0 ? bits : 16);
        return { rate, rate };
    }
    if (codecId == "flac") {
        const SampleFmtRecord format = SampleFmtRecord::Find(tree[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString());
        const long long pcm = PcmRate(tree, format.bytesPerSample > 0 ? 8 * format.bytesPerSample : 16);
        // Lossless output varies with the content, hence a span: PCM of 1536000 gives 460800 to
        // 1075200.
        return { std::llround(0.3 * static_cast<double>(pcm)), std::llround(0.7 * static_cast<double>(pcm)) };
    }
    if (codecId == "vorbis" || codecId == "opus")
        return { 64000, 256000 };
    return { 96000, 320000 };
}

} // namespace

long long GetDefaultVideoBitrate(const IFormatCodecVideo& codec)
{
    const Core::Property& tree = codec.GetProperty();
    const long long stated = StatedBitrate(tree);
    if (stated > 0)
        return stated;
    const FrameInfo frame = codec.GetFrameInfo();
    // Widened to double first, so that large sizes can't overflow an integer product.
    const double raw = static_cast<double>(frame.width) * static_cast<double>(frame.height) * FramesPerSecond(tree)
        * VideoFactor(tree[IFormatCodec::TAG_CODEC_ID].GetString());
    // Rounds to whole thousands: vp9 at 640x360 and 25 fps gives 460800, returned as 461000. A
    // missing size gives 0 and ends at the floor below.
    const long long rounded = std::llround(raw / 1000.0) * 1000;
    return rounded < 100000 ? 100000 : rounded;
}

long long GetMinBitrate(const Core::Property& audioCodecTree)
{
    return AudioRange(audioCodecTree).first;
}

long long GetMaxBitrate(const Core::Property& audioCodecTree)
{
    return AudioRange(audioCodecTree).second;
}

} // namespace Conf
} // namespace Korrin
