/*
 * Scales samples in place and records their loudest value, after the gain, as a peak from 0 to 1.
 */
#include "InputLevel.h"

#include <algorithm>
#include <cmath>

namespace Korrin {
namespace AudIO {

void InputLevel::Apply(int16_t* samples, std::size_t count)
{
    const float factor = gain.load();
    int loudest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int value = samples[i];
        if (factor != 1.0f) {
            value = static_cast<int>(std::lround(value * factor));
            // At gain 2, 20000 becomes 40000 and is held at 32767.
            value = std::max(-32768, std::min(32767, value));
            samples[i] = static_cast<int16_t>(value);
        }
        loudest = std::max(loudest, std::abs(value));
    }
    const float level = std::min(1.0f, loudest / 32768.0f);
    float seen = peak.load();
    // A failed exchange reloads `seen`, so a higher peak from another thread is not lowered.
    while (level > seen && !peak.compare_exchange_weak(seen, level)) { }
}

} // namespace AudIO
} // namespace Korrin
