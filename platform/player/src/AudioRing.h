// The sound a playing core has read ahead: about one second of 48 kHz 16-bit stereo that the audio reading thread
// fills and the audio renderer pulls from its own thread. An underrun hands out silence; the sound that arrives late
// is then skipped by as much, so the sound stays with the renderer's clock.
#pragma once

#include "Korrin/Player/IAudioRenderer.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Korrin {
namespace Player {

class AudioRing final : public IAudioDataProvider
{
public:
    static constexpr std::size_t kBytesPerSecond = 48000 * 4;

    explicit AudioRing(long long startUs, std::size_t capacity = kBytesPerSecond);

    // Waits for room and copies all of `bytes`; false when Close came first.
    bool Push(const uint8_t* data, std::size_t bytes);
    // Ends every wait of Push, for good, and drops the sound held: the output hears silence from now on.
    void Close();
    std::size_t Buffered() const;

    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override;
    long long GetProvidedPosition() const override;

private:
    const long long m_startUs;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::vector<uint8_t> m_bytes;
    std::size_t m_read = 0; // index of the oldest byte
    std::size_t m_size = 0; // bytes held
    std::size_t m_late = 0; // silence handed out that the sound still owes
    long long m_handedOut = 0; // bytes, silence included
    bool m_closed = false;
};

} // namespace Player
} // namespace Korrin
