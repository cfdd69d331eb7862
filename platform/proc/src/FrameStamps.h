// How the time stamps of an audio track's frames stand to its samples. A container states each frame's time to a
// tick of the track's time base, so where a frame's length is not a whole number of ticks each stamp is off by up to
// a tick. Raw elementary streams (.ac3, .eac3, .dts) state no times at all: the reader counts them up from each
// frame's length rounded to a tick, so they fall behind the samples by that rounding with every frame. An AC-3 frame
// at 44.1 kHz is 1536 samples, 3134.69 ticks of 1/90000 s, counted as 3134: a third of a sample behind per frame, a
// second after an hour. Such stamps name frames, not samples: the frame a seek lands on is found by their count.
#pragma once

#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/rational.h>
}

namespace Korrin {
namespace Proc {

class FrameStamps
{
public:
    // `frameSize`: the codec's fixed frame length in samples, 0 when unknown or changing.
    FrameStamps(AVRational timeBase, int sampleRate, int frameSize);

    // Whether `stamp` follows on from the frame stamped `previous`, `samples` long, but for the rounding of a stamp
    // to a tick: then it marks no gap or overlap, however far the stamps have fallen behind the samples.
    bool Follows(int64_t previous, int samples, int64_t stamp) const;

    // Learns from the frames of a decode from the start, taken in order (`index` 0 is the first frame; it starts
    // learning anew), whether the track's stamps are counted up from rounded frame lengths.
    void Learn(int index, int64_t stamp, int samples, long long position);
    // The decode from the start that Learn() was given reached the track's end.
    void ReachedTheEnd();
    bool Learned() const { return m_kind != Kind::Learning; }

    // The track sample of the frame stamped `stamp` by the number of frames before it, for counted stamps; nothing
    // for stamps the container states, or for one that is not a whole number of frames from those learned.
    std::optional<long long> CountedPosition(int64_t stamp) const;

private:
    enum class Kind { Learning, Stated, Counted };

    // Lengths are compared in units of 1 / Tick() of a tick, in which a length in samples is a whole number.
    int64_t Tick() const;
    // How much longer `ticks` are than `samples`.
    int64_t Deviation(int64_t ticks, int samples) const;

    AVRational m_timeBase;
    int m_sampleRate;
    Kind m_kind = Kind::Learning;
    int64_t m_lastStamp = 0;
    int64_t m_originStamp = 0; // the second frame from the start: the first may be cut by the codec's delay
    long long m_originPosition = 0;
    int m_frameSamples = 0;
    int64_t m_step = 0; // ticks per frame, as counted; 0 until known
};

} // namespace Proc
} // namespace Korrin
