/*
 * Pulls 16-bit samples from a shared AudioReader and hands them out as timed audio chunks, each
 * held in an FFmpeg frame. Read takes the samples, MakeChunk copies them, and the running count
 * m_frames gives the chunk its time. m_mutex guards that count and the termination flag, so other
 * threads can ask for the position or terminate while Read waits.
 */
#include "Korrin/AudIO/RecordingStream.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace Korrin {
namespace AudIO {

namespace {

boost::intrusive_ptr<Proc::IDataAudio> MakeChunk(const std::vector<int16_t>& samples, const CaptureFormat& format)
{
    Proc::FramePtr frame(av_frame_alloc());
    if (!frame)
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = format.sampleRate;
    av_channel_layout_default(&frame->ch_layout, format.channels);
    // The samples are interleaved, so 8820 of them in two channels make 4410 frames.
    frame->nb_samples = static_cast<int>(samples.size() / static_cast<std::size_t>(format.channels));
    // FFmpeg sizes the buffer from the format, layout and frame count, so all three must be set
    // before this call.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(int16_t));
    return Proc::DataFF::AdoptAudio(std::move(frame));
}

} // namespace

RecordingStream::RecordingStream(boost::shared_ptr<AudioReader> reader)
    : m_reader(std::move(reader))
{ }

void RecordingStream::Start()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_frames = 0;
}

avTime RecordingStream::GetPosition()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int rate = m_reader ? m_reader->GetFormat().sampleRate : 0;
    // Without a reader or a rate the position is 0, which also keeps the division from a zero
    // rate.
    return rate > 0 ? m_frames * 1000000 / rate : 0;
}

void RecordingStream::Terminate()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_terminated = true;
    }
    // The flag is set before the interrupt, so a Read that begins later returns null at its first
    // check.
    if (m_reader)
        m_reader->Interrupt();
}

bool RecordingStream::IsTerminated() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_terminated;
}

boost::intrusive_ptr<Proc::IDataAudio> RecordingStream::Read()
{
    if (!m_reader || !m_reader->IsOpen() || IsTerminated())
        return nullptr;
    const CaptureFormat format = m_reader->GetFormat();
    // Waits outside the stream's lock, so Terminate can end the wait.
    const std::vector<int16_t> samples = m_reader->Take(static_cast<std::size_t>(format.sampleRate) / 10);
    if (samples.empty())
        return nullptr;
    const boost::intrusive_ptr<Proc::IDataAudio> chunk = MakeChunk(samples, format);
    const std::lock_guard<std::mutex> lock(m_mutex);
    const long long frames = chunk->GetSampleCount();
    // Start and end both come from the running count, so rounding errors don't add up. Two chunks
    // of 1102 frames at 11025 Hz start at 0 and 99954 microseconds and last 99954 and 99955.
    chunk->SetTime(m_frames * 1000000 / format.sampleRate);
    chunk->SetLength((m_frames + frames) * 1000000 / format.sampleRate - chunk->GetTime());
    m_frames += frames;
    return chunk;
}

boost::intrusive_ptr<Conf::IFormatCodecAudio> RecordingStream::GetFormatCodec() const
{
    if (!m_reader || !m_reader->IsOpen())
        KORRIN_THROW_FILTER("Audio input could not be opened", Proc::ERROR_OTHER);
    const CaptureFormat format = m_reader->GetFormat();
    const boost::intrusive_ptr<Conf::IFormatCodecAudio> codec = Conf::IFormatCodecAudio::Create();
    codec->SetSampleFormat(Conf::SampleFormats(Conf::SAMPLE_FMT_S16));
    codec->SetChannelLayout(Conf::ChannelLayout(format.channels));
    codec->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(format.sampleRate));
    return codec;
}

} // namespace AudIO
} // namespace Korrin
