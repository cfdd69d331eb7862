// The rule that keeps the picture to the clock while playing; the clock (the sound, or the steady clock without one)
// never waits for the picture. No threads and no clock of its own: the caller gives it the times.
//
// The presenting side: a frame is shown while the clock is within its span. A late frame is dropped when a newer one
// is due already, and otherwise held back: a newer frame may come in time. A picture on the screen stays still for at
// most `kStillestUs` while late frames come, though: then the newest late frame is shown, unless the reader moves on
// or catches up on its own (a frame nearer the clock comes soon); one that is far behind the clock waits for a longer
// still screen. The first frame after a move is shown even when it comes late, so that a machine too slow for the
// clock still shows a picture for every move. The frame the clock started with is shown however late it is taken:
// playing starts with the picture after the one on show, also when the presenter comes to it late.
//
// The reading side: when the next frame would be read too late for its span, and the reading would not catch up
// within a few frames on its own, the reading is moved on to where the clock will be once the move and a read are
// done. That lead is learnt from what the moves cost, and capped, so that a move passes over no more than a short
// stretch of the movie (a transition keeps some of its pictures however slow the machine is). A move dearer than that
// lands late: it is made only once the reading on has fallen well behind, which bounds the drift at any load.
// What reads and moves cost is learnt from the last few, so that one that stalls once (a source opened where a clip
// starts) is not taken for what the next ones cost. The reading that such a stall left far behind comes back to the
// clock in short moves, each with a picture, rather than pass over a whole transition in one.
#pragma once

namespace Korrin {
namespace Player {

class FramePacing
{
public:
    // The longest the screen stays on one picture while late frames come and no move is under way.
    static constexpr long long kStillestUs = 200000;
    // A frame later than this, not brought by a move, is shown only once the screen stood still for `kStillestFarUs`:
    // the picture keeps within this of the clock unless the reading has nothing nearer for that long.
    static constexpr long long kFarLateUs = 100000;
    static constexpr long long kStillestFarUs = 1000000;
    // How long a reading that is behind but faster than the clock may take to catch up on its own.
    static constexpr long long kCatchUpUs = 160000;
    // How much nearer the clock a move that lands late must bring the picture.
    static constexpr long long kMinGainUs = 160000;
    // Bounds of how far ahead of the clock a moved reading starts.
    static constexpr long long kMinLeadUs = 80000;
    static constexpr long long kMaxLeadUs = 500000;
    // The furthest one move passes over, unless moves cost more: a reading that stalled for long (a source opened)
    // comes back to the clock in steps, each bringing a picture, rather than pass over a cross-fade's middle.
    static constexpr long long kMaxJumpUs = 600000;

    enum class Verdict { Show, Drop, HoldBack };

    // A frame the presenter takes, and what it knows at that moment.
    struct Taking
    {
        long long fromUs = 0; // the frame is on show from here
        long long spanUs = 0; // for so long
        bool landed = false; // it is the first frame read after a move
        bool opening = false; // the clock started with it at hand
        long long nowUs = 0; // the clock
        long long stillUs = 0; // how long the screen has shown the same picture
        bool newerDue = false; // a newer frame at hand is due already
        bool moving = false; // the reader moves the reading on, or reads a frame in time or nearer it: one comes
    };

    // Whether a frame on show from `fromUs` for `spanUs` comes too late at clock time `nowUs`.
    static bool tooLate(long long fromUs, long long spanUs, long long nowUs);

    // What becomes of a frame the presenter takes. A late frame that the screen waited for long enough is shown, unless
    // a move brings a newer one; the first frame after a move is shown all the same, so that moves that land late
    // still show pictures; the frame the clock started with is always shown.
    static Verdict judge(const Taking& taking);

    // Whether the frame held back (taken as `taking`, at a later moment) is shown now, while no newer frame is at hand;
    // or when the stream ended on it, or the clock started with it.
    static bool showHeldBack(const Taking& taking, bool ended);

    // Where the reading must move when its next read, of a frame of `spanUs`, starts at `nextUs` and the clock is at
    // `nowUs`, for a stream of `durationUs` (0: not known); -1 when it keeps up. The target never passes the stream's
    // last moment, so that the last picture is still read.
    long long moveTarget(long long nextUs, long long spanUs, long long nowUs, long long durationUs) const;

    // Whether the reading, its next read at `nextUs` of a frame of `spanUs` at clock time `nowUs`, is behind the clock
    // and reads faster than it, so that it catches up within `kCatchUpUs` without a move.
    bool catchesUp(long long nextUs, long long spanUs, long long nowUs) const;
    // Whether that read brings a frame in time, or the reading catches up: a late frame need not be shown for it.
    bool nearerComes(long long nextUs, long long spanUs, long long nowUs) const;

    // What a read cost on the clock: a plain read, or a move and the first read after it.
    void readTook(long long us);
    void moveTook(long long us);

    // How far ahead of the clock a moved reading starts.
    long long leadUs() const;
    // How late the frame read after a move is expected to come: 0 unless a move costs more than the longest lead.
    long long landsLateUs() const;

    // The furthest one move passes over: a short stretch, or what a move costs and its lead when that is more.
    long long maxJumpUs() const;

private:
    // The last `Kept` costs of one kind.
    template <int Kept> class Costs
    {
    public:
        void add(long long us);
        bool empty() const { return m_count == 0; }
        // The middle one, so that one dear cost among more cheap ones is not taken for the next one's; of the two
        // middle ones the dearer with `dearer`, else the cheaper.
        long long typical(bool dearer) const;

    private:
        long long m_costs[Kept] = {};
        int m_count = 0;
        int m_next = 0;
    };

    long long readCostUs() const;
    long long moveCostUs() const;

    Costs<5> m_reads; // what plain reads cost lately
    Costs<3> m_moves; // what moves, each with the read after it, cost lately
};

} // namespace Player
} // namespace Korrin
