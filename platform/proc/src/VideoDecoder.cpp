#include "VideoDecoder.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <boost/pointer_cast.hpp>
#include <glog/logging.h>

#include <stdexcept>

namespace Korrin {
namespace Proc {

namespace {

boost::intrusive_ptr<Conf::IFormatCodecVideo> VideoFormatOf(const IStreamRawFF& raw)
{
    boost::intrusive_ptr<Conf::IFormatCodecVideo> format
        = boost::dynamic_pointer_cast<Conf::IFormatCodecVideo>(raw.GetFormatCodec());
    if (!format || raw.GetMediaType() != IStreamRaw::MEDIA_VIDEO)
        throw std::invalid_argument("Video decoder: the raw stream is not a video track");
    return format->Clone();
}

avTime NominalLength(const IStreamRawFF& raw)
{
    const AVRational rate = raw.GetFrameRate();
    if (rate.num > 0 && rate.den > 0)
        return av_rescale(AV_TIME_BASE, rate.den, rate.num);
    return AV_TIME_BASE / 25;
}

// A seek whose first frame starts after the target steps back further before each new try.
constexpr avTime kSeekBackSteps[] = { 0, 1000000, 5000000, -1 };

} // namespace

VideoDecoder::VideoDecoder(boost::intrusive_ptr<IStreamRawFF> raw)
    : m_raw(OwnReader(*raw))
    , m_format(VideoFormatOf(*m_raw))
    , m_duration(m_raw->GetDuration())
    , m_nominalLength(NominalLength(*m_raw))
    , m_turner(m_raw->GetRotation(), m_raw->IsMirrored())
{
    // A track whose codec can not be opened fails here, where the stream is made; the codec and its threads are
    // opened for good at the first read.
    {
        const PacketDecoder check(*m_raw, false);
    }
    m_raw->ReleaseInternalData();
}

VideoDecoder::~VideoDecoder()
{
    m_lease.Forget(); // first: a release under way ends before the members go
}

bool VideoDecoder::TryReleaseIdle()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    ReleaseHeld();
    return true;
}

PacketDecoder& VideoDecoder::Decoder()
{
    if (!m_decoder)
        m_decoder = std::make_unique<PacketDecoder>(*m_raw, !m_raw->IsImage());
    return *m_decoder;
}

FramePtr VideoDecoder::NextUpright()
{
    FramePtr frame = Decoder().Next();
    return frame && m_turner.Changes() ? m_turner.Turn(*frame) : std::move(frame);
}

FramePtr VideoDecoder::NextStamped()
{
    PacketDecoder& decoder = Decoder();
    FramePtr frame = NextUpright();
    if (!frame)
        return nullptr;
    avTime time = decoder.FrameTime(frame.get());
    if (time == AV_NOPTS_VALUE)
        time = m_lastEnd;
    avTime length = decoder.FrameDuration(frame.get());
    if (length <= 0)
        length = m_nominalLength;
    if (m_duration > time)
        length = std::min(length, m_duration - time);
    frame->pts = time; // microseconds from here on
    frame->pkt_duration = length;
    m_lastEnd = time + length;
    return frame;
}

void VideoDecoder::FillQueue(std::size_t count)
{
    while (m_queue.size() < count) {
        FramePtr frame = NextStamped();
        if (!frame)
            return;
        if (!m_queue.empty() && frame->pts > m_queue.back()->pts)
            m_queue.back()->pkt_duration = frame->pts - m_queue.back()->pts;
        m_queue.push_back(std::move(frame));
    }
}

bool VideoDecoder::CanDecodeForwardTo(avTime target) const
{
    if (!m_decoder || m_decoder->AtEnd())
        return false;
    // Where decoding stands: the next frame to hand out, or the end of the last one decoded.
    const avTime point = m_queue.empty() ? m_lastEnd : m_queue.front()->pts;
    if (point > target)
        return false;
    // Going on from here is never slower than seeking when the key frame a seek would land on is not later.
    const avTime key = m_raw->GetKeyFrameTime(target);
    return key != AV_NOPTS_VALUE && key <= point;
}

bool VideoDecoder::SeekTo(avTime target)
{
    m_lease.Used();
    m_needsReposition = false;
    m_atEnd = target >= m_duration && m_duration > 0;
    if (m_atEnd) {
        ClearQueue();
        return false;
    }
    if (m_raw->IsImage()) {
        m_stillDelivered = false;
        return true;
    }
    // Far enough before the target no skipped picture can be the one covering it.
    const avTime skipBefore = target - std::max<avTime>(AV_TIME_BASE, 8 * m_nominalLength);
    struct SkipGuard
    {
        PacketDecoder& decoder;
        ~SkipGuard() { decoder.SkipUnreferencedBefore(AV_NOPTS_VALUE); }
    };
    if (CanDecodeForwardTo(target)) {
        SkipGuard guard { Decoder() };
        Decoder().SkipUnreferencedBefore(skipBefore);
        return AdvanceTo(target);
    }
    ClearQueue();
    SkipGuard guard { Decoder() };
    for (const avTime back : kSeekBackSteps) {
        const avTime from = back < 0 ? 0 : std::max<avTime>(0, target - back);
        m_raw->RequestSeek(from, nullptr);
        m_raw->DoSeek();
        Decoder().Flush();
        Decoder().SkipUnreferencedBefore(skipBefore);
        ClearQueue();
        FillQueue(1);
        if ((m_queue.empty() || m_queue.front()->pts > target) && from > 0)
            continue; // landed after the target: a key frame further back is needed
        return AdvanceTo(target);
    }
    return false;
}

bool VideoDecoder::AdvanceTo(avTime target)
{
    // The covering frame is the last one that starts at or before the target.
    FillQueue(2);
    while (m_queue.size() == 2 && m_queue[1]->pts <= target) {
        m_queue.pop_front();
        FillQueue(2);
    }
    // The last frame covers only its own length: a damaged file may end before its stated duration.
    if (m_queue.size() == 1 && m_queue.front()->pts + m_queue.front()->pkt_duration <= target)
        ClearQueue();
    return !m_queue.empty();
}

boost::intrusive_ptr<IDataVideo> VideoDecoder::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_terminated || m_atEnd)
        return nullptr;
    m_lease.Used();
    if (m_raw->IsImage())
        return ReadStill();
    if (m_needsReposition)
        SeekTo(m_position);
    FillQueue(2);
    if (m_queue.empty())
        return nullptr;
    FramePtr frame = std::move(m_queue.front());
    m_queue.pop_front();
    return Deliver(std::move(frame));
}

