/*
 * Gives an audio stream's samples by index, in one agreed description. SampleReader has an
 * AudioFilter convert the input, gathers the converted chunks in a FIFO and cuts blocks of the
 * asked length from it, seeking only when a request does not continue the last one. SampleClock
 * keeps a base time and a count, and turns them into indexes and times.
 */
#include "SampleReader.h"

#include "AudioChunks.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/FilterException.h"

#include <algorithm>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

Conf::SampleInfo SampleInfoOf(IStreamAudio& stream)
{
    Conf::SampleInfo info;
    const boost::intrusive_ptr<Conf::IFormatCodecAudio> format = stream.GetFormatCodec();
    if (!format)
        return info;
    const Core::Property& tree = format->GetProperty();
    // A rate the record does not state becomes -1, which SampleDescription would refuse.
    const int rate = tree.ChildExists(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE)
        ? static_cast<int>(tree[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64())
        : -1;
    info.Init(format->GetSampleFormat(), rate, format->GetChannelLayout());
    return info;
}

Conf::SampleInfo CompleteSampleInfo(const Conf::SampleInfo& asked, const Conf::SampleInfo& fallback)
{
    Conf::SampleInfo complete = asked;
    complete.ReplaceDefaultsForm(fallback);
    Conf::SampleInfo usual;
    usual.Init(Conf::SAMPLE_FMT_S16, 44100, Conf::CH_LAYOUT_STEREO);
    complete.ReplaceDefaultsForm(usual);
    return complete;
}

SampleDescription::SampleDescription(const Conf::SampleInfo& info)
    : format(Conf::SampleFormatToAV(info.sampleFormat.format))
    , rate(info.sampleRate)
    , layout(Conf::ChannelLayoutToAV(info.channelLayout.layout))
{
    if (rate <= 0)
        throw std::invalid_argument("Sample description without a rate");
}

long long SampleIndex(avTime time, int rate)
{
    return av_rescale(time, rate, AV_TIME_BASE);
}

void SampleClock::Start(avTime time)
{
    m_base = time;
    m_samplesOut = 0;
}

long long SampleClock::Index(int rate) const
{
    // Only the base is rounded; the count is added exactly, so blocks in a row neither overlap nor
    // leave gaps. From 1000000 µs at 48000 Hz, after 1024 samples, the index is 49024.
    return SampleIndex(m_base, rate) + m_samplesOut;
}

avTime SampleClock::TimeAfter(long long count, int rate) const
{
    // Rescales the whole count since the seek, so rounding errors do not add up from block to
    // block. At 44100 Hz, 1024 samples are 23220 µs.
    return m_base + av_rescale(m_samplesOut + count, AV_TIME_BASE, rate);
}

SampleReader::SampleReader(boost::intrusive_ptr<IStreamAudio> stream, const Conf::SampleInfo& description)
    : m_info(description)
    , m_description(description)
    , m_converter(new AudioFilter(std::move(stream)))
    , m_waiting(av_audio_fifo_alloc(m_description.format, m_description.layout.nb_channels, 1))
{
    if (!m_waiting)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    m_converter->SetSampleInfo(description);
}

FramePtr SampleReader::Read(long long first, int count)
{
    if (first != m_next) {
        const avTime time = av_rescale(first, AV_TIME_BASE, m_description.rate);
        // Until the end of this call the position is unknown: if the seek or a read throws, the
        // next Read starts over.
        m_next = -1;
        av_audio_fifo_reset(m_waiting.get());
        m_ended = false;
        // The converter counts from 0 until it is first sought, wherever its input stands: a decoded stream handed
        // out again stands where its last reader left it, so the first read always seeks.
        if (!m_sought || time != m_converter->GetPosition()) {
            m_converter->RequestSeek(time, nullptr);
            m_converter->DoSeek();
            m_sought = true;
        }
    }
    // Chunks come in sizes of the converter's choosing, so what is left over waits for the next
    // call. A null chunk marks the end, and the converter is not asked again before another jump.
    while (av_audio_fifo_size(m_waiting.get()) < count && !m_ended) {
        const boost::intrusive_ptr<IDataAudio> chunk = m_converter->Read();
        m_ended = !chunk;
        if (chunk) {
            AVFrame& raw = *chunk->GetRawFrame();
            if (av_audio_fifo_write(m_waiting.get(), reinterpret_cast<void**>(raw.extended_data), raw.nb_samples)
                < raw.nb_samples)
                KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
        }
    }
    FramePtr samples = AllocateAudio(m_description.format, m_description.rate, m_description.layout, count, true);
    const int available = std::min(av_audio_fifo_size(m_waiting.get()), count);
    if (available > 0
        && av_audio_fifo_read(m_waiting.get(), reinterpret_cast<void**>(samples->extended_data), available) < available)
        KORRIN_THROW_FILTER("Audio reading failed", ERROR_OTHER);
    // Counts the samples asked for, not those available, so reading on past the end continues
    // without a seek.
    m_next = first + count;
    return samples;
}

} // namespace Proc
} // namespace Korrin
