#include "Korrin/Proc/StreamOneFrameVideo.h"
#include "Korrin/RefCountedObject.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace Korrin {
namespace Proc {

const std::string SettingsStreamOneFrame::CLASS_ID = "stream.one_frame";

namespace {

class OneFrameStream final : public RefCountedObject<IStreamOneFrameVideo>
{
public:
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
        const SettingsStreamOneFrame* oneFrame = dynamic_cast<const SettingsStreamOneFrame*>(&settings);
        if (!oneFrame || oneFrame->frameCount < 1)
            throw std::invalid_argument("One-frame stream: unsupported settings " + settings.GetClassId());
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_frameCount = oneFrame->frameCount;
    }

    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override { return m_duration; }

    avTime GetPosition() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_position;
    }

    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }

    boost::intrusive_ptr<IDataVideo> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_terminated || m_yielded >= m_frameCount)
            return nullptr;
        ++m_yielded;
        ++m_framesRead;
        m_position = m_duration;
        return m_frame;
    }

    void RequestSeek(avTime time, boost::intrusive_ptr<IStream>) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_seekTarget = time < 0 ? 0 : time;
    }

    void DoSeek() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // With no length of its own the frame stands for any time; otherwise a target past it is the end.
        m_seekResult = m_duration == 0 || m_seekTarget < m_duration;
        m_yielded = m_seekResult ? 0 : m_frameCount;
        m_position = m_seekTarget;
    }

    bool GetSeekResult() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_seekResult;
    }

    Core::Statistic GetStatistic() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return Core::MakeStatistics("frames", 0, m_framesRead);
    }

    void Terminate() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_terminated = true;
    }

    bool IsTerminated() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_terminated;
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
    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<IDataVideo> m_frame;
    const avTime m_duration;
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format;
    int m_frameCount = 1;
    int m_yielded = 0;
    avTime m_position = 0;
    avTime m_seekTarget = 0;
    bool m_seekResult = true;
    bool m_terminated = false;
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
