/*
 * Creates, cuts, scales and mixes blocks of PCM samples held in FFmpeg frames, working on the
 * sample memory directly. A mix runs in two steps that share a vector of doubles:
 * AccumulateSamples adds each weighted chunk to it on a common scale where full level is 1, and
 * StoreSamples converts the totals to the target's own sample type. Clipping waits for that second
 * step, so a running total may pass 1 and come back. ApplyGain works in place on a single chunk
 * without the vector. Planar and packed layouts are both handled, and a sample type without a case
 * throws.
 */
#include "AudioChunks.h"

#include "Korrin/Proc/FilterException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Scales the distance from `offset`, the value that means silence, so unsigned samples keep their
// midpoint. With 8-bit samples and gain 2, 160 gives (160 - 128) * 2 + 128 = 192, while 200 gives
// 272 and is stored as 255.
template <class Sample> void GainIntegers(Sample* samples, long long count, double gain, double offset)
{
    const double low = static_cast<double>(std::numeric_limits<Sample>::min());
    const double high = static_cast<double>(std::numeric_limits<Sample>::max());
    for (long long i = 0; i < count; ++i) {
        const double value = std::round((static_cast<double>(samples[i]) - offset) * gain + offset);
        // The limits are tested before the cast because converting an out-of-range double to an
        // integer is undefined. The test must be >=: the 64-bit maximum rounds up to 2^63 as a
        // double, which no longer fits the type.
        samples[i] = value >= high ? std::numeric_limits<Sample>::max()
            : value <= low         ? std::numeric_limits<Sample>::min()
                                   : static_cast<Sample>(value);
    }
}

// Clipping applies at gain 1 too: a stored 1.2 becomes 1.0.
template <class Sample> void GainFloats(Sample* samples, long long count, double gain)
{
    for (long long i = 0; i < count; ++i)
        samples[i] = static_cast<Sample>(std::clamp(static_cast<double>(samples[i]) * gain, -1.0, 1.0));
}

// The scale and offset that bring a sample type to full scale 1.
template <class Sample> struct FullScale
{
    // The magnitude of the minimum, 32768 for 16 bits, so -32768 maps to exactly -1 and 32767 to
    // just below 1. The cast comes before the minus sign because negating the integer minimum
    // would overflow.
    static constexpr double scale = -static_cast<double>(std::numeric_limits<Sample>::min());
    static constexpr double offset = 0.0;
};
// The general rule would give a scale of 0 here, as the unsigned minimum is 0, and
// AccumulateSamples divides by the scale.
template <> struct FullScale<uint8_t>
{
    static constexpr double scale = 128.0;
    static constexpr double offset = 128.0;
};
// For floating-point types numeric_limits::min() is the smallest positive normal value, not the
// lowest one, so the general rule can't serve.
template <> struct FullScale<float>
{
    static constexpr double scale = 1.0;
    static constexpr double offset = 0.0;
};
template <> struct FullScale<double>
{
    static constexpr double scale = 1.0;
    static constexpr double offset = 0.0;
};

// Calls `work` with the chunk's samples as their own type: once per plane, with the step between a channel's
// samples and the channel of the plane's first sample.
template <class Work> void ForEachPlane(const AVFrame& chunk, Work&& work)
{
    const AVSampleFormat format = static_cast<AVSampleFormat>(chunk.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = chunk.ch_layout.nb_channels;
    for (int plane = 0; plane < (planar ? channels : 1); ++plane) {
        uint8_t* data = chunk.extended_data[plane];
        // For 1024 stereo samples, a planar chunk gives two calls of 1024 values and a packed one
        // a single call of 2048.
        const long long count = static_cast<long long>(chunk.nb_samples) * (planar ? 1 : channels);
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            work(data, count, plane, planar);
            break;
        case AV_SAMPLE_FMT_S16:
            work(reinterpret_cast<int16_t*>(data), count, plane, planar);
            break;
        case AV_SAMPLE_FMT_S32:
            work(reinterpret_cast<int32_t*>(data), count, plane, planar);
            break;
        case AV_SAMPLE_FMT_S64:
            work(reinterpret_cast<int64_t*>(data), count, plane, planar);
            break;
        case AV_SAMPLE_FMT_FLT:
            work(reinterpret_cast<float*>(data), count, plane, planar);
            break;
        case AV_SAMPLE_FMT_DBL:
            work(reinterpret_cast<double*>(data), count, plane, planar);
            break;
        default:
            KORRIN_THROW_FILTER("Can not mix this sample format", ERROR_OTHER);
        }
    }
}

} // namespace

