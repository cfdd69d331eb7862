#include "AudioFilter.h"

#include "AudioChunks.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace Korrin {
namespace Proc {

namespace {

constexpr double kWholeSamplesFrom = 64; // input samples to an output sample
constexpr int kLargestTerm = 1 << 18; // of the reduced ratio
// Past this many input samples to an output sample, each output sample stands for over a second of a 48 kHz input, and
// the resampler's low-pass filter leaves nothing of the sound but its mean: silence, for sound. It is given as such,
// without a resampler, whose filter for such ratios swresample refuses ("Filter length too large", past about 250,000).
constexpr double kSilentFrom = 65536;

// The rates that give the resampler the ratio of input to output samples: the input's rate played `speed` times
// faster against the output's, to a thousandth of a sample per second.
//
// Past kWholeSamplesFrom the ratio is rounded to whole input samples. The resampler's filter has about 33 taps for each
// input sample an output sample spans, in each of its phases, and a ratio whose reduced output side is large takes
// 1024 phases: at 2345.68 times that is 77,000 taps a phase, and swresample refuses the memory (a voice-over take
// spoken while the preview barely moved comes out this fast). A whole ratio needs one phase; its pitch is off by under
// 1 % at 64 times, and less beyond.
void ResamplingRates(int inputRate, double speed, int outputRate, int& in, int& out)
{
    const double ratio = static_cast<double>(inputRate) * speed / outputRate;
    if (ratio > kWholeSamplesFrom) {
        in = static_cast<int>(std::min<double>(std::round(ratio), INT32_MAX / 2));
        out = 1;
    } else {
        // Reduced to terms of at most 2^18: swresample fails to make a resampler for many ratios whose reduced terms
        // pass about a million (44,441,977 to 44,100,000, one speed in seven from 0.01 to 64 at 44.1 kHz), and the
        // nearest fraction of such terms is as close to the ratio as those thousandths (a few parts in a million).
        const long long scaledIn = std::llround(static_cast<double>(inputRate) * speed * 1000.0);
        av_reduce(&in, &out, scaledIn, static_cast<long long>(outputRate) * 1000, kLargestTerm);
    }
    // Tiny rates (1 against 2) are legal but make a needlessly poor filter.
    while (std::min(in, out) < 8000 && std::max(in, out) < INT32_MAX / 2) {
        in *= 2;
        out *= 2;
    }
}

} // namespace

AudioFilter::AudioFilter(boost::intrusive_ptr<IStreamAudio> input)
    : m_input(std::move(input))
{
    if (!m_input)
        throw std::invalid_argument("Audio filter: null input");
    m_format = m_input->GetFormatCodec() ? m_input->GetFormatCodec()->Clone() : Conf::IFormatCodecAudio::Create();
}

AudioFilter::~AudioFilter()
{
    av_channel_layout_uninit(&m_output.layout);
}

void AudioFilter::SetSettings(const Settings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (const SettingsFilterAudioVolume* volume = dynamic_cast<const SettingsFilterAudioVolume*>(&settings)) {
        if (!std::isfinite(volume->GetVolume()) || volume->GetVolume() < 0)
            throw std::invalid_argument("Volume filter: the factor must be a finite number, 0 or above");
        m_volume = volume->GetVolume();
    } else if (const SettingsFilterSpeedUp* speed = dynamic_cast<const SettingsFilterSpeedUp*>(&settings)) {
        if (!std::isfinite(speed->GetSpeedUp()) || speed->GetSpeedUp() <= 0)
            throw std::invalid_argument("Speed filter: the factor must be a finite number above 0");
        m_speed = speed->GetSpeedUp();
        m_prepared = false;
    } else {
        throw std::invalid_argument("Audio filter: unsupported settings " + settings.GetClassId());
    }
}

void AudioFilter::SetSampleInfo(const Conf::SampleInfo& info)
{
    // Unknown codes throw here, before anything changes.
    if (info.sampleFormat.format != Conf::SAMPLE_FMT_NONE)
        Conf::SampleFormatToAV(info.sampleFormat.format);
    if (info.channelLayout.layout != Conf::CH_LAYOUT_UNKNOWN) {
        AVChannelLayout layout = Conf::ChannelLayoutToAV(info.channelLayout.layout);
        av_channel_layout_uninit(&layout);
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_asked = info;
    m_prepared = false;
    if (info.sampleFormat.format != Conf::SAMPLE_FMT_NONE)
        m_format->SetSampleFormat(info.sampleFormat.format);
    if (info.channelLayout.layout != Conf::CH_LAYOUT_UNKNOWN)
        m_format->SetChannelLayout(info.channelLayout.layout);
    if (info.sampleRate > 0)
        m_format->GetProperty().SetChildT(
            Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(info.sampleRate));
}

avTime AudioFilter::GetDuration() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::llround(static_cast<double>(m_input->GetDuration()) / m_speed);
}

avTime AudioFilter::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}

