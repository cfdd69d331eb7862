#include "VideoFilter.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/SettingsComposition.h"

#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace Proc {

namespace {

avTime Scaled(avTime time, double divisor)
{
    return static_cast<avTime>(std::llround(static_cast<double>(time) / divisor));
}

} // namespace

VideoFilter::VideoFilter(boost::intrusive_ptr<IStreamVideo> input)
    : m_input(std::move(input))
{
    if (!m_input)
        throw std::invalid_argument("Video filter: null input");
    m_format = m_input->GetFormatCodec() ? m_input->GetFormatCodec()->Clone() : Conf::IFormatCodecVideo::Create();
}

void VideoFilter::SetSettings(const Settings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (const SettingsResizer* resizer = dynamic_cast<const SettingsResizer*>(&settings))
        ConfigureResizer(*resizer);
    else if (const SettingsFilterSpeedUp* speed = dynamic_cast<const SettingsFilterSpeedUp*>(&settings))
        ConfigureSpeedUp(speed->GetSpeedUp());
    else if (const SettingsFilterFrameRate* rate = dynamic_cast<const SettingsFilterFrameRate*>(&settings))
        ConfigureFrameRate(rate->GetFrameRate());
    else if (dynamic_cast<const SettingsFrameUploader*>(&settings)
        || dynamic_cast<const SettingsFrameDownloader*>(&settings))
        m_mode = Mode::PassThrough; // our frames are in memory already
    else
        throw std::invalid_argument("Video filter: unsupported settings " + settings.GetClassId());
}

// Each Configure checks everything first, so a record that is refused changes nothing. The format record keeps
// every tag that the filter does not change (the still-picture flag among them).
void VideoFilter::ConfigureResizer(const SettingsResizer& settings)
{
    auto resizer = std::make_unique<PictureResizer>();
    resizer->Configure(settings);
    const Conf::FrameInfo out = settings.GetOutputFrameSize(m_format->GetFrameInfo());
    m_format->InitByFrameAspect(out.width, out.height, out.aspectX, out.aspectY);
    m_resizer = std::move(resizer);
    m_mode = Mode::Resize;
}

void VideoFilter::ConfigureSpeedUp(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        throw std::invalid_argument("Speed filter: the factor must be a finite number above 0");
    const Core::Property& tree = m_format->GetProperty();
    if (tree.ChildExists(Conf::IFormatCodecVideo::TAG_FPS)) {
        const Core::Ratio fps = tree[Conf::IFormatCodecVideo::TAG_FPS].GetRatio();
        if (fps.num > 0 && fps.den > 0) {
            const AVRational faster = av_d2q(static_cast<double>(fps.num) / fps.den * factor, 1000000);
            m_format->SetFrameRate(faster.num, faster.den);
        }
    }
    m_speed = factor;
    m_mode = Mode::SpeedUp;
}

void VideoFilter::ConfigureFrameRate(const Core::Ratio& rate)
{
    if (rate == SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE) {
        m_mode = Mode::Normalise;
        return;
    }
    m_clock.SetRate(rate);
    m_format->SetFrameRate(rate.num, rate.den);
    m_mode = Mode::FrameRate;
}

void VideoFilter::Initialize(const Core::Property&) { }

avTime VideoFilter::GetDuration() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const avTime duration = m_input->GetDuration();
    return m_mode == Mode::SpeedUp ? Scaled(duration, m_speed) : duration;
}

avTime VideoFilter::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_mode == Mode::PassThrough)
        return m_input->GetPosition();
    return m_position;
}

avTime VideoFilter::InputTime(avTime outputTime) const
{
    if (m_mode == Mode::SpeedUp)
        return static_cast<avTime>(std::llround(static_cast<double>(outputTime) * m_speed));
    return outputTime;
}

void VideoFilter::RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_seekTarget = time < 0 ? 0 : time;
    // At a frame rate the input goes to the time of the slot whose frame covers the target.
    m_input->RequestSeek(
        m_mode == Mode::FrameRate ? m_clock.SlotTime(m_clock.SlotAt(m_seekTarget)) : InputTime(m_seekTarget),
        reference);
}

void VideoFilter::DoSeek()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_input->DoSeek();
    m_slot = m_mode == Mode::FrameRate ? m_clock.SlotAt(m_seekTarget) : 0;
    m_next = nullptr;
    m_resume = false;
    m_covering = nullptr;
    m_following = nullptr;
    m_started = false;
    m_position = m_seekTarget;
}

bool VideoFilter::GetSeekResult()
{
    return m_input->GetSeekResult();
}

Core::Statistic VideoFilter::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("frames", 0, m_framesRead);
}

