// The audio smart map: composes its placements into chunks of the output sample description.
#include "AudioChunks.h"
#include "Composition.h"
#include "SampleReader.h"
#include "SmartMap.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <algorithm>

namespace Korrin {
namespace Proc {

namespace {

// The reading state of one placement: its samples in the map's description.
class AudioCursor
{
public:
    // The description stays fixed for the cursor's life; SamplesOf builds a new cursor when the
    // output description changes.
    AudioCursor(boost::intrusive_ptr<IStreamAudio> stream, const Conf::SampleInfo& description)
        : reader(std::move(stream), description)
    { }
    void Invalidate() { reader.Invalidate(); }

    SampleReader reader;
};

class SmartMapAudio final : public SmartMap<ISmartMapAudio, IStreamAudio, IMappedStreamAudio, IEffect, AudioCursor>
{
public:
    boost::intrusive_ptr<IMappedEffect> AddEffect(
        boost::intrusive_ptr<IEffect> effect, avTime start, avTime end) override
    {
        // A null effect fails both casts, so it is rejected here as well.
        if (!dynamic_cast<MixingEffect*>(effect.get()) && !dynamic_cast<ITransitionEffectAudio*>(effect.get()))
            throw std::invalid_argument("Audio smart map: only an audio transition or the mixing effect can be placed");
        return PlaceSpan(std::move(effect), start, end);
    }

    void SetOutputSettings(const Conf::SampleInfo& info) override
    {
        const Conf::SampleInfo complete = CompleteSampleInfo(info, Conf::SampleInfo {});
        SampleDescription { complete }; // unknown codes throw here, before anything changes
        std::lock_guard<StreamGate> lock(m_mutex);
        // Kept as given rather than completed, so the fields left open go on following the first
        // placed stream.
        m_asked = info;
    }

    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }

    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        const Conf::SampleInfo info = Description();
        // The one m_format object is rewritten and returned on each call, so a caller still
        // holding an earlier result sees the new values.
        m_format->SetSampleFormat(info.sampleFormat.format);
        m_format->SetChannelLayout(info.channelLayout.layout);
        m_format->GetProperty().SetChildT(
            Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(info.sampleRate));
        return m_format;
    }

    boost::intrusive_ptr<IDataAudio> Read() override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        const Conf::SampleInfo info = Description();
        const SampleDescription description(info);
        const int rate = description.rate;
        const long long at = m_clock.Index(rate);
        const long long last = SampleIndex(Duration(), rate);
        if (m_terminated || at >= last)
            return nullptr;

        // A chunk ends where the placements or the spans change.
        long long count = std::min<long long>(std::max(1, rate / 10), last - at);
        const avTime time = m_clock.TimeAfter(0, rate);
        const avTime change = NextChange(time);
        // At 48000 Hz a chunk has at most 4800 samples; a change 1200 samples ahead cuts it to
        // 1200. The lower bound of 1 keeps the reading moving when the change rounds to the
        // current sample.
        count = std::clamp<long long>(SampleIndex(change, rate) - at, 1, count);
        const avTime end = m_clock.TimeAfter(count, rate);