boost::intrusive_ptr<IDataVideo> VideoDecoder::ReadStill()
{
    if (m_stillDelivered)
        return nullptr;
    if (!m_still) {
        m_raw->RequestSeek(0, nullptr);
        m_raw->DoSeek();
        Decoder().Flush();
        m_still = NextUpright();
        m_decoder.reset(); // one picture: the decoder is not needed any more
        if (!m_still)
            return nullptr;
    }
    FramePtr copy(av_frame_clone(m_still.get()));
    if (!copy || av_frame_make_writable(copy.get()) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    copy->pts = 0;
    copy->pkt_duration = m_duration;
    m_stillDelivered = true;
    return Deliver(std::move(copy));
}

boost::intrusive_ptr<IDataVideo> VideoDecoder::Deliver(FramePtr frame)
{
    const avTime time = frame->pts;
    const avTime length = frame->pkt_duration;
    boost::intrusive_ptr<IDataVideo> data = DataFF::AdoptVideo(std::move(frame));
    data->SetTime(time);
    data->SetLength(length);
    m_position = time + length;
    ++m_framesRead;
    VLOG(3) << "Video frame at " << time << " us";
    return data;
}

Core::Statistic VideoDecoder::GetStatistic() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Core::MakeStatistics("frames", 0, m_framesRead);
}

void VideoDecoder::ReleaseInternalData()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_raw->IsImage()) {
        // Starts over like a one-frame stream.
        m_stillDelivered = false;
        m_atEnd = false;
        m_position = 0;
    }
    ReleaseHeld();
}

void VideoDecoder::ReleaseHeld()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_raw->IsImage()) {
        m_still.reset(); // decoded again when it is next handed out
    } else if (!m_queue.empty() || m_decoder) {
        // A frame decoded ahead is where the next read must start from.
        if (!m_queue.empty())
            m_position = m_queue.front()->pts;
        m_needsReposition = true;
    }
    ClearQueue();
    m_decoder.reset();
    m_raw->ReleaseInternalData();
    m_lease.Released();
}

void VideoDecoder::ClearQueue()
{
    m_queue.clear();
}

} // namespace Proc
} // namespace Korrin