void VideoFilter::Terminate()
{
    m_input->Terminate();
}

bool VideoFilter::IsTerminated() const
{
    return m_input->IsTerminated();
}

void VideoFilter::ReleaseInternalData()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A stream left idle holds no picture: the frame read ahead goes, and the input comes back to it on the next read.
    // At a frame rate the input frames covering the next slot and the one after it go too, and the input comes back to
    // the frame covering the next slot (a still clip's one picture, for one).
    if (m_mode == Mode::FrameRate && m_covering) {
        m_resumeAt = m_clock.SlotTime(m_slot);
        m_resume = true;
        m_started = false; // the frame found there may start before the end of the last one read
        m_covering = nullptr;
        m_following = nullptr;
        m_next = nullptr;
    } else if (m_next) {
        m_resumeAt = m_next->GetTime();
        m_resume = true;
        m_next = nullptr;
    }
    m_input->ReleaseInternalData();
}

boost::intrusive_ptr<Conf::IFormatCodecVideo> VideoFilter::GetFormatCodec() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_format;
}

boost::intrusive_ptr<IDataVideo> VideoFilter::NextNormalised()
{
    if (m_resume) {
        m_resume = false;
        m_input->RequestSeek(m_resumeAt, nullptr);
        m_input->DoSeek();
    }
    boost::intrusive_ptr<IDataVideo> frame = m_next ? m_next : m_input->Read();
    m_next = nullptr;
    if (!frame)
        return nullptr;
    m_next = m_input->Read();

    // Times never go back; a frame without a later time starts where the previous one ended.
    if (m_started && frame->GetTime() < m_lastEnd)
        frame->SetTime(m_lastEnd);
    const avTime duration = m_input->GetDuration();
    if (m_next && m_next->GetTime() > frame->GetTime())
        frame->SetLength(m_next->GetTime() - frame->GetTime());
    else if (!m_next && duration > frame->GetTime())
        frame->SetLength(duration - frame->GetTime());
    else if (frame->GetLength() <= 0)
        frame->SetLength(1);
    m_started = true;
    m_lastEnd = frame->GetTime() + frame->GetLength();

    const AVPixFmtDescriptor* descriptor
        = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->GetRawFrame()->format));
    if (descriptor && (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)))
        frame = m_paletteConverter.Resize(*frame);
    return frame;
}

boost::intrusive_ptr<IDataVideo> VideoFilter::NextAtFrameRate()
{
    const avTime duration = m_input->GetDuration();
    const avTime time = m_clock.SlotTime(m_slot);
    if (duration > 0 && time >= duration)
        return nullptr;
    if (!m_covering) {
        m_covering = NextNormalised();
        m_following = m_covering ? NextNormalised() : nullptr;
    }
    while (m_following && m_following->GetTime() <= time) {
        m_covering = m_following;
        m_following = NextNormalised();
    }
    // Without a duration the stream ends with its last frame.
    if (!m_covering || (duration <= 0 && !m_following && time >= m_covering->GetTime() + m_covering->GetLength()))
        return nullptr;

    // A repeated frame is a new frame over the same picture.
    FramePtr copy(av_frame_clone(m_covering->GetRawFrame()));
    if (!copy)
        throw std::bad_alloc();
    boost::intrusive_ptr<IDataVideo> frame = DataFF::AdoptVideo(std::move(copy));
    avTime end = m_clock.SlotTime(m_slot + 1);
    if (duration > 0 && end > duration)
        end = duration;
    frame->SetTime(time);
    frame->SetLength(end - time);
    ++m_slot;
    return frame;
}

boost::intrusive_ptr<IDataVideo> VideoFilter::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::intrusive_ptr<IDataVideo> frame;
    switch (m_mode) {
    case Mode::Normalise:
        frame = NextNormalised();
        break;
    case Mode::Resize:
        frame = NextNormalised();
        if (frame)
            frame = m_resizer->Resize(*frame);
        break;
    case Mode::SpeedUp:
        frame = NextNormalised();
        if (frame) {
            const avTime start = Scaled(frame->GetTime(), m_speed);
            const avTime end = Scaled(frame->GetTime() + frame->GetLength(), m_speed);
            frame->SetTime(start);
            frame->SetLength(end > start ? end - start : 1);
        }
        break;
    case Mode::FrameRate:
        frame = NextAtFrameRate();
        break;
    case Mode::PassThrough:
        frame = m_input->Read();
        break;
    }
    if (!frame)
        return nullptr;
    m_position = frame->GetTime() + frame->GetLength();
    ++m_framesRead;
    return frame;
}

} // namespace Proc
} // namespace Korrin
