// What the process's decoders hold open at once. An editor keeps a decoded stream for every clip of a project, but
// reads only a few at a time: the clips under the preview's playhead, a thumbnail being made, an export's current and
// next clips. A decoder holds its codec (with its worker threads and pictures) and its file reader only while it is
// read: once it has not been read for a while, it lets them go, and opens them again at its next read, where it
// stood. Letting go is the decoder's ReleaseInternalData(), which it already undoes by itself.
//
// A decoder tells each read (and each opening) through its lease. A decoder left unread for IdleAfter() is released
// by the "decoder-idle" thread, except the KeptOpen() most recently read: what a paused preview read last (the
// pictures and sounds at its playhead), which play goes on from at once, where a released decoder of a movie of few
// key frames would decode up to a second of pictures again first. Beyond MostOpen() decoders holding their codec,
// those unread for ReadAgo() are released at once, least recently read first, so that a fast export through many clips
// does not keep the clips behind it open. A decoder being read (its lock taken) is never released; one read within
// ReadAgo() neither.
//
// Thread-safe. A lease never blocks on a decoder's lock: it only tries it, and a busy decoder is not idle.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace Korrin {
namespace Proc {

// A decoder that can let go of what it holds while idle.
class IIdleRelease
{
public:
    // Lets go of the codec, pictures and reader if the decoder's lock can be had at once; false when it is busy.
    virtual bool TryReleaseIdle() = 0;

protected:
    ~IIdleRelease() = default;
};

class DecoderLease
{
public:
    using Clock = std::chrono::steady_clock;

    // A lease for `owner`, which must call Forget() before it goes.
    explicit DecoderLease(IIdleRelease& owner);
    ~DecoderLease();
    DecoderLease(const DecoderLease&) = delete;
    DecoderLease& operator=(const DecoderLease&) = delete;

    // The decoder holds its codec or reader and is read now: it is the most recently read, and others may be
    // released to keep within MostOpen().
    void Used();
    // The decoder let go of what it held (by itself or through TryReleaseIdle).
    void Released();
    // The decoder goes: no release reaches it any more. Waits for a release of it under way.
    void Forget();

    // Long enough that a reading thread held up by a busy machine is not taken for idle: a decoder opened again
    // starts afresh at its position, and codecs that fill bits they were not sent with noise draw it anew.
    static Clock::duration IdleAfter() { return std::chrono::seconds(10); }
    static Clock::duration ReadAgo() { return std::chrono::milliseconds(500); }
    // The picture and sound of the two clips of a transition. Few, whatever the project's size: each holds its codec's
    // threads and pictures.
    static std::size_t KeptOpen() { return 4; }
    static std::size_t MostOpen() { return 16; }
    // How many decoders hold their codec or reader now, by their leases.
    static std::size_t OpenCount();

    struct Slot; // shared with the registry, which may outlive the decoder's last use of it

private:
    std::shared_ptr<Slot> m_slot;
};

} // namespace Proc
} // namespace Korrin
