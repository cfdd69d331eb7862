// A video stream that shows the first frame of its source for a given length: still pictures on the timeline and
// black pictures in gaps. One read after each seek gives that frame, stamped from the position to the end.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/avTime.h"

#include <boost/intrusive_ptr.hpp>
#include <mutex>

namespace Korrin {
namespace Proc {

class FrameStretch : public IStreamVideo
{
public:
    // std::invalid_argument for a null source or a duration below 1.
    static boost::intrusive_ptr<FrameStretch> Create(
        boost::intrusive_ptr<IStreamVideo> const& source, long long duration);

    long AddRef() const override;
    long GetRefCount() const override;
    long Release() const override;

    void Initialize(const Core::Property& settings) override; // not supported: FilterException
    Core::Property GetSettings() const override; // not supported: FilterException
    avTime GetDuration() const override;
    avTime GetPosition() override;
    boost::intrusive_ptr<IData> ReadStream() override;
    void RequestSeek(long long time, boost::intrusive_ptr<IStream> stream) override;
    void DoSeek() override;
    bool GetSeekResult() override;
    Core::Statistic GetStatistic() const override;
    void Terminate() override;
    bool IsTerminated() const override;
    void ReleaseInternalData() override;
    boost::intrusive_ptr<IDataVideo> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override;

private:
    FrameStretch(boost::intrusive_ptr<IStreamVideo> const& source, avTime duration);
    ~FrameStretch() override;

    RefCountImpl m_refCount;
    mutable std::recursive_mutex m_mutex; // the stream may pass between threads
    long long m_position = 0;
    avTime m_duration;
    boost::intrusive_ptr<IStreamVideo> m_source;
};

} // namespace Proc
} // namespace Korrin
