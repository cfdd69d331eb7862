#include "AudioDecoder.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

extern "C" {
#include <libavcodec/codec_desc.h>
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

// Enough for the codecs whose state spans several frames: an MP3 bit reservoir, overlapping transforms.
constexpr avTime kLeastPreRoll = 200000;

// A codec's stated pre-roll (Opus: 80 ms) is where its output sounds right again. Its predicted state (Opus halves
// the error of its band energies with every frame) meets that of a decode from the start, to the float's rounding,
// only about eight times as far back.
constexpr avTime kSettling = 8;

// What a seek decodes and drops before its target: nothing for codecs whose every frame stands alone.
avTime PreRollOf(const AVCodecParameters& parameters)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
    if (descriptor && (descriptor->props & AV_CODEC_PROP_LOSSLESS))
        return 0;
    const avTime stated = parameters.seek_preroll > 0 && parameters.sample_rate > 0
        ? av_rescale(parameters.seek_preroll, AV_TIME_BASE, parameters.sample_rate)
        : 0;
    return std::max(kLeastPreRoll, kSettling * stated);
}

} // namespace

AudioDecoder::AudioDecoder(boost::intrusive_ptr<IStreamRawFF> raw)
    : m_raw(OwnReader(*raw))
    , m_format(AudioFormatOf(*m_raw))
    , m_duration(m_raw->GetDuration())
{
    const AVCodecContext* context = Decoder().Context();
    m_sampleRate = context->sample_rate;
    if (m_sampleRate <= 0 || context->ch_layout.nb_channels <= 0)
        KORRIN_THROW_FILTER("The audio track has no sample rate or channels", ERROR_INPUT_CORRUPT);
    // The record tells the format the chunks really come in.
    const char* sampleFormat = av_get_sample_fmt_name(context->sample_fmt);
    m_format->SetSampleFormat(Conf::SampleFmtRecord::Find(std::string(sampleFormat ? sampleFormat : "none")).format);
    m_format->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(m_sampleRate));

    m_preRoll = PreRollOf(*m_raw->GetCodecParameters());
    const AVRational timeBase = m_raw->GetTimeBase();
    const long long tick = timeBase.den > 0 ? av_rescale(timeBase.num, m_sampleRate, timeBase.den) : 0;
    m_stampTolerance = 2 * std::max(1LL, tick) + 2;
    // Stamps that name every sample need no grid.
    m_gridLearned = timeBase.den > 0 && static_cast<long long>(timeBase.num) * m_sampleRate <= timeBase.den;
    m_stamps = FrameStamps(timeBase, m_sampleRate, m_raw->GetCodecParameters()->frame_size);
    // Opened again at the first read.
    m_decoder.reset();
    m_raw->ReleaseInternalData();
}

AudioDecoder::~AudioDecoder()
{
    m_lease.Forget(); // first: a release under way ends before the members go
}

bool AudioDecoder::TryReleaseIdle()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    ReleaseInternalData();
    return true;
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

void AudioDecoder::Restart(avTime from)
{
    m_raw->RequestSeek(from, nullptr); // a time before 0 is the start
    m_raw->DoSeek();
    // A fresh decoder, as the first read had: a flushed one keeps some state of what it decoded before, so what a
    // seek gives would depend on what was read before it.
    m_decoder.reset();
    m_counting = false;
    m_framesSinceStart = from <= 0 ? 0 : -1;
}

long long AudioDecoder::StampedPosition(const AVFrame* frame, long long fallback) const
{
    const avTime time = m_decoder->FrameTime(frame);
    return time == AV_NOPTS_VALUE ? fallback : av_rescale(time, m_sampleRate, AV_TIME_BASE);
}

