// The audio mixer: the weighted sum of its inputs, clipped, in the first input's sample description.
#include "AudioChunks.h"
#include "Composition.h"
#include "SampleReader.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/SeekableStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Korrin {
namespace Proc {

namespace {

// Mixes by absolute sample index: m_clock holds the position, and Read asks every contributing
// reader for the same range, adds the weighted samples and advances the clock once the chunk is
// complete.
class AudioMixer final : public SeekableStream<IAudioMixer>
{
public:
    // The first stream fixes m_info, and every reader, its own included, is built to deliver that
    // description. The duration is taken once, here; a negative one counts as 0, so such an input
    // is never read.
    void AddStream(boost::intrusive_ptr<IStreamAudio> stream, int weight) override
    {
        if (!stream || weight < 0)
            throw std::invalid_argument("Audio mixer: null stream or negative weight");
        const avTime duration = std::max<avTime>(0, stream->GetDuration());
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_inputs.empty())
            m_info = CompleteSampleInfo(SampleInfoOf(*stream), Conf::SampleInfo {});
        m_inputs.push_back(Input { std::make_unique<SampleReader>(std::move(stream), m_info), weight, duration });
    }

    avTime GetDuration() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        avTime duration = 0;
        for (const Input& input : m_inputs)
            duration = std::max(duration, input.duration);
        return duration;
    }

    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }

    Core::Statistic GetStatistic() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return Core::MakeStatistics("chunks", 0, m_chunksRead);
    }

    void ReleaseInternalData() override { }

    boost::intrusive_ptr<IDataAudio> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_terminated || m_inputs.empty())
            return nullptr;
        const SampleDescription description(m_info);
        const int rate = description.rate;
        const long long at = m_clock.Index(rate);
        // GetDuration locks m_mutex again, which works only because the mutex is recursive.
        const long long last = SampleIndex(GetDuration(), rate);
        if (at >= last)
            return nullptr;
        // A tenth of a second, 4800 samples at 48000 Hz, or what is left at the end; the lower
        // bound of 1 keeps rates below 10 from giving empty chunks.
        const int count = static_cast<int>(std::min<long long>(std::max(1, rate / 10), last - at));
        // Summed in double and stored in the output format once, after the last input, so
        // intermediate sums are not cut to the sample range.
        std::vector<double> sums(static_cast<size_t>(count) * description.layout.nb_channels, 0.0);
        try {
            for (Input& input : m_inputs)
                if (SampleIndex(input.duration, rate) > at && input.weight > 0)
                    AccumulateSamples(*input.reader->Read(at, count), input.weight / 100.0, sums);
        } catch (...) {
            // Readers before the failing one have already delivered this range, so all are
            // invalidated. The clock has not moved, and a repeated Read starts at the same sample.
            for (Input& input : m_inputs)
                input.reader->Invalidate();
            throw;
        }
        FramePtr chunk = AllocateAudio(description.format, rate, description.layout, count, false);
        StoreSamples(sums, *chunk);
        boost::intrusive_ptr<IDataAudio> data = DataFF::AdoptAudio(std::move(chunk));
        // Both times are taken before Advance, because TimeAfter counts from the clock's current
        // sample.
        const avTime time = m_clock.TimeAfter(0, rate);
        const avTime end = m_clock.TimeAfter(count, rate);
        data->SetTime(time);
        data->SetLength(end - time);
        m_clock.Advance(count);
        m_position = end;
        ++m_chunksRead;
        return data;
    }

    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const Conf::SampleInfo info = m_inputs.empty() ? CompleteSampleInfo({}, {}) : m_info;
        // The one m_format object is refilled on each call, so a pointer returned earlier shows
        // the new values too.
        m_format->SetSampleFormat(info.sampleFormat.format);
        m_format->SetChannelLayout(info.channelLayout.layout);
        m_format->GetProperty().SetChildT(
            Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(info.sampleRate));
        return m_format;
    }

private:
    struct Input
    {
        std::unique_ptr<SampleReader> reader;
        // In percent: Read divides by 100, so 50 halves the samples.
        int weight = 100;
        avTime duration = 0;
    };

    bool SeekTo(avTime target) override
    {
        // Only the clock moves; the readers learn the new position from the index passed at the
        // next Read.
        m_clock.Start(target);
        return target < GetDuration();
    }

    std::vector<Input> m_inputs;
    // Set when the first input is added; Read does not use it before then.
    Conf::SampleInfo m_info;
    SampleClock m_clock;
    unsigned long long m_chunksRead = 0;
    const boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format = Conf::IFormatCodecAudio::Create();
};

} // namespace

boost::intrusive_ptr<IAudioMixer> NewAudioMixer()
{
    return new AudioMixer;
}

} // namespace Proc
} // namespace Korrin
