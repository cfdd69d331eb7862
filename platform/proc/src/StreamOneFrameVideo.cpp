/*
 * Presents a single video frame as a seekable stream that gives it out a set number of times and
 * then ends. Create() checks the frame, SetSettings() sets the count, and Read() counts up to it.
 * Seeking and releasing work by changing that count of frames given out, under the lock the reads
 * use. The duration and the format are taken from the frame once, at construction.
 */
#include "Korrin/Proc/StreamOneFrameVideo.h"
#include "Korrin/Proc/SeekableStream.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <stdexcept>

namespace Korrin {
namespace Proc {

const std::string SettingsStreamOneFrame::CLASS_ID = "stream.one_frame";

namespace {

class OneFrameStream final : public SeekableStream<IStreamOneFrameVideo>
{
public:
    // The frame is dereferenced here, so it must not be null. A negative length becomes 0, which
    // SeekTo() treats as no length.
    explicit OneFrameStream(boost::intrusive_ptr<IDataVideo> frame)
        : m_frame(std::move(frame))
        , m_duration(std::max<avTime>(0, m_frame->GetLength()))
        , m_format(Conf::IFormatCodecVideo::Create())
    {
        const AVRational aspect
            = m_frame->GetRawFrame() ? m_frame->GetRawFrame()->sample_aspect_ratio : AVRational { 1, 1 };
        m_format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string("rawvideo"));
        m_format->GetProperty().SetChildT(Conf::IFormatCodecVideo::TAG_IMAGE_FLAG, true);
        m_format->InitByFrameAspect(m_frame->GetWidth(), m_frame->GetHeight(), static_cast<unsigned>(aspect.num),
            static_cast<unsigned>(aspect.den));
    }

    void SetSettings(const Settings& settings) override
    {
        // Both checks come before the assignment, so refused settings leave the earlier count in
        // force.
        const SettingsStreamOneFrame* oneFrame = dynamic_cast<const SettingsStreamOneFrame*>(&settings);
        if (!oneFrame || oneFrame->frameCount < 1)
            throw std::invalid_argument("One-frame stream: unsupported settings " + settings.GetClassId());
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_frameCount = oneFrame->frameCount;
    }

    avTime GetDuration() const override { return m_duration; }

    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }

    boost::intrusive_ptr<IDataVideo> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The limit is compared at each read, so a count raised after the end makes the stream
        // give frames again.
        if (m_terminated || m_yielded >= m_frameCount)
            return nullptr;
        ++m_yielded;
        ++m_framesRead;
        m_position = m_duration;
        // Every read returns the same frame object, not a copy.
        return m_frame;
    }

    Core::Statistic GetStatistic() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return Core::MakeStatistics("frames", 0, m_framesRead);
    }

    // Nothing to free; like the stretch above it, the stream goes back to its start.
    void ReleaseInternalData() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_yielded = 0;
        m_position = 0;
    }

    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return m_format; }

private:
    bool SeekTo(avTime target) override
    {
        // With no length of its own the frame stands for any time; otherwise a target past it is the end.
        const bool within = m_duration == 0 || target < m_duration;
        // Setting the count to its limit makes the next read return null. With a length of 40000,
        // target 39999 gives the frame again and target 40000 ends the stream.
        m_yielded = within ? 0 : m_frameCount;
        return within;
    }

    // Must stay declared before the duration, whose initializer reads the frame, because members
    // are initialized in declaration order.
    const boost::intrusive_ptr<IDataVideo> m_frame;
    const avTime m_duration;
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format;
    int m_frameCount = 1;
    int m_yielded = 0;
    // A running total for the statistics, which seeks and releases leave alone.
    unsigned long long m_framesRead = 0;
};

} // namespace

boost::intrusive_ptr<IStreamOneFrameVideo> StreamOneFrameVideo::Create(boost::intrusive_ptr<IDataVideo> const& frame)
{
    if (!frame)
        throw std::invalid_argument("One-frame stream: null frame");
    return new OneFrameStream(frame);
}

} // namespace Proc
} // namespace Korrin
