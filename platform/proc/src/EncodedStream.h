// What the stream processor needs of the codec factory's encoders, and the encoding loop they share: frames from the
// medium's own preparation in, packets in decode order out. Each encoder works on two threads of its own from its
// first read on: one prepares its frames (decoding, composing, converting) a few ahead of it, the other encodes them
// into packets a few ahead of the reader. Preparing, encoding and writing then overlap, the encoders of a file's
// streams work side by side, and an encoder never waits for its next frame while one can be made.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/RefCountedObject.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace Korrin {
namespace Proc {

class IEncodedStream : public IStream
{
public:
    // The opened encoder: its parameters describe the stream to the muxer, its time base the packets' times.
    virtual const AVCodecContext& Codec() const = 0;
    // No more input: the next reads give out what the encoder holds, then null.
    virtual void Finish() = 0;
};

class EncodedStream : public RefCountedObject<IEncodedStream>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override;
    avTime GetPosition() override; // the end of the last packet's presentation
    // The next packet (IDataPacket), its time the decode time in microseconds; null once the encoder is drained.
    // FilterException with code 15 when encoding fails (14 when out of memory); what preparing a frame threw, in its
    // place after the packets of the frames before it.
    boost::intrusive_ptr<IData> ReadStream() override;
    // Encoded streams are read once, from the start: a seek goes nowhere.
    void RequestSeek(avTime, boost::intrusive_ptr<IStream>) override { }
    void DoSeek() override { }
    bool GetSeekResult() override { return false; }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodecBase() const override { return m_format; }
    Core::Statistic GetStatistic() const override;
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override { }

    const AVCodecContext& Codec() const override { return *m_codec; }
    void Finish() override;

protected:
    // `framesAhead`: how many frames are prepared ahead of the encoder at most.
    EncodedStream(boost::intrusive_ptr<IStream> input, std::size_t framesAhead);
    ~EncodedStream() override;

    // The opened encoder and the record that describes its output.
    void SetEncoder(CodecContextPtr codec, boost::intrusive_ptr<Conf::IFormatCodec> format);
    // The next frame for the encoder, its pts in the encoder's time base; null at the end of the input. Called on
    // the preparing thread, one call at a time.
    virtual FramePtr NextFrame() = 0;
    // Ends both threads, the preparing one after the frame it is making. The derived encoder calls it first in its
    // destructor, before the members NextFrame() uses go.
    void StopThreads();

private:
    struct Encoded
    {
        boost::intrusive_ptr<IData> packet;
        avTime end = 0; // of its presentation, or 0 without a pts
    };

    void Prepare(); // the preparing thread
    void Encode(); // the encoding thread
    // The next prepared frame, waited for; null at the end of the input or once no more is wanted. Rethrows what
    // NextFrame() threw, after the frames prepared before it.
    FramePtr TakeFrame();
    // Takes the encoder's packet, stamped in microseconds.
    Encoded Packet();

    const boost::intrusive_ptr<IStream> m_input;
    CodecContextPtr m_codec; // the encoding thread's alone once it runs
    boost::intrusive_ptr<Conf::IFormatCodec> m_format;
    PacketPtr m_packet;
    std::atomic<bool> m_finishing { false }; // no more input is read

    // The reader's side.
    mutable std::mutex m_readMutex;
    avTime m_position = 0;
    unsigned long long m_packets = 0;

    // Both queues and the threads' state, under one lock.
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    const std::size_t m_framesAhead;
    std::deque<FramePtr> m_frames;
    bool m_inputEnded = false; // NextFrame() gave null or threw
    std::exception_ptr m_inputError;
    std::deque<Encoded> m_encoded;
    bool m_encodingEnded = false; // the encoder is drained, or it failed
    std::exception_ptr m_encodingError;
    bool m_stopping = false;
    std::thread m_preparing;
    std::thread m_encoding;
};

} // namespace Proc
} // namespace Korrin
