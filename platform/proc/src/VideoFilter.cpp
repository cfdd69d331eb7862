#include "VideoFilter.h"

#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace Proc {

VideoFilter::VideoFilter(boost::intrusive_ptr<IStreamVideo> input)
    : m_input(std::move(input))
{
    if (!m_input)
        throw std::invalid_argument("Video filter: null input");
    m_format = m_input->GetFormatCodec() ? m_input->GetFormatCodec()->Clone() : Conf::IFormatCodecVideo::Create();
}

void VideoFilter::SetSettings(const Settings& settings)
{
    const SettingsResizer* resizer = dynamic_cast<const SettingsResizer*>(&settings);
    if (!resizer)
        throw std::invalid_argument("Video filter: unsupported settings " + settings.GetClassId());
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_resizer = std::make_unique<PictureResizer>();
    m_resizer->Configure(*resizer);
    // The record tells the new frame; every other tag (the still-picture flag among them) stays.
    const Conf::FrameInfo out = resizer->GetOutputFrameSize(m_format->GetFrameInfo());
    m_format->InitByFrameAspect(out.width, out.height, out.aspectX, out.aspectY);
}

void VideoFilter::Initialize(const Core::Property&) { }

avTime VideoFilter::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}

void VideoFilter::RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_seekTarget = time < 0 ? 0 : time;
    m_input->RequestSeek(time, reference);
}

void VideoFilter::DoSeek()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_input->DoSeek();
    m_next = nullptr;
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
    // The frame read ahead is kept: the input has already moved past it.
    m_input->ReleaseInternalData();
}

boost::intrusive_ptr<Conf::IFormatCodecVideo> VideoFilter::GetFormatCodec() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_format;
}

boost::intrusive_ptr<IDataVideo> VideoFilter::Normalised(boost::intrusive_ptr<IDataVideo> frame)
{
    const AVPixFmtDescriptor* descriptor
        = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->GetRawFrame()->format));
    if (descriptor && (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)))
        frame = m_paletteConverter.Resize(*frame);
    return frame;
}

boost::intrusive_ptr<IDataVideo> VideoFilter::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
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

    frame = Normalised(frame);
    if (m_resizer)
        frame = m_resizer->Resize(*frame);
    m_started = true;
    m_lastEnd = frame->GetTime() + frame->GetLength();
    m_position = m_lastEnd;
    ++m_framesRead;
    return frame;
}

} // namespace Proc
} // namespace Korrin
