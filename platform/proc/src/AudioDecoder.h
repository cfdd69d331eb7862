// A decoded audio track in its own sample format, in chunks of at most 100 ms. Chunk times follow a sample clock,
// so a seek to t gives a chunk starting exactly at t and the chunks after it join without gaps. The samples at t
// are those a decode from the start gives there: a seek decodes from the codec's pre-roll before t, and sample
// positions are counted from where decoding started rather than read off each frame's rounded time stamp.
// The codec and the file reader are opened at the first read, and let go once the stream has not been read for a
// while (DecoderLease.h).
#pragma once

#include "DecoderLease.h"
#include "Decoding.h"
#include "FrameStamps.h"

#include "Korrin/Proc/SeekableStream.h"

#include <memory>

namespace Korrin {
namespace Proc {

class AudioDecoder final : public SeekableStream<IStreamAudio>, private IIdleRelease
{
public:
    // Reads through a reader of its own (IStreamRawFF::OpenReader()).
    explicit AudioDecoder(boost::intrusive_ptr<IStreamRawFF> raw);

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override;
    void ReleaseInternalData() override;

    boost::intrusive_ptr<IDataAudio> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_format; }

private:
    ~AudioDecoder() override;

    bool TryReleaseIdle() override;

    PacketDecoder& Decoder();
    bool SeekTo(avTime target) override;
    // Moves the raw stream to `from` (the start when it is 0 or less) and forgets what was decoded.
    void Restart(avTime from);
    // The next decoded frame and the track sample its first sample is; null at the end.
    FramePtr DecodeNext(long long& position);
    // The track sample of a frame by its time stamp, or `fallback` when it has none.
    long long StampedPosition(const AVFrame* frame, long long fallback) const;
    // Learns the frame grid of a track whose time stamps are coarser than a sample, and whether its stamps are
    // counted up from rounded frame lengths, by decoding its first frames.
    void LearnGrid();
    // Makes sure m_frame holds samples not yet handed out (or silence is due before it); false at the end.
    bool FillFrame();
    FramePtr AllocateChunk(int samples) const;
    avTime ClockTime(long long samples) const;

    const boost::intrusive_ptr<IStreamRawFF> m_raw;
    boost::intrusive_ptr<Conf::IFormatCodecAudio> m_format;
    const avTime m_duration;
    int m_sampleRate = 0;
    avTime m_preRoll = 0; // decoded and dropped before a seek target so the codec's state has settled
    long long m_stampTolerance = 0; // samples a time stamp may be off by rounding
    std::unique_ptr<PacketDecoder> m_decoder;

    FramePtr m_frame; // decoded samples, of which m_frameOffset are already handed out
    int m_frameOffset = 0;
    long long m_silence = 0; // samples of silence before m_frame: the track starts later than the time sought
    long long m_nextPosition = 0; // the track sample of the next decoded frame, by counting
    int64_t m_lastStamp = 0; // the stamp (in ticks) and length of the last decoded frame
    int m_lastSamples = 0;
    bool m_counting = false; // m_nextPosition is known: a frame was decoded since the last restart
    int m_framesSinceStart = -1; // frames decoded since a restart at the start; -1 after a restart elsewhere

    // Tracks with coarse time stamps (a millisecond in Matroska) place a frame after a seek on the grid of frame
    // boundaries seen when decoding from the start: codecs with fixed frame sizes start and end every frame on it.
    bool m_gridLearned = false;
    long long m_gridOrigin = 0; // the second frame from the start (the first may be cut by the codec's delay)
    int m_gridStep = 0; // 0: no fixed frame size
    FrameStamps m_stamps { AVRational { 0, 1 }, 0, 0 };

    avTime m_clockBase = 0; // time of sample 0 of the clock
    long long m_clockSample = 0; // the track sample handed out at m_clockBase
    long long m_samplesOut = 0; // samples handed out since m_clockBase
    bool m_atEnd = false;
    bool m_needsReposition = true; // the first read starts with a seek to 0
    unsigned long long m_chunksRead = 0;
    DecoderLease m_lease { *this };
};

} // namespace Proc
} // namespace Korrin
