/*
 * Runs an encoder as a pipeline of two threads and two bounded queues. Prepare() fills m_frames
 * from NextFrame(), Encode() turns them into packets in m_encoded, and ReadStream() takes those
 * out on the caller's thread. The queues and the end, error and stop states share m_queueMutex and
 * one condition variable, while the position and the packet count have a lock of their own.
 * SetEncoder() must come before the first read, which starts the threads.
 */
#include "EncodedStream.h"
#include "Microseconds.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <algorithm>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

namespace {

[[noreturn]] void ThrowEncodingError(const AVCodecContext& codec, int code)
{
    KORRIN_THROW_CODEC(std::string("Encoding with ") + codec.codec->name + " failed: " + Core::FFmpegErrorText(code),
        code == AVERROR(ENOMEM) ? ERROR_OUT_OF_MEMORY : ERROR_ENCODING, avcodec_get_name(codec.codec_id));
}

// The front of a queue the caller's wait found filled or ended, taken under `lock`, which it then lets go of before it
// tells the other threads. An ended, empty queue gives its error, or an empty item.
template <class Item>
Item TakeFront(std::deque<Item>& queue, const std::exception_ptr& error, std::unique_lock<std::mutex>& lock,
    std::condition_variable& changed)
{
    // The error is looked at only once the queue is empty, so items queued before a failure still
    // come out first; it stays stored, and each later call throws it again.
    if (queue.empty()) {
        if (error)
            std::rethrow_exception(error);
        return Item();
    }
    Item item = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    // Producers waiting for room and consumers waiting for items share the one condition variable,
    // so all are woken: a single wake-up could go to a thread that can not proceed.
    changed.notify_all();
    return item;
}

} // namespace

// At least one item ahead: with a limit of 0 the waits for `size() < m_framesAhead` could end only
// by stopping or finishing.
EncodedStream::EncodedStream(boost::intrusive_ptr<IStream> input, std::size_t framesAhead)
    : m_input(std::move(input))
    , m_packet(AllocatePacket())
    , m_framesAhead(std::max<std::size_t>(1, framesAhead))
{ }

EncodedStream::~EncodedStream()
{
    StopThreads();
}

void EncodedStream::StopThreads()
{
    {
        // Set under the lock, so a thread between testing its condition and going to sleep can not
        // miss the wake-up. The lock is let go before the joins, because both threads need it to
        // leave. A second call finds nothing to join.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_preparing.joinable())
        m_preparing.join();
    if (m_encoding.joinable())
        m_encoding.join();
}

void EncodedStream::SetEncoder(CodecContextPtr codec, boost::intrusive_ptr<Conf::IFormatCodec> format)
{
    m_codec = std::move(codec);
    m_format = std::move(format);
}

avTime EncodedStream::GetDuration() const
{
    return m_input->GetDuration();
}

avTime EncodedStream::GetPosition()
{
    std::lock_guard<std::mutex> lock(m_readMutex);
    return m_position;
}

Core::Statistic EncodedStream::GetStatistic() const
{
    std::lock_guard<std::mutex> lock(m_readMutex);
    return Core::MakeStatistics("packets", 0, m_packets);
}

void EncodedStream::Finish()
{
    // Set before the lock is taken: a frame that Prepare() is still making is then either dropped
    // there or cleared here.
    m_finishing = true;
    // The file ends with what the encoder has taken: the frames prepared for it are not wanted.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_frames.clear();
    }
    m_queueChanged.notify_all();
}

boost::intrusive_ptr<IData> EncodedStream::ReadStream()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // Started here and not in the constructor, because NextFrame() belongs to the derived class,
    // which is not built yet at that time. A joinable m_encoding marks the threads as started;
    // after StopThreads() none are started again.
    if (!m_encoding.joinable() && !m_stopping) {
        m_preparing = std::thread([this] {
            Core::NameThisThread("export-prepare");
            Prepare();
        });
        m_encoding = std::thread([this] {
            Core::NameThisThread("export-encode");
            Encode();
        });
    }
    m_queueChanged.wait(lock, [this] { return !m_encoded.empty() || m_encodingEnded || m_stopping; });
    const Encoded encoded = TakeFront(m_encoded, m_encodingError, lock, m_queueChanged);
    if (!encoded.packet)
        return nullptr;
    std::lock_guard<std::mutex> read(m_readMutex);
    // Packets come in decode order, so their ends can step back: after ends of 40000 and 160000,
    // one of 80000 leaves the position at 160000. An end of 0, for a packet without a pts, changes
    // nothing either.
    m_position = std::max(m_position, encoded.end);
    ++m_packets;
    return encoded.packet;
}

