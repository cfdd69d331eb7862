// The undecoded packets of one track of an opened source.
#pragma once

#include "Demuxer.h"

#include "Korrin/Proc/IStreamRawFF.h"
#include "Korrin/Proc/SeekableStream.h"

namespace Korrin {
namespace ClientAPI {

class RawStream final : public Proc::SeekableStream<Proc::IStreamRawFF>
{
public:
    RawStream(boost::intrusive_ptr<Demuxer> demuxer, int track, int mediaType,
        boost::intrusive_ptr<Conf::IFormatCodec> format, avTime duration, bool image);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<Proc::IData> ReadStream() override;
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override;

    int GetMediaType() const override { return m_mediaType; }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() const override { return m_format; }

    const AVCodecParameters* GetCodecParameters() const override;
    AVRational GetTimeBase() const override;
    avTime GetTimeOffset() const override { return m_demuxer->StartOffset(); }
    AVRational GetFrameRate() const override;
    bool IsImage() const override { return m_image; }
    avTime GetKeyFrameTime(avTime time) const override { return m_demuxer->KeyFrameTime(m_track, time); }

private:
    ~RawStream() override;

    bool SeekTo(avTime target) override;

    const boost::intrusive_ptr<Demuxer> m_demuxer;
    const int m_track;
    const int m_mediaType;
    const boost::intrusive_ptr<Conf::IFormatCodec> m_format;
    const avTime m_duration;
    const bool m_image;
    unsigned long long m_packetsRead = 0;
};

} // namespace ClientAPI
} // namespace Korrin
