/*
 * Serves silence in chunks whose sizes and times follow a sample count. Create checks the record
 * and turns its codes into FFmpeg values, and the constructor copies them along with the layout.
 * Read works out what is left and both ends of a chunk from m_clockBase and m_samplesOut, and
 * SeekTo restarts that pair at the time sought.
 */
#include "AudioGenerator.h"

#include "AudioChunks.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

boost::intrusive_ptr<IStreamAudio> AudioGenerator::Create(const SettingsAudioGenerator& settings)
{
    if (settings.duration < 0 || settings.samplesPerChunk <= 0 || settings.sampleRate <= 0)
        return nullptr;
    // An unknown code thrown as std::invalid_argument becomes a null result, as the failed range
    // checks do.
    try {
        const AVSampleFormat format = Conf::SampleFormatToAV(static_cast<Conf::SampleFormats>(settings.sampleFormat));
        AVChannelLayout layout = Conf::ChannelLayoutToAV(static_cast<Conf::ChannelLayout>(settings.channelLayout));
        if (format == AV_SAMPLE_FMT_NONE) {
            av_channel_layout_uninit(&layout);
            return nullptr;
        }
        boost::intrusive_ptr<IStreamAudio> generator = new AudioGenerator(settings, format, layout);
        // The generator holds its own copy of the layout, so this one is released on both ways
        // out.
        av_channel_layout_uninit(&layout);
        return generator;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

AudioGenerator::AudioGenerator(
    const SettingsAudioGenerator& settings, AVSampleFormat format, const AVChannelLayout& layout)
    : m_duration(settings.duration)
    , m_rate(settings.sampleRate)
    , m_chunk(settings.samplesPerChunk)
    , m_sampleFormat(format)
    , m_format(Conf::IFormatCodecAudio::Create())
{
    // A deep copy, since a custom layout owns a channel map; the target must already be
    // initialised, which the member's {} sees to.
    av_channel_layout_copy(&m_layout, &layout);
    m_format->SetSampleFormat(static_cast<Conf::SampleFormats>(settings.sampleFormat));
    m_format->SetChannelLayout(static_cast<Conf::ChannelLayout>(settings.channelLayout));
    m_format->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(m_rate));
}

AudioGenerator::~AudioGenerator()
{
    av_channel_layout_uninit(&m_layout);
}

Core::Statistic AudioGenerator::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("chunks", 0, m_chunksRead);
}

bool AudioGenerator::SeekTo(avTime target)
{
    m_clockBase = target;
    m_samplesOut = 0;
    // A target equal to the duration succeeds, although the next Read then returns null.
    return target <= m_duration;
}

boost::intrusive_ptr<IDataAudio> AudioGenerator::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_terminated)
        return nullptr;
    // At 48000 Hz with a duration of 1000000 and a base of 250000, 36000 samples are due; after 35
    // chunks of 1024, 160 are left and make a short last chunk.
    const long long left = av_rescale(m_duration - m_clockBase, m_rate, AV_TIME_BASE) - m_samplesOut;
    if (left <= 0)
        return nullptr;
    const int count = static_cast<int>(std::min<long long>(left, m_chunk));
    boost::intrusive_ptr<IDataAudio> chunk
        = DataFF::AdoptAudio(AllocateAudio(m_sampleFormat, m_rate, m_layout, count, true));
    const avTime begin = m_clockBase + av_rescale(m_samplesOut, AV_TIME_BASE, m_rate);
    m_samplesOut += count;
    // The end comes from the total count, not from adding lengths, so rounding does not build up:
    // chunks of 1024 at 48000 Hz end at 21333 and 42667.
    m_position = m_clockBase + av_rescale(m_samplesOut, AV_TIME_BASE, m_rate);
    chunk->SetTime(begin);
    chunk->SetLength(m_position - begin);
    ++m_chunksRead;
    return chunk;
}

} // namespace Proc
} // namespace Korrin
