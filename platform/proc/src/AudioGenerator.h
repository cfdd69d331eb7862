// Silence of a given length and sample description, in chunks of a given size; a seek starts a chunk at the time
// sought.
#pragma once

#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/Proc/SeekableStream.h"
#include "Korrin/Proc/SettingsFilters.h"

namespace Korrin {
namespace Proc {

class AudioGenerator final : public SeekableStream<IStreamAudio>
{
public:
    // Null for a record whose sample format, layout, rate or chunk size is not valid, or whose duration is negative.
    static boost::intrusive_ptr<IStreamAudio> Create(const SettingsAudioGenerator& settings);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<IDataAudio> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_format; }

private:
    AudioGenerator(const SettingsAudioGenerator& settings, AVSampleFormat format, const AVChannelLayout& layout);
    ~AudioGenerator() override;

    bool SeekTo(avTime target) override;

    const avTime m_duration;
    const int m_rate;
    const int m_chunk;
    const AVSampleFormat m_sampleFormat;
    AVChannelLayout m_layout {};
    boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format;
    avTime m_clockBase = 0;
    long long m_samplesOut = 0;
    unsigned long long m_chunksRead = 0;
};

} // namespace Proc
} // namespace Korrin
