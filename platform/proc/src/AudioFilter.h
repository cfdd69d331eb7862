// The audio filter: changes the volume of its input, plays it faster or slower by resampling (the pitch follows the
// speed) and converts it to a sample description, with libswresample. Chunks follow a sample clock, so a seek to t
// gives a chunk starting exactly at t and the output lasts the input's duration divided by the speed, to a sample.
#pragma once

#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/RefCountedObject.h"

#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace Korrin {
namespace Proc {

struct ResamplerFree
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
struct AudioFifoFree
{
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;

class AudioFilter final : public RefCountedObject<IFilterAudio>
{
public:
    explicit AudioFilter(boost::intrusive_ptr<IStreamAudio> input);

    void SetSettings(const Settings& settings) override;
    void SetSampleInfo(const Conf::SampleInfo& info) override;

    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override;
    avTime GetPosition() override;
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override;
    void DoSeek() override;
    bool GetSeekResult() override { return m_input->GetSeekResult(); }
    Core::Statistic GetStatistic() const override;
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override { m_input->ReleaseInternalData(); }
    boost::intrusive_ptr<IDataAudio> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override;

private:
    // What the chunks leave as; parts not asked for are the input's.
    struct Output
    {
        AVSampleFormat format = AV_SAMPLE_FMT_NONE;
        int rate = 0;
        AVChannelLayout layout {};
    };

    ~AudioFilter() override;

    // Output samples still due from the clock's start to the end of the output; -1 when the input has no duration.
    long long SamplesDue() const;
    // Makes the resampler for the input chunk's description when the output differs from it or the speed is not 1.
    void Prepare(const AVFrame& input);
    boost::intrusive_ptr<IDataAudio> NextInput();
    boost::intrusive_ptr<IDataAudio> ReadDirect();
    boost::intrusive_ptr<IDataAudio> ReadResampled();
    void PrepareConverted();
    // Converts `input` (null: the end of the input) into `scratch`, which it may replace; returns the samples made.
    int Convert(IDataAudio* input, FramePtr& scratch, int most);
    boost::intrusive_ptr<IDataAudio> Stamped(FramePtr chunk);

    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<IStreamAudio> m_input;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format;
    double m_volume = 1.0;
    double m_speed = 1.0;
    Conf::SampleInfo m_asked; // the description asked for; parts not set keep the input's
    Output m_output;
    bool m_prepared = false;
    boost::intrusive_ptr<IDataAudio> m_pending; // read to learn the input's description, not yet used
    ResamplerPtr m_resampler; // null: chunks pass with their own description
    AudioFifoPtr m_converted; // resampled samples not yet handed out
    double m_silentRatio = 0; // input samples to an output sample, when the output is silence; 0 otherwise
    long long m_inputSamples = 0; // read since the filter was prepared, when the output is silence
    bool m_inputEnded = false;
    bool m_flushed = false;

    avTime m_clockBase = 0; // the time of the first output sample since the start or the last seek
    long long m_samplesOut = 0;
    avTime m_seekTarget = 0;
    avTime m_position = 0;
    unsigned long long m_chunksRead = 0;
};

} // namespace Proc
} // namespace Korrin
