// The level of one input device, shared by its monitor and the readers of its takes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Korrin {
namespace AudIO {

struct InputLevel
{
    std::atomic<float> gain { 1.0f };
    std::atomic<float> peak { 0.0f };

    // Applies the gain to the samples in place and raises the peak; on the capturing thread.
    void Apply(int16_t* samples, std::size_t count);
    // The peak since the last call.
    float TakePeak() { return peak.exchange(0.0f); }
};

} // namespace AudIO
} // namespace Korrin
