// Reading audio by sample index, for the streams that compose several inputs (the audio smart map and the mixer):
// the complete sample description they agree on, a clock that counts the samples handed out since a seek, and a
// reader that gives any input's samples from any index in that description.
#pragma once

#include "AudioFilter.h"

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Proc/IStream.h"

namespace Korrin {
namespace Proc {

// The description of a stream as its format record states it (parts it does not state are not set).
Conf::SampleInfo SampleInfoOf(IStreamAudio& stream);
// `asked`, with the parts it does not set taken from `fallback` and then from 44100 Hz signed 16-bit stereo.
Conf::SampleInfo CompleteSampleInfo(const Conf::SampleInfo& asked, const Conf::SampleInfo& fallback);

// FFmpeg's form of a complete description.
struct SampleDescription
{
    explicit SampleDescription(const Conf::SampleInfo& info); // std::invalid_argument for unknown codes

    AVSampleFormat format;
    int rate;
    AVChannelLayout layout; // a native layout: nothing to free
};

// The times of the samples handed out since the last seek.
class SampleClock
{
public:
    void Start(avTime time); // after a seek, and before the first read
    long long Index(int rate) const; // the index of the next sample, counted from time 0
    // The time of the sample `count` samples after the next one.
    avTime TimeAfter(long long count, int rate) const;
    void Advance(long long count) { m_samplesOut += count; }

private:
    avTime m_base = 0;
    long long m_samplesOut = 0;
};

// The index of the sample at a time (µs) at a rate, rounded to the nearest.
long long SampleIndex(avTime time, int rate);

class SampleReader
{
public:
    SampleReader(boost::intrusive_ptr<IStreamAudio> stream, const Conf::SampleInfo& description);

    // `count` samples from the stream's sample `first` on, silence where it has none; seeks when `first` is not where
    // the last read ended.
    FramePtr Read(long long first, int count);
    void Invalidate() { m_next = -1; }
    const Conf::SampleInfo& Description() const { return m_info; }

private:
    const Conf::SampleInfo m_info;
    const SampleDescription m_description;
    const boost::intrusive_ptr<AudioFilter> m_converter;
    AudioFifoPtr m_waiting; // read and not yet handed out
    long long m_next = -1; // the index the next read continues at; -1 before the first and after a failure
    bool m_ended = false;
    bool m_sought = false; // the converter was sought once: its position is its input's
};

} // namespace Proc
} // namespace Korrin