void AudioFilter::RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_seekTarget = time < 0 ? 0 : time;
    m_input->RequestSeek(std::llround(static_cast<double>(m_seekTarget) * m_speed), reference);
}

void AudioFilter::DoSeek()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_input->DoSeek();
    // The resampler starts afresh at the new place.
    m_prepared = false;
    m_pending = nullptr;
    m_clockBase = m_seekTarget;
    m_samplesOut = 0;
    m_position = m_seekTarget;
}

Core::Statistic AudioFilter::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("chunks", 0, m_chunksRead);
}

boost::intrusive_ptr<Conf::IFormatCodecAudio> AudioFilter::GetFormatCodec() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_format;
}

long long AudioFilter::SamplesDue() const
{
    const avTime duration = std::llround(static_cast<double>(m_input->GetDuration()) / m_speed);
    if (m_input->GetDuration() <= 0 || m_output.rate <= 0)
        return -1;
    return std::max(0LL, av_rescale(duration - m_clockBase, m_output.rate, AV_TIME_BASE) - m_samplesOut);
}

void AudioFilter::Prepare(const AVFrame& input)
{
    m_resampler.reset();
    m_converted.reset();
    m_silentRatio = 0;
    m_inputSamples = 0;
    m_inputEnded = false;
    m_flushed = false;
    AVChannelLayout inputLayout {};
    if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inputLayout, input.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&inputLayout, &input.ch_layout) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    const AVSampleFormat inputFormat = static_cast<AVSampleFormat>(input.format);

    av_channel_layout_uninit(&m_output.layout);
    m_output.format = m_asked.sampleFormat.format != Conf::SAMPLE_FMT_NONE
        ? Conf::SampleFormatToAV(m_asked.sampleFormat.format)
        : inputFormat;
    m_output.rate = m_asked.sampleRate > 0 ? m_asked.sampleRate : input.sample_rate;
    if (m_asked.channelLayout.layout != Conf::CH_LAYOUT_UNKNOWN)
        m_output.layout = Conf::ChannelLayoutToAV(m_asked.channelLayout.layout);
    else
        av_channel_layout_copy(&m_output.layout, &inputLayout);

    const bool same = m_output.format == inputFormat && m_output.rate == input.sample_rate
        && av_channel_layout_compare(&m_output.layout, &inputLayout) == 0 && m_speed == 1.0;
    if (same) {
        av_channel_layout_uninit(&inputLayout);
        m_prepared = true;
        return;
    }
    const double ratio = static_cast<double>(input.sample_rate) * m_speed / m_output.rate;
    if (ratio > kSilentFrom) {
        av_channel_layout_uninit(&inputLayout);
        m_silentRatio = ratio;
        PrepareConverted();
        return;
    }
    int inRate = 0, outRate = 0;
    ResamplingRates(input.sample_rate, m_speed, m_output.rate, inRate, outRate);
    SwrContext* context = nullptr;
    const int made = swr_alloc_set_opts2(
        &context, &m_output.layout, m_output.format, outRate, &inputLayout, inputFormat, inRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    m_resampler.reset(context);
    // A filter that could not be prepared stays unprepared, with no resampler: the next read tries again with the
    // chunk it reads, and fails the same way instead of reading through a converter that was never made.
    if (made < 0 || swr_init(context) < 0) {
        LOG(WARNING) << "No audio conversion from " << av_get_sample_fmt_name(inputFormat) << ", " << input.sample_rate
                     << " Hz, " << input.ch_layout.nb_channels << " channels to "
                     << av_get_sample_fmt_name(m_output.format) << ", " << m_output.rate << " Hz, "
                     << m_output.layout.nb_channels << " channels";
        m_resampler.reset();
        KORRIN_THROW_FILTER("Can not convert the audio to the description asked for", ERROR_OTHER);
    }
    PrepareConverted();
}

void AudioFilter::PrepareConverted()
{
    m_converted.reset(av_audio_fifo_alloc(m_output.format, m_output.layout.nb_channels, 1));
    if (!m_converted) {
        m_resampler.reset();
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    }
    m_prepared = true;
}