FramePtr AudioDecoder::DecodeNext(long long& position)
{
    FramePtr frame = Decoder().Next();
    if (!frame)
        return nullptr;
    const int64_t stamp = m_decoder->FrameStamp(frame.get());
    const long long stamped = StampedPosition(frame.get(), m_counting ? m_nextPosition : 0);
    const std::optional<long long> counted
        = m_counting || m_framesSinceStart >= 0 ? std::nullopt : m_stamps.CountedPosition(stamp);
    if (counted) {
        position = *counted; // stamps that count frames name the frame, not its first sample
    } else if (!m_counting) {
        position = stamped;
        // The frame's end goes on the grid: a fresh decoder may have cut the start of its first frame (its priming).
        const long long end = stamped + frame->nb_samples;
        if (m_framesSinceStart < 0 && m_gridStep > 0 && end >= m_gridOrigin - m_gridStep / 2)
            position
                = m_gridOrigin + (end - m_gridOrigin + m_gridStep / 2) / m_gridStep * m_gridStep - frame->nb_samples;
    } else if (std::llabs(stamped - m_nextPosition) > m_stampTolerance
        && !m_stamps.Follows(m_lastStamp, m_lastSamples, stamp)) {
        position = stamped; // the file's own times jump by more than their rounding: a gap or an overlap
    } else {
        position = m_nextPosition;
    }
    m_nextPosition = position + frame->nb_samples;
    m_counting = true;
    m_lastStamp = stamp;
    m_lastSamples = frame->nb_samples;

    if (m_framesSinceStart >= 0)
        m_stamps.Learn(m_framesSinceStart, stamp, frame->nb_samples, position);
    if (m_framesSinceStart >= 0 && !m_gridLearned) {
        if (m_framesSinceStart == 1) {
            m_gridOrigin = position;
            m_gridStep = frame->nb_samples;
        } else if (m_framesSinceStart == 2) {
            if (frame->nb_samples != m_gridStep)
                m_gridStep = 0; // frames of changing sizes: time stamps are all there is
            m_gridLearned = true;
        }
    }
    if (m_framesSinceStart >= 0)
        ++m_framesSinceStart;
    return frame;
}

void AudioDecoder::LearnGrid()
{
    Restart(0);
    long long position = 0;
    while (!m_gridLearned || !m_stamps.Learned())
        if (!DecodeNext(position)) {
            m_stamps.ReachedTheEnd();
            break;
        }
    m_gridLearned = true;
}

bool AudioDecoder::SeekTo(avTime target)
{
    m_lease.Used();
    m_needsReposition = false;
    m_frame.reset();
    m_frameOffset = 0;
    m_silence = 0;
    m_clockBase = target;
    m_clockSample = av_rescale(target, m_sampleRate, AV_TIME_BASE);
    m_samplesOut = 0;
    m_atEnd = target >= m_duration && m_duration > 0;
    if (m_atEnd)
        return false;
    if ((!m_gridLearned || !m_stamps.Learned()) && target - m_preRoll > 0)
        LearnGrid();
    // The first frame must start far enough before the target for the codec to settle.
    const long long latestStart = av_rescale(target - m_preRoll / 2, m_sampleRate, AV_TIME_BASE);
    for (const avTime back : kSeekBackSteps) {
        const avTime from = back < 0 ? 0 : target - m_preRoll - back;
        Restart(from);
        long long position = 0;
        FramePtr frame = DecodeNext(position);
        if (from > 0 && (!frame || position > latestStart))
            continue; // landed too late: a key frame further back is needed
        // Drop whole frames before the target, then the samples of the covering frame before it.
        while (frame && position + frame->nb_samples <= m_clockSample)
            frame = DecodeNext(position);
        if (!frame)
            return false;

        m_frame = std::move(frame);
        if (position > m_clockSample)
            m_silence = position - m_clockSample;
        else
            m_frameOffset = static_cast<int>(m_clockSample - position);
        return true;
    }
    return false;
}

bool AudioDecoder::FillFrame()
{
    while (!m_frame || m_frameOffset >= m_frame->nb_samples) {
        long long position = 0;
        m_frame = DecodeNext(position);
        m_frameOffset = 0;
        if (!m_frame)
            return false;
        // Where the file's times leave a gap, silence fills it; where they overlap, the overlap is dropped.
        const long long expected = m_clockSample + m_samplesOut;
        if (position > expected)
            m_silence = position - expected;
        else
            m_frameOffset = static_cast<int>(std::min<long long>(expected - position, m_frame->nb_samples));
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
    m_lease.Used();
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
    m_lease.Released();
}

} // namespace Proc
} // namespace Korrin
