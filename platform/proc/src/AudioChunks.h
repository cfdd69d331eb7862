// Making, cutting and scaling audio chunks (FFmpeg frames of samples).
#pragma once

#include "Korrin/Proc/OwnedFF.h"

#include <vector>

namespace Korrin {
namespace Proc {

// A chunk of `samples` samples in the format, rate and layout; `silent` zeroes it (the silence of the format).
FramePtr AllocateAudio(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout, int samples, bool silent);
// `count` samples of `source` from sample `offset` on, in a new chunk.
FramePtr SliceAudio(const AVFrame& source, int offset, int count);
// Multiplies every sample by `gain`, clipping at full scale (integer formats) or at +-1 (floating-point formats).
void ApplyGain(AVFrame& chunk, double gain);
// Adds `weight` times every sample of the chunk to `sums` (interleaved, full scale 1; sized to fit).
void AccumulateSamples(const AVFrame& chunk, double weight, std::vector<double>& sums);
// Writes the sums into the chunk (of the same sample count and channels), clipped at full scale.
void StoreSamples(const std::vector<double>& sums, AVFrame& chunk);

} // namespace Proc
} // namespace Korrin
