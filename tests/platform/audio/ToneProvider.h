// What the sound output plays in the sound server tests: a 1 kHz tone.
#pragma once

#include "Korrin/Player/IAudioRenderer.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace AudioTestSupport {

// A 1 kHz tone at half scale, 48 kHz stereo.
class ToneProvider : public Korrin::Player::IAudioDataProvider
{
public:
    std::size_t ReadAudio(uint8_t* buffer, std::size_t bytes) override
    {
        int16_t* samples = reinterpret_cast<int16_t*>(buffer);
        for (std::size_t frame = 0; frame < bytes / 4; ++frame, ++m_frame) {
            const auto value = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * double(m_frame) / 48000.0));
            samples[2 * frame] = samples[2 * frame + 1] = value;
        }
        return bytes;
    }
    long long GetProvidedPosition() const override { return m_frame * 1000000 / 48000; }

private:
    std::atomic<long long> m_frame { 0 };
};

} // namespace AudioTestSupport
