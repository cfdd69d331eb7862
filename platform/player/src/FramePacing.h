// The rule that keeps the picture to the clock while playing: the clock (the sound, or the steady clock without one)
// never waits for the picture. A frame whose span the clock has left is too late to show and is dropped; when the
// reading itself falls further behind the clock, it is moved on to where the clock will be once a seek and a read are
// done, so that the picture comes back in time however slow the reading is. The lead is learnt from what the last
// reads and the last move cost on the clock. No threads and no clock of its own: the caller gives it the times.
#pragma once

namespace Korrin {
namespace Player {

class FramePacing
{
public:
    // How far the next read may start behind the clock before the reading is moved on although it reads faster than
    // the clock: it would catch up on its own, but leave the picture still too long on the way.
    static constexpr long long kBehindUs = 300000;
    // Bounds of how far ahead of the clock a moved reading starts.
    static constexpr long long kMinLeadUs = 80000;
    static constexpr long long kMaxLeadUs = 3000000;

    // Whether a frame that is on show from `fromUs` for `spanUs` comes too late at clock time `nowUs`.
    static bool tooLate(long long fromUs, long long spanUs, long long nowUs);

    // Where the reading must move when its next read, of a frame of `spanUs`, starts at `nextUs` and the clock is at
    // `nowUs`, for a stream of `durationUs` (0: not known); -1 when it keeps up. A reading slower than the clock is
    // moved once that frame would be read too late. The target never passes the stream's last moment, so that the last
    // picture is still read.
    long long catchUpTarget(long long nextUs, long long spanUs, long long nowUs, long long durationUs) const;

    // What a read cost on the clock: a plain read, or a move and the first read after it.
    void readTook(long long us);
    void catchUpTook(long long us);

    // How far ahead of the clock a moved reading starts.
    long long leadUs() const;

private:
    long long m_readUs = 0; // a read's cost, averaged over the last few
    long long m_catchUpUs = 0; // the last move's cost, 0 until one was made
};

} // namespace Player
} // namespace Korrin