void EncodedStream::Prepare()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] { return m_stopping || m_finishing || m_frames.size() < m_framesAhead; });
            if (m_stopping || m_finishing)
                return;
        }
        FramePtr frame;
        std::exception_ptr error;
        // NextFrame() runs without the lock, so the encoder can take frames meanwhile. What it
        // throws is kept for TakeFrame(), since an exception leaving a thread's function would end
        // the program.
        try {
            frame = NextFrame();
        } catch (...) {
            error = std::current_exception();
        }
        const bool ended = !frame;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (ended) {
                m_inputEnded = true;
                m_inputError = error;
            } else if (!m_finishing) {
                m_frames.push_back(std::move(frame));
            }
        }
        m_queueChanged.notify_all();
        if (ended)
            return;
    }
}

FramePtr EncodedStream::TakeFrame()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_queueChanged.wait(lock, [this] { return !m_frames.empty() || m_inputEnded || m_stopping || m_finishing; });
    if (m_stopping || m_finishing)
        return nullptr;
    return TakeFront(m_frames, m_inputError, lock, m_queueChanged);
}

EncodedStream::Encoded EncodedStream::Packet()
{
    PacketPtr packet = AllocatePacket();
    // Moving the reference leaves m_packet blank for the next receive.
    av_packet_move_ref(packet.get(), m_packet.get());
    const AVRational timeBase = m_codec->time_base;
    const int64_t decodeTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const avTime time = decodeTime != AV_NOPTS_VALUE ? av_rescale_q(decodeTime, timeBase, kMicroseconds) : 0;
    const avTime length = av_rescale_q(packet->duration, timeBase, kMicroseconds);
    // In a time base of 1/25, a packet with dts 3, pts 5 and duration 1 gets time 120000 and
    // length 40000, and its end is 200000 + 40000 = 240000.
    const avTime end = packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, timeBase, kMicroseconds) + length : 0;
    boost::intrusive_ptr<IDataPacket> data = DataFF::AdoptPacket(std::move(packet));
    data->SetTime(time);
    data->SetLength(length);
    return Encoded { data, end };
}

void EncodedStream::Encode()
{
    std::exception_ptr error;
    try {
        bool draining = false; // the encoder was told the input ended
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                // Waiting for room before asking the encoder keeps m_encoded at m_framesAhead
                // packets at most.
                m_queueChanged.wait(lock, [this] { return m_stopping || m_encoded.size() < m_framesAhead; });
                if (m_stopping)
                    return;
            }
            const int received = avcodec_receive_packet(m_codec.get(), m_packet.get());
            if (received == 0) {
                Encoded encoded = Packet();
                {
                    std::lock_guard<std::mutex> lock(m_queueMutex);
                    m_encoded.push_back(std::move(encoded));
                }
                m_queueChanged.notify_all();
                continue;
            }
            if (received == AVERROR_EOF)
                break;
            // Needing more input is normal until the null frame was sent; after that there is none
            // to give, so it counts as a failure.
            if (received != AVERROR(EAGAIN) || draining)
                ThrowEncodingError(*m_codec, received);
            FramePtr frame = m_finishing ? nullptr : TakeFrame();
            draining = !frame;
            const int sent = avcodec_send_frame(m_codec.get(), frame.get());
            if (sent < 0 && sent != AVERROR_EOF)
                ThrowEncodingError(*m_codec, sent);
        }
    } catch (...) {
        // Encoder failures and what TakeFrame() rethrows both end up here and reach the reader
        // once the queued packets are taken.
        error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_encodingEnded = true;
        m_encodingError = error;
    }
    m_queueChanged.notify_all();
}

} // namespace Proc
} // namespace Korrin
