#include "FrameStamps.h"

#include <cstdlib>

extern "C" {
#include <libavutil/avutil.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Counted stamps fall behind the samples steadily; stamps rounded one by one never by more than the rounding of two.
constexpr int64_t kCountedDriftTicks = 2;
// A container may leave frames unstamped and count them on from the last stated time, as a transport stream does
// within a packet: it must state a time at least every 0.7 s.
constexpr int kLeastCountedSeconds = 1;
// Stamps that fall behind by less in so long are taken as stated, and seeks land by them (no raw format rounds its
// frames' lengths so finely).
constexpr int kMostLearnedSeconds = 4;

} // namespace

FrameStamps::FrameStamps(AVRational timeBase, int sampleRate, int frameSize)
    : m_timeBase(timeBase)
    , m_sampleRate(sampleRate)
{
    // Where every frame is a whole number of ticks long, counted stamps are exact as well.
    if (timeBase.num <= 0 || timeBase.den <= 0 || sampleRate <= 0 || m_timeBase.den % Tick() == 0
        || (frameSize > 0 && static_cast<int64_t>(frameSize) * m_timeBase.den % Tick() == 0))
        m_kind = Kind::Stated;
}

int64_t FrameStamps::Tick() const
{
    return static_cast<int64_t>(m_sampleRate) * m_timeBase.num;
}

int64_t FrameStamps::Deviation(int64_t ticks, int samples) const
{
    return ticks * Tick() - static_cast<int64_t>(samples) * m_timeBase.den;
}

bool FrameStamps::Follows(int64_t previous, int samples, int64_t stamp) const
{
    if (previous == AV_NOPTS_VALUE || stamp == AV_NOPTS_VALUE || Tick() <= 0 || m_timeBase.den <= 0)
        return false;
    const int64_t length = static_cast<int64_t>(samples) * m_timeBase.den / Tick(); // in ticks, rounded down
    const int64_t ticks = stamp - previous;
    if (ticks < length - 1 || ticks > length + 2) // far off, and kept out of the products' range
        return false;
    return std::llabs(Deviation(ticks, samples)) < Tick();
}

void FrameStamps::Learn(int index, int64_t stamp, int samples, long long position)
{
    if (m_kind != Kind::Learning)
        return;
    if (stamp == AV_NOPTS_VALUE || (index > 1 && samples != m_frameSamples)) {
        m_kind = Kind::Stated; // no stamps to count, or frames of changing lengths
        return;
    }
    if (index == 0) {
        m_step = 0;
    } else if (index == 1) {
        m_originStamp = stamp;
        m_originPosition = position;
        m_frameSamples = samples;
    } else if (index == 2) {
        m_step = stamp - m_lastStamp;
        if (!Follows(m_lastStamp, m_frameSamples, stamp) || Deviation(m_step, m_frameSamples) == 0) {
            m_kind = Kind::Stated;
            return;
        }
    } else if (stamp - m_lastStamp != m_step) {
        m_kind = Kind::Stated; // the container corrected its time: it states times of its own
        return;
    }
    m_lastStamp = stamp;
    if (index < 2)
        return;
    const long long span = static_cast<long long>(index - 1) * m_frameSamples; // since the origin
    const int64_t drift = std::llabs((index - 1) * Deviation(m_step, m_frameSamples));
    if (span >= static_cast<long long>(kLeastCountedSeconds) * m_sampleRate && drift >= kCountedDriftTicks * Tick())
        m_kind = Kind::Counted;
    else if (span >= static_cast<long long>(kMostLearnedSeconds) * m_sampleRate)
        m_kind = Kind::Stated;
}

void FrameStamps::ReachedTheEnd()
{
    // No time was stated after the first: frames are where their count puts them, all through the track.
    if (m_kind == Kind::Learning)
        m_kind = m_step != 0 ? Kind::Counted : Kind::Stated;
}

std::optional<long long> FrameStamps::CountedPosition(int64_t stamp) const
{
    if (m_kind != Kind::Counted || stamp == AV_NOPTS_VALUE)
        return std::nullopt;
    const int64_t frames = (stamp - m_originStamp) / m_step;
    if (frames * m_step != stamp - m_originStamp)
        return std::nullopt;
    return m_originPosition + frames * m_frameSamples;
}

} // namespace Proc
} // namespace Korrin
