/*
 * Cuts a stream to an interval by wrapping it, without reading ahead. Apply() turns the interval,
 * the window and the input's duration into a fixed span, so later changes to the map do not reach
 * streams already made. The wrappers share seek handling in MappedStream: a seek is only noted,
 * and the next Read() passes it to the input through Started(). Each Read() then shifts times to
 * the output line and trims what crosses the edges.
 */
#include "TimeMap.h"

#include "AudioChunks.h"

#include "Korrin/Proc/DataFF.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Has no general body, so a further stream type needs its own specialization.
template <class Stream> boost::intrusive_ptr<Stream> MakeMapped(boost::intrusive_ptr<Stream>, const MappedSpan&);

template <>
boost::intrusive_ptr<IStreamVideo> MakeMapped(boost::intrusive_ptr<IStreamVideo> input, const MappedSpan& span)
{
    return new TimeMappedVideo(std::move(input), span);
}

template <>
boost::intrusive_ptr<IStreamAudio> MakeMapped(boost::intrusive_ptr<IStreamAudio> input, const MappedSpan& span)
{
    return new TimeMappedAudio(std::move(input), span);
}

} // namespace

template <class Stream> void TimeMap<Stream>::SetWindow(avTime from, avTime to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windowFrom = from;
    m_windowTo = to;
}

template <class Stream> void TimeMap<Stream>::SetInterval(avTime from, avTime to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_from = from;
    m_to = to;
}

template <class Stream> boost::intrusive_ptr<Stream> TimeMap<Stream>::Apply(boost::intrusive_ptr<Stream> input)
{
    if (!input)
        throw std::invalid_argument("Time map: null input");
    std::lock_guard<std::mutex> lock(m_mutex);
    MappedSpan span;
    // For the interval [2 s, 10 s) of an 8 s input, the length is 6 s. A window of [1 s, 4 s) then
    // gives begin 1 s and end 4 s, which is input time 3 s to 6 s. An interval that is reversed,
    // starts past the input or misses the window gives the empty span.
    if (m_to > m_from) {
        span.from = m_from;
        const avTime length = std::min(m_to, input->GetDuration()) - m_from;
        span.end = std::min(std::max<avTime>(0, length), std::max<avTime>(0, m_windowTo));
        span.begin = std::clamp<avTime>(m_windowFrom, 0, span.end);
        if (span.begin >= span.end)
            span = MappedSpan {};
    }
    return MakeMapped(std::move(input), span);
}

// The template bodies live here, so the two stream types must be instantiated for other files to
// link.
template class TimeMap<IStreamVideo>;
template class TimeMap<IStreamAudio>;

template <class Stream>
MappedStream<Stream>::MappedStream(boost::intrusive_ptr<Stream> input, const MappedSpan& span)
    : m_input(std::move(input))
    , m_span(span)
    , m_start(span.begin)
    , m_position(span.begin)
{ }

template <class Stream> avTime MappedStream<Stream>::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}

template <class Stream> void MappedStream<Stream>::RequestSeek(avTime time, boost::intrusive_ptr<IStream>)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A target before the span is raised to its beginning. One past the end is kept, and reads
    // from there return null.
    m_seekTarget = std::max(time, m_span.begin);
}

template <class Stream> void MappedStream<Stream>::DoSeek()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The input moves at the next read, so a seek that is followed by another costs nothing.
    m_start = m_seekTarget;
    m_position = m_seekTarget;
    m_positioned = false;
    // Provisional: the input's own answer replaces it at the next read.
    m_seekResult = true;
}

template <class Stream> bool MappedStream<Stream>::GetSeekResult()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_seekResult;
}

// The caller must hold the lock. With from at 2 s and a start of 1 s the input is sent to 3 s.
template <class Stream> bool MappedStream<Stream>::Started()
{
    if (m_start >= m_span.end)
        return false;
    if (!m_positioned) {
        m_input->RequestSeek(m_span.from + m_start, nullptr);
        m_input->DoSeek();
        m_seekResult = m_input->GetSeekResult();
        m_positioned = true;
    }
    return true;
}

template class MappedStream<IStreamVideo>;
template class MappedStream<IStreamAudio>;

boost::intrusive_ptr<IDataVideo> TimeMappedVideo::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!Started())
        return nullptr;
    for (;;) {
        boost::intrusive_ptr<IDataVideo> frame = m_input->Read();
        if (!frame)
            return nullptr;
        const avTime start = frame->GetTime() - m_span.from;
        // A frame without a length counts as one unit long, so it can still overlap the span.
        const avTime end = start + std::max<avTime>(frame->GetLength(), 1);
        if (start >= m_span.end)
            return nullptr;
        if (end <= m_span.begin)
            continue; // wholly before the output
        // Clipped to the span and not to the seek target, so after a seek into the middle of a
        // frame that frame keeps its real start.
        const avTime clippedStart = std::max(start, m_span.begin);
        const avTime clippedEnd = std::min(end, m_span.end);
        frame->SetTime(clippedStart);
        frame->SetLength(clippedEnd - clippedStart);
        m_position = clippedEnd;
        return frame;
    }
}

boost::intrusive_ptr<IDataAudio> TimeMappedAudio::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Must come before Started(), which sets the flag and would hide that a new count is due.
    if (!m_positioned)
        m_samplesOut = 0;
    if (!Started())
        return nullptr;
    for (;;) {
        boost::intrusive_ptr<IDataAudio> chunk = m_input->Read();
        if (!chunk)
            return nullptr;
        AVFrame& raw = *chunk->GetRawFrame();
        const int rate = raw.sample_rate;
        if (rate <= 0 || raw.nb_samples <= 0)
            continue;
        // Samples are counted from where reading started; the chunk's own time says where it lies.
        const long long wanted = av_rescale(m_span.from + m_start, rate, AV_TIME_BASE) + m_samplesOut;
        const long long first = av_rescale(chunk->GetTime(), rate, AV_TIME_BASE);
        const long long skip = std::max(0LL, wanted - first);
        const long long left = av_rescale(m_span.end - m_start, rate, AV_TIME_BASE) - m_samplesOut;
        if (left <= 0)
            return nullptr;
        if (skip >= raw.nb_samples)
            continue;
        const int count = static_cast<int>(std::min<long long>(raw.nb_samples - skip, left));
        if (skip > 0 || count < raw.nb_samples) {
            const avTime time = chunk->GetTime();
            chunk = DataFF::AdoptAudio(SliceAudio(raw, static_cast<int>(skip), count));
            chunk->SetTime(time);
        }
        // Both ends come from the running count, so rounding does not add up and chunks meet
        // exactly. At 48000 Hz, chunks of 1024 samples end at 21333, 42667 and 64000.
        const avTime begin = m_start + av_rescale(m_samplesOut, AV_TIME_BASE, rate);
        m_samplesOut += count;
        const avTime end = m_start + av_rescale(m_samplesOut, AV_TIME_BASE, rate);
        chunk->SetTime(begin);
        chunk->SetLength(end - begin);
        m_position = end;
        return chunk;
    }
}

} // namespace Proc
} // namespace Korrin
