// The undecoded packets of one track of an opened source. Each raw stream reads through a container of its own,
// opened on its first read and closed by ReleaseInternalData(), and OpenReader() gives a further one, so no reader
// takes another's packets.
#pragma once

#include "Demuxer.h"

#include "Korrin/Proc/IStreamRawFF.h"
#include "Korrin/Proc/SeekableStream.h"

namespace Korrin {
namespace ClientAPI {

class RawStream final : public Proc::SeekableStream<Proc::IStreamRawFF>
{
public:
    // `probe` describes the file; it is never read.
    RawStream(boost::intrusive_ptr<Demuxer> probe, int track, int mediaType,
        boost::intrusive_ptr<Conf::IFormatCodec> format, avTime duration, bool image, Orientation turn);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<Proc::IData> ReadStream() override;
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override;

    int GetMediaType() const override { return m_mediaType; }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() const override { return m_format; }

    const AVCodecParameters* GetCodecParameters() const override;
    AVRational GetTimeBase() const override;
    avTime GetTimeOffset() const override { return m_probe->StartOffset(); }
    AVRational GetFrameRate() const override;
    bool IsImage() const override { return m_image; }
    avTime GetKeyFrameTime(avTime time) const override;
    int GetRotation() const override { return m_turn.degrees; }
    bool IsMirrored() const override { return m_turn.mirrored; }
    boost::intrusive_ptr<Proc::IStreamRawFF> OpenReader() const override;

private:
    ~RawStream() override = default;

    bool SeekTo(avTime target) override;
    // The container this stream reads, opened on first use.
    Demuxer& Cursor();
    // Opens the file again at its start; throws Proc::FilterException (code 27) when it no longer holds the track.
    void OpenCursor();

    const boost::intrusive_ptr<Demuxer> m_probe;
    const int m_track;
    const int m_mediaType;
    const boost::intrusive_ptr<Conf::IFormatCodec> m_format;
    const avTime m_duration;
    const bool m_image;
    const Orientation m_turn;
    boost::intrusive_ptr<Demuxer> m_cursor;
    bool m_cursorAtStart = false; // nothing read since the cursor was opened
    unsigned long long m_packetsRead = 0;
};

} // namespace ClientAPI
} // namespace Korrin
