// The cut: a time map presents an interval [from, to) of its input, rebased to 0, on an output time line bounded by
// its window. Video frames that overlap the edges are clipped; audio is cut to the sample.
#pragma once

#include "Korrin/Proc/IFilter.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>

namespace Korrin {
namespace Proc {

// Where a mapped stream's output lies: output time t is input time from + t, for t in [begin, end).
struct MappedSpan
{
    avTime from = 0;
    avTime begin = 0;
    avTime end = 0; // also the duration; 0 for an empty stream
};

template <class Stream> class TimeMap final : public RefCountedObject<ITimeMap<Stream>>
{
public:
    void SetWindow(avTime from, avTime to) override;
    void SetInterval(avTime from, avTime to) override;
    boost::intrusive_ptr<Stream> Apply(boost::intrusive_ptr<Stream> input) override;

private:
    std::mutex m_mutex;
    avTime m_windowFrom = 0;
    avTime m_windowTo = INT64_MAX;
    avTime m_from = 0;
    avTime m_to = INT64_MAX;
};

// The bookkeeping both mapped streams share: the span, the lock, seeks and the position.
template <class Stream> class MappedStream : public RefCountedObject<Stream>
{
public:
    MappedStream(boost::intrusive_ptr<Stream> input, const MappedSpan& span);

    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override { return m_span.end; }
    avTime GetPosition() override;
    boost::intrusive_ptr<IData> ReadStream() override { return this->Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override;
    void DoSeek() override;
    bool GetSeekResult() override;
    Core::Statistic GetStatistic() const override { return m_input->GetStatistic(); }
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override { m_input->ReleaseInternalData(); }

protected:
    // Brings the input to the output time m_start before the first read after a creation or a seek; false when the
    // output has nothing left there.
    bool Started();

    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<Stream> m_input;
    const MappedSpan m_span;
    avTime m_start = 0; // where reading started: the span's beginning or the last seek target
    avTime m_position = 0;
    bool m_positioned = false; // the input was moved to m_start
    bool m_seekResult = true;

private:
    avTime m_seekTarget = 0;
};

class TimeMappedVideo final : public MappedStream<IStreamVideo>
{
public:
    using MappedStream::MappedStream;
    boost::intrusive_ptr<IDataVideo> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return m_input->GetFormatCodec(); }
};

class TimeMappedAudio final : public MappedStream<IStreamAudio>
{
public:
    using MappedStream::MappedStream;
    boost::intrusive_ptr<IDataAudio> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_input->GetFormatCodec(); }

private:
    long long m_samplesOut = 0; // samples handed out since m_start
};

} // namespace Proc
} // namespace Korrin