        FramePtr chunk = Composing([&] { return Compose(time, end, at, static_cast<int>(count), info, description); });
        boost::intrusive_ptr<IDataAudio> data = DataFF::AdoptAudio(std::move(chunk));
        data->SetTime(time);
        data->SetLength(end - time);
        // The clock and the position move only after composing succeeded; if it throws, the clock
        // still stands at the start of this chunk.
        m_clock.Advance(count);
        m_position = end;
        LetGoBehind(time);
        return data;
    }

private:
    // What covers `time` is taken to hold for the whole chunk, which relies on Read having cut it
    // at the next change. Outside a mixing or transition span only the last covering placement is
    // heard.
    FramePtr Compose(avTime time, avTime end, long long at, int count, const Conf::SampleInfo& info,
        const SampleDescription& description)
    {
        const std::vector<Placement*> covering = Covering(time);
        if (covering.empty())
            return AllocateAudio(description.format, description.rate, description.layout, count, true);
        const Span* span = SpanAt(time);
        if (span && dynamic_cast<MixingEffect*>(span->effect.get())) {
            // Every placement is added at weight 1.0, with no division by their number: two
            // samples of 0.75 make 1.5 before StoreSamples writes the output format.
            std::vector<double> sums;
            for (Placement* placement : covering)
                AccumulateSamples(*SamplesOf(*placement, at, count, info, description), 1.0, sums);
            FramePtr mixed = AllocateAudio(description.format, description.rate, description.layout, count, false);
            StoreSamples(sums, *mixed);
            return mixed;
        }
        // A transition span covered by a single placement falls through to the plain case below,
        // and that placement plays unblended.
        ITransitionEffectAudio* transition = span ? dynamic_cast<ITransitionEffectAudio*>(span->effect.get()) : nullptr;
        if (transition && covering.size() >= 2) {
            const boost::intrusive_ptr<IDataAudio> from
                = DataFF::AdoptAudio(SamplesOf(*covering[covering.size() - 2], at, count, info, description));
            const boost::intrusive_ptr<IDataAudio> to
                = DataFF::AdoptAudio(SamplesOf(*covering.back(), at, count, info, description));
            // Being a double, it keeps the divisions below fractional: for a span from 1000000 to
            // 3000000, a chunk from 1500000 to 1600000 is rendered from 0.25 to 0.3.
            const double length = static_cast<double>(span->end - span->start);
            const boost::intrusive_ptr<IDataAudio> rendered
                = transition->Render(*from, *to, (time - span->start) / length, (end - span->start) / length);
            // Read has already fixed the chunk's end time and will advance the clock by count, so
            // another length would put sound and time out of step.
            if (!rendered || rendered->GetSampleCount() != count)
                KORRIN_THROW_FILTER("An audio transition gave a wrong chunk", ERROR_OTHER);
            // The clone is a new frame that refers to the same sample buffers, so no samples are
            // copied.
            FramePtr copy(av_frame_clone(rendered->GetRawFrame()));
            if (!copy)
                KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
            return copy;
        }
        return SamplesOf(*covering.back(), at, count, info, description);
    }

    FramePtr SamplesOf(Placement& placement, long long at, int count, const Conf::SampleInfo& info,
        const SampleDescription& description)
    {
        // This may refer into the present cursor, so it must not be used once the cursor is
        // replaced below.
        const Conf::SampleInfo& current = placement.cursor ? placement.cursor->reader.Description() : info;
        if (!placement.cursor || current.sampleRate != info.sampleRate
            || current.sampleFormat.format != info.sampleFormat.format
            || current.channelLayout.layout != info.channelLayout.layout)
            placement.cursor = std::make_unique<AudioCursor>(placement.stream, info);
        Reading(placement);
        // Both places are sample indexes at the output rate: reading at 100800 in a placement that
        // starts at 96000 gives 4800. The floor of 0 covers a start that rounds to just after
        // `at`.
        return placement.cursor->reader.Read(
            std::max(0LL, at - SampleIndex(placement.position, description.rate)), count);
    }

    // The output description: what was asked for, the rest from the first placed stream.
    Conf::SampleInfo Description() const
    {
        const Placement* first = FirstPlaced();
        return CompleteSampleInfo(m_asked, first ? SampleInfoOf(*first->stream) : Conf::SampleInfo {});
    }

    bool SeekTo(avTime target) override
    {
        InvalidateCursors();
        m_clock.Start(target);
        return target < Duration();
    }

    Conf::SampleInfo m_asked;
    // Read takes its place from this clock and only writes m_position, so a jump has to restart
    // the clock, as SeekTo does.
    SampleClock m_clock;
    const boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format = Conf::IFormatCodecAudio::Create();
};

} // namespace

boost::intrusive_ptr<ISmartMapAudio> NewSmartMapAudio()
{
    return new SmartMapAudio;
}

} // namespace Proc
} // namespace Korrin
