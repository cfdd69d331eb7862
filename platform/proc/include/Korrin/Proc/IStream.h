// Pull streams of the processing library. Every implementation serialises its public operations with its own mutex,
// so a stream may pass between threads; one stream is read by one consumer at a time.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Core/Statistic.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/avTime.h"

#include <boost/intrusive_ptr.hpp>

namespace Korrin {
namespace Proc {

class IStream : public virtual IRefCountable
{
public:
    virtual void Initialize(const Core::Property& settings) = 0;
    virtual Core::Property GetSettings() const = 0;
    virtual avTime GetDuration() const = 0; // 0 = empty
    virtual avTime GetPosition() = 0; // where the next read starts
    virtual boost::intrusive_ptr<IData> ReadStream() = 0;
    // Records a target; DoSeek() goes there, and the next read starts exactly there. `reference` is passed on by
    // wrappers and otherwise ignored.
    virtual void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) = 0;
    virtual void DoSeek() = 0;
    virtual bool GetSeekResult() = 0;
    virtual boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const = 0;
    virtual Core::Statistic GetStatistic() const = 0;
    virtual void Terminate() = 0;
    virtual bool IsTerminated() const = 0;
    // Frees decoder and demuxer buffers; a later read still works from the current position.
    virtual void ReleaseInternalData() = 0;
};

class IStreamVideo : public IStream
{
public:
    virtual boost::intrusive_ptr<IDataVideo> Read() = 0; // next frame in time order; null at the end
    virtual boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const = 0;
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const override { return GetFormatCodec(); }
};

class IStreamAudio : public IStream
{
public:
    virtual boost::intrusive_ptr<IDataAudio> Read() = 0; // next chunk of at most 100 ms; null at the end
    virtual boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const = 0;
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const override { return GetFormatCodec(); }
};

// The undecoded packets of one track of an opened source. ReadStream() gives IDataPacket.
class IStreamRaw : public IStream
{
public:
    enum MediaType { MEDIA_NEITHER = 0, MEDIA_VIDEO = 1, MEDIA_AUDIO = 2 };

    virtual int GetMediaType() const = 0;
    virtual boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() const = 0;
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const override { return GetFormatCodec(); }
};

} // namespace Proc
} // namespace Korrin
