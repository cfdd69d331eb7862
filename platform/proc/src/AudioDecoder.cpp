#include "AudioDecoder.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace Korrin {
namespace Proc {

namespace {

boost::intrusive_ptr<Conf::IFormatCodecAudio> AudioFormatOf(const IStreamRawFF& raw)
{
    boost::intrusive_ptr<Conf::IFormatCodecAudio> format
        = boost::dynamic_pointer_cast<Conf::IFormatCodecAudio>(raw.GetFormatCodec());
    if (!format || raw.GetMediaType() != IStreamRaw::MEDIA_AUDIO)
        throw std::invalid_argument("Audio decoder: the raw stream is not an audio track");
    return format->Clone();
}

constexpr avTime kSeekBackSteps[] = { 0, 1000000, 5000000, -1 };

} // namespace

AudioDecoder::AudioDecoder(boost::intrusive_ptr<IStreamRawFF> raw)
    : m_raw(std::move(raw))
    , m_format(AudioFormatOf(*m_raw))
    , m_duration(m_raw->GetDuration())
{
    const AVCodecContext* context = Decoder().Context();
    m_sampleRate = context->sample_rate;
    if (m_sampleRate <= 0 || context->ch_layout.nb_channels <= 0)
        KORRIN_THROW_FILTER("The audio track has no sample rate or channels", ERROR_INPUT_CORRUPT);
    // The record tells the format the chunks really come in.
    m_format->SetSampleFormat(Conf::SampleFmtRecord::Find(
        std::string(av_get_sample_fmt_name(context->sample_fmt) ? av_get_sample_fmt_name(context->sample_fmt) : "none"))
                                  .format);
    m_format->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(m_sampleRate));
}

PacketDecoder& AudioDecoder::Decoder()
{
    if (!m_decoder)
        m_decoder = std::make_unique<PacketDecoder>(*m_raw, false);
    return *m_decoder;
}

avTime AudioDecoder::ClockTime(long long samples) const
{
    return m_clockBase + av_rescale(samples, AV_TIME_BASE, m_sampleRate);
}

bool AudioDecoder::SeekTo(avTime target)
{
    m_needsReposition = false;
    m_frame.reset();
    m_frameOffset = 0;
    m_silence = 0;
    m_clockBase = target;
    m_samplesOut = 0;
    m_atEnd = target >= m_duration && m_duration > 0;
    if (m_atEnd)
        return false;
    PacketDecoder& decoder = Decoder();
    for (const avTime back : kSeekBackSteps) {
        const avTime from = back < 0 ? 0 : std::max<avTime>(0, target - back);
        m_raw->RequestSeek(from, nullptr);
        m_raw->DoSeek();
        decoder.Flush();
        FramePtr frame = decoder.Next();
        avTime start = frame ? decoder.FrameTime(frame.get()) : 0;
        if ((!frame || (start != AV_NOPTS_VALUE && start > target)) && from > 0)
            continue;
        // Drop whole frames before the target, then the samples of the covering frame before it.
        while (frame) {
            if (start == AV_NOPTS_VALUE)
                start = target;
            const avTime end = start + av_rescale(frame->nb_samples, AV_TIME_BASE, m_sampleRate);
            if (end > target)
                break;
            frame = decoder.Next();
            start = frame ? decoder.FrameTime(frame.get()) : 0;
        }
        if (!frame)
            return false;
        const long long skip = av_rescale(target - start, m_sampleRate, AV_TIME_BASE);
        m_frame = std::move(frame);
        m_frameOffset = static_cast<int>(std::clamp<long long>(skip, 0, m_frame->nb_samples));
        m_silence = std::max<long long>(0, -skip);
        return true;
    }
    return false;
}

bool AudioDecoder::FillFrame()
{
    while (!m_frame || m_frameOffset >= m_frame->nb_samples) {
        m_frameOffset = 0;
        m_frame = Decoder().Next();
        if (!m_frame)
            return false;
    }
    return true;
}

FramePtr AudioDecoder::AllocateChunk(int samples) const
{
    FramePtr chunk = AllocateFrame();
    chunk->format = m_frame->format;
    chunk->sample_rate = m_sampleRate;
    chunk->nb_samples = samples;
    // Reported in the usual layout of its channel count; the samples keep their order.
    av_channel_layout_default(&chunk->ch_layout, m_frame->ch_layout.nb_channels);
    if (av_frame_get_buffer(chunk.get(), 0) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    return chunk;
}

boost::intrusive_ptr<IDataAudio> AudioDecoder::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_terminated || m_atEnd)
        return nullptr;
    if (m_needsReposition)
        SeekTo(m_position);
    if (m_silence <= 0 && !FillFrame())
        return nullptr;

    const int maxChunk = std::max(1, m_sampleRate / 10);
    FramePtr chunk;
    int count = 0;
    if (m_silence > 0) {
        count = static_cast<int>(std::min<long long>(m_silence, maxChunk));
        chunk = AllocateChunk(count);
        av_samples_set_silence(
            chunk->extended_data, 0, count, chunk->ch_layout.nb_channels, static_cast<AVSampleFormat>(chunk->format));
        m_silence -= count;
    } else {
        count = std::min(m_frame->nb_samples - m_frameOffset, maxChunk);
        chunk = AllocateChunk(count);
        av_samples_copy(chunk->extended_data, m_frame->extended_data, 0, m_frameOffset, count,
            m_frame->ch_layout.nb_channels, static_cast<AVSampleFormat>(m_frame->format));
        m_frameOffset += count;
    }

    boost::intrusive_ptr<IDataAudio> data = DataFF::AdoptAudio(std::move(chunk));
    const avTime time = ClockTime(m_samplesOut);
    m_samplesOut += count;
    data->SetTime(time);
    data->SetLength(ClockTime(m_samplesOut) - time);
    m_position = ClockTime(m_samplesOut);
    ++m_chunksRead;
    return data;
}

Core::Statistic AudioDecoder::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("frames", 0, m_chunksRead);
}

void AudioDecoder::ReleaseInternalData()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_frame.reset();
    m_frameOffset = 0;
    m_decoder.reset();
    m_raw->ReleaseInternalData();
    m_needsReposition = true;
}

} // namespace Proc
} // namespace Korrin