void AccumulateSamples(const AVFrame& chunk, double weight, std::vector<double>& sums)
{
    const int channels = chunk.ch_layout.nb_channels;
    // Grows but never shrinks, and new places start at 0, so chunks of different lengths can be
    // added in turn. Earlier totals stay, so a new mix needs a cleared vector.
    sums.resize(std::max<size_t>(sums.size(), static_cast<size_t>(chunk.nb_samples) * channels), 0.0);
    ForEachPlane(chunk, [&](auto* samples, long long count, int plane, bool planar) {
        using Sample = std::remove_pointer_t<decltype(samples)>;
        const double factor = weight / FullScale<Sample>::scale;
        for (long long i = 0; i < count; ++i) {
            // Plane 1 of a stereo chunk puts its sample 3 at 3 * 2 + 1 = 7; packed samples already
            // lie in this order.
            const size_t at = planar ? static_cast<size_t>(i) * channels + plane : static_cast<size_t>(i);
            sums[at] += (static_cast<double>(samples[i]) - FullScale<Sample>::offset) * factor;
        }
    });
}

void StoreSamples(const std::vector<double>& sums, AVFrame& chunk)
{
    const int channels = chunk.ch_layout.nb_channels;
    // Checked before anything is written, since the loop below indexes the sums unchecked. Surplus
    // sums are ignored.
    if (sums.size() < static_cast<size_t>(chunk.nb_samples) * channels)
        throw std::invalid_argument("StoreSamples: fewer sums than samples");
    ForEachPlane(chunk, [&](auto* samples, long long count, int plane, bool planar) {
        using Sample = std::remove_pointer_t<decltype(samples)>;
        for (long long i = 0; i < count; ++i) {
            const double value = sums[planar ? static_cast<size_t>(i) * channels + plane : static_cast<size_t>(i)];
            if constexpr (std::is_floating_point_v<Sample>) {
                samples[i] = static_cast<Sample>(std::clamp(value, -1.0, 1.0));
            } else {
                const double scaled = std::round(value * FullScale<Sample>::scale + FullScale<Sample>::offset);
                const double low = static_cast<double>(std::numeric_limits<Sample>::min());
                const double high = static_cast<double>(std::numeric_limits<Sample>::max());
                samples[i] = scaled >= high ? std::numeric_limits<Sample>::max()
                    : scaled <= low         ? std::numeric_limits<Sample>::min()
                                            : static_cast<Sample>(scaled);
            }
        }
    });
}

FramePtr AllocateAudio(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout, int samples, bool silent)
{
    FramePtr chunk = AllocateFrame();
    chunk->format = format;
    chunk->sample_rate = sampleRate;
    chunk->nb_samples = samples;
    // The buffer is sized from the format, sample count and layout, so all three must be set
    // first.
    if (av_channel_layout_copy(&chunk->ch_layout, &layout) < 0 || av_frame_get_buffer(chunk.get(), 0) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // Without `silent` the samples are left unset, and the caller has to write them all.
    if (silent)
        av_samples_set_silence(chunk->extended_data, 0, samples, layout.nb_channels, format);
    return chunk;
}

FramePtr SliceAudio(const AVFrame& source, int offset, int count)
{
    FramePtr chunk
        = AllocateAudio(static_cast<AVSampleFormat>(source.format), source.sample_rate, source.ch_layout, count, false);
    if (av_frame_copy_props(chunk.get(), &source) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // The range is not checked here: `offset` + `count` must stay within the source's samples.
    av_samples_copy(chunk->extended_data, source.extended_data, 0, offset, count, source.ch_layout.nb_channels,
        static_cast<AVSampleFormat>(source.format));
    return chunk;
}

// Writes into the frame's own buffer, so any other frame that references the same buffer changes
// too.
void ApplyGain(AVFrame& chunk, double gain)
{
    const AVSampleFormat format = static_cast<AVSampleFormat>(chunk.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? chunk.ch_layout.nb_channels : 1;
    const long long count = static_cast<long long>(chunk.nb_samples) * (planar ? 1 : chunk.ch_layout.nb_channels);
    for (int plane = 0; plane < planes; ++plane) {
        uint8_t* data = chunk.extended_data[plane];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            GainIntegers(data, count, gain, 128.0);
            break;
        case AV_SAMPLE_FMT_S16:
            GainIntegers(reinterpret_cast<int16_t*>(data), count, gain, 0.0);
            break;
        case AV_SAMPLE_FMT_S32:
            GainIntegers(reinterpret_cast<int32_t*>(data), count, gain, 0.0);
            break;
        case AV_SAMPLE_FMT_S64:
            GainIntegers(reinterpret_cast<int64_t*>(data), count, gain, 0.0);
            break;
        case AV_SAMPLE_FMT_FLT:
            GainFloats(reinterpret_cast<float*>(data), count, gain);
            break;
        case AV_SAMPLE_FMT_DBL:
            GainFloats(reinterpret_cast<double*>(data), count, gain);
            break;
        default:
            KORRIN_THROW_FILTER("Can not change the volume of this sample format", ERROR_OTHER);
        }
    }
}

} // namespace Proc
} // namespace Korrin
