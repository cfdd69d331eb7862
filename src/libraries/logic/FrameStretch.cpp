/*
 * Stretches one picture over a set length by handing on a single source frame with its time and
 * length rewritten. The position is the whole playing state: below the duration a frame is still
 * due, equal to it the stream is at its end. Read() moves it to the end, while RequestSeek() and
 * ReleaseInternalData() can move it back, all under the mutex.
 */
#include "logic/FrameStretch.h"

#include "Korrin/CallStack.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Tags.h"

#include <boost/current_function.hpp>
#include <boost/throw_exception.hpp>

#include <algorithm>
#include <stdexcept>

namespace Korrin {
namespace Proc {

namespace {

const char kLocation[] = "src/libraries/logic/FrameStretch";

[[noreturn]] void ThrowNotImplemented(const char* function, int line)
{
    FilterException error;
    error << TagDescription("Method not implemented") << TagCallStack(GetCallStack());
    boost::throw_exception(error, boost::source_location(kLocation, line, function));
}

} // namespace

boost::intrusive_ptr<FrameStretch> FrameStretch::Create(
    boost::intrusive_ptr<IStreamVideo> const& source, long long duration)
{
    // A duration of at least 1 keeps the starting position 0 distinct from the end, so the first
    // Read() asks the source for a frame.
    if (!source || duration < 1)
        boost::throw_exception(std::invalid_argument(AddStack("FrameStretch")),
            boost::source_location(kLocation, __LINE__, BOOST_CURRENT_FUNCTION));
    return new FrameStretch(source, duration);
}

FrameStretch::FrameStretch(boost::intrusive_ptr<IStreamVideo> const& source, avTime duration)
    : m_duration(duration)
    , m_source(source)
{ }

FrameStretch::~FrameStretch() = default;

long FrameStretch::AddRef() const
{
    return m_refCount.AddRef();
}

long FrameStretch::GetRefCount() const
{
    return m_refCount.GetRefCount();
}

long FrameStretch::Release() const
{
    const long remaining = m_refCount.Release();
    // The count is kept in a local because the members are gone after the delete.
    if (remaining == 0)
        delete this;
    return remaining;
}

void FrameStretch::Initialize(const Core::Property&)
{
    ThrowNotImplemented(BOOST_CURRENT_FUNCTION, __LINE__);
}

Core::Property FrameStretch::GetSettings() const
{
    ThrowNotImplemented(BOOST_CURRENT_FUNCTION, __LINE__);
}

avTime FrameStretch::GetDuration() const
{
    return m_duration;
}

avTime FrameStretch::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}

boost::intrusive_ptr<IData> FrameStretch::ReadStream()
{
    return Read();
}

void FrameStretch::RequestSeek(long long time, boost::intrusive_ptr<IStream> stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // With a duration of 5000, a seek to 7000 lands on 5000 and the next Read() returns null,
    // while -20 becomes 0.
    m_position = std::clamp<long long>(time, 0, m_duration);
    // The source goes back to its start whatever the requested time, as its first frame is the one
    // shown throughout.
    m_source->RequestSeek(0, stream);
}

void FrameStretch::DoSeek()
{
    m_source->DoSeek();
}

bool FrameStretch::GetSeekResult()
{
    return true;
}

Core::Statistic FrameStretch::GetStatistic() const
{
    return m_source->GetStatistic();
}

void FrameStretch::Terminate()
{
    m_source->Terminate();
}

bool FrameStretch::IsTerminated() const
{
    return m_source->IsTerminated();
}

void FrameStretch::ReleaseInternalData()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_position = 0;
    m_source->ReleaseInternalData();
}

boost::intrusive_ptr<IDataVideo> FrameStretch::Read()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_position == m_duration)
        return nullptr;
    boost::intrusive_ptr<IDataVideo> frame = m_source->Read();
    if (frame) {
        frame->SetTime(m_position);
        // The frame covers what is left: after a seek to 2000 in a duration of 5000 it starts at
        // 2000 and lasts 3000.
        frame->SetLength(m_duration - m_position);
    }
    // Set even when the source gave no frame, so further reads return null without asking the
    // source again until the position is moved back.
    m_position = m_duration;
    return frame;
}

boost::intrusive_ptr<Conf::IFormatCodecVideo> FrameStretch::GetFormatCodec() const
{
    return m_source->GetFormatCodec();
}

} // namespace Proc
} // namespace Korrin