int AudioFilter::Convert(IDataAudio* input, FramePtr& scratch, int most)
{
    const int inSamples = input ? input->GetSampleCount() : 0;
    if (m_silentRatio > 0) {
        const long long before = m_inputSamples;
        m_inputSamples += inSamples;
        const int made = static_cast<int>(std::floor(static_cast<double>(m_inputSamples) / m_silentRatio)
            - std::floor(static_cast<double>(before) / m_silentRatio));
        if (made > 0)
            scratch = AllocateAudio(m_output.format, m_output.rate, m_output.layout, made, true);
        return made;
    }
    const int room = swr_get_out_samples(m_resampler.get(), inSamples);
    if (room < 0)
        KORRIN_THROW_FILTER("Audio conversion failed", ERROR_OTHER);
    if (!scratch || scratch->nb_samples < room)
        scratch = AllocateAudio(m_output.format, m_output.rate, m_output.layout, std::max(room, most), false);
    const int made = swr_convert(m_resampler.get(), scratch->extended_data, std::max(room, most),
        input ? const_cast<const uint8_t**>(input->GetRawFrame()->extended_data) : nullptr, inSamples);
    if (made < 0)
        KORRIN_THROW_FILTER("Audio conversion failed", ERROR_OTHER);
    return made;
}

boost::intrusive_ptr<IDataAudio> AudioFilter::Stamped(FramePtr chunk)
{
    if (m_volume != 1.0)
        ApplyGain(*chunk, m_volume);
    boost::intrusive_ptr<IDataAudio> data = DataFF::AdoptAudio(std::move(chunk));
    const avTime begin = m_clockBase + av_rescale(m_samplesOut, AV_TIME_BASE, m_output.rate);
    m_samplesOut += data->GetSampleCount();
    const avTime end = m_clockBase + av_rescale(m_samplesOut, AV_TIME_BASE, m_output.rate);
    data->SetTime(begin);
    data->SetLength(end - begin);
    m_position = end;
    ++m_chunksRead;
    return data;
}

boost::intrusive_ptr<IDataAudio> AudioFilter::ReadDirect()
{
    boost::intrusive_ptr<IDataAudio> input = NextInput();
    if (!input)
        return nullptr;
    const long long due = SamplesDue();
    if (due == 0)
        return nullptr;
    const AVFrame& raw = *input->GetRawFrame();
    const int count = due > 0 ? static_cast<int>(std::min<long long>(raw.nb_samples, due)) : raw.nb_samples;
    // A copy: the input's chunk may be shared, and the volume changes the samples.
    FramePtr chunk
        = count == raw.nb_samples && m_volume == 1.0 ? FramePtr(av_frame_clone(&raw)) : SliceAudio(raw, 0, count);
    if (!chunk)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    return Stamped(std::move(chunk));
}

boost::intrusive_ptr<IDataAudio> AudioFilter::ReadResampled()
{
    const int most = std::max(1, m_output.rate / 10);
    long long due = SamplesDue();
    if (due == 0)
        return nullptr;
    FramePtr scratch;
    while (av_audio_fifo_size(m_converted.get()) < most && !m_flushed) {
        boost::intrusive_ptr<IDataAudio> input = m_inputEnded ? nullptr : NextInput();
        m_inputEnded = !input;
        const int made = Convert(input.get(), scratch, most);
        if (made > 0
            && av_audio_fifo_write(m_converted.get(), reinterpret_cast<void**>(scratch->extended_data), made) < made)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
        m_flushed = m_inputEnded;
    }
    int count = std::min(av_audio_fifo_size(m_converted.get()), most);
    if (due > 0)
        count = static_cast<int>(std::min<long long>(count, due));
    if (count == 0) {
        // The resampler's last samples may fall a few short of the duration: silence makes it up.
        if (due > 0 && due <= most)
            return Stamped(AllocateAudio(m_output.format, m_output.rate, m_output.layout, static_cast<int>(due), true));
        return nullptr;
    }
    FramePtr chunk = AllocateAudio(m_output.format, m_output.rate, m_output.layout, count, false);
    if (av_audio_fifo_read(m_converted.get(), reinterpret_cast<void**>(chunk->extended_data), count) < count)
        KORRIN_THROW_FILTER("Audio conversion failed", ERROR_OTHER);
    return Stamped(std::move(chunk));
}

boost::intrusive_ptr<IDataAudio> AudioFilter::NextInput()
{
    boost::intrusive_ptr<IDataAudio> input = m_pending ? m_pending : m_input->Read();
    m_pending = nullptr;
    return input;
}

boost::intrusive_ptr<IDataAudio> AudioFilter::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_prepared) {
        // The first chunk tells the input's description; it goes through like every other.
        boost::intrusive_ptr<IDataAudio> first = m_input->Read();
        if (!first)
            return nullptr;
        Prepare(*first->GetRawFrame());
        m_pending = first;
    }
    return m_converted ? ReadResampled() : ReadDirect();
}

} // namespace Proc
} // namespace Korrin
