/*
 * A byte ring under one mutex joins a writer that blocks to a reader that never waits for data.
 * Push sleeps on m_room while the ring is full; ReadAudio and Close wake it. ReadAudio adds any
 * shortfall to m_late, which later Push calls pay off by discarding that many bytes.
 */
#include "AudioRing.h"

#include <algorithm>
#include <cstring>

namespace Korrin {
namespace Player {

using RingLock = std::lock_guard<std::mutex>;

AudioRing::AudioRing(long long startUs, std::size_t capacity)
    : m_startUs(startUs)
    , m_bytes(std::max<std::size_t>(capacity, 4))
{ }

bool AudioRing::Push(const uint8_t* data, std::size_t bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (bytes > 0) {
        // Waiting releases the mutex, so ReadAudio can drain the ring meanwhile; a block larger
        // than the ring goes in piecewise.
        m_room.wait(lock, [this] { return m_closed || m_size < m_bytes.size(); });
        if (m_closed)
            return false;
        // Sound owed to the clock after an underrun is skipped.
        const std::size_t skipped = std::min(m_late, bytes);
        m_late -= skipped;
        data += skipped;
        bytes -= skipped;
        const std::size_t count = std::min(bytes, m_bytes.size() - m_size);
        for (std::size_t done = 0; done < count;) {
            // Free space may wrap: with capacity 8, m_read 6 and 1 byte held, one byte goes to
            // index 7 and the rest from 0.
            const std::size_t at = (m_read + m_size) % m_bytes.size();
            const std::size_t run = std::min(count - done, m_bytes.size() - at);
            std::memcpy(m_bytes.data() + at, data + done, run);
            done += run;
            m_size += run;
        }
        data += count;
        bytes -= count;
    }
    return true;
}

void AudioRing::Close()
{
    {
        const RingLock lock(m_mutex);
        m_closed = true;
        m_size = 0;
    }
    m_room.notify_all();
}

std::size_t AudioRing::Buffered() const
{
    const RingLock lock(m_mutex);
    return m_size;
}

std::size_t AudioRing::ReadAudio(uint8_t* buffer, std::size_t bytes)
{
    {
        const RingLock lock(m_mutex);
        const std::size_t count = std::min(bytes, m_size);
        for (std::size_t done = 0; done < count;) {
            const std::size_t run = std::min(count - done, m_bytes.size() - m_read);
            std::memcpy(buffer + done, m_bytes.data() + m_read, run);
            done += run;
            m_read = (m_read + run) % m_bytes.size();
            m_size -= run;
        }
        std::memset(buffer + count, 0, bytes - count);
        // With 1920 bytes asked and 960 held, 960 are silence and the next 960 pushed are dropped.
        m_late += bytes - count;
        m_handedOut += static_cast<long long>(bytes);
    }
    m_room.notify_all();
    return bytes;
}

long long AudioRing::GetProvidedPosition() const
{
    const RingLock lock(m_mutex);
    // Silence counts too, so an underrun still advances the position: 96000 bytes give m_startUs
    // plus 500000.
    return m_startUs + m_handedOut * 1000000 / static_cast<long long>(kBytesPerSecond);
}

} // namespace Player
} // namespace Korrin
