// Smart time maps: streams and span effects placed on one time line, composed into one stream; and the lockable
// stream that keeps reading threads off a composed stream while one thread rebuilds or reads it.
//
// A placement lasts exactly as long as the handle its placing returned: the last release of the handle removes it.
// Every operation of a map, of its handles and of a lockable stream takes the object's gate; Lock() holds the gate
// until Unlock(), so that other threads wait in every operation while the locking thread's own calls pass.
#pragma once

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <boost/intrusive_ptr.hpp>

#include <utility>
#include <vector>

namespace Korrin {
namespace Proc {

// An effect placed over a span; releasing the last reference takes it off the map.
class IMappedEffect : public virtual IRefCountable
{
};

// A stream placed on a video map; releasing the last reference takes it off the map.
class IMappedStreamVideo : public virtual IRefCountable
{
public:
    virtual void SetPosition(avTime start) = 0; // where the stream starts on the map (0 when placed)
    virtual avTime GetPosition() const = 0;
    virtual avTime GetDuration() const = 0; // the placed stream's duration
};

class IMappedStreamAudio : public virtual IRefCountable
{
public:
    virtual void SetPosition(avTime start) = 0;
    virtual avTime GetPosition() const = 0;
    virtual avTime GetDuration() const = 0;
};

// Every frame is BGRA at the output size, opaque (but see SetDecodedPassThrough). The duration is the largest end of a
// placement (0 without one). Where placements overlap, the one that starts later shows (of equal starts, the one placed
// later), unless a transition effect covers the time: then the effect renders the two topmost placements. Where nothing
// is placed the frames are black. Without an output frame rate each frame lasts until the earliest end among the frames
// it is made of or until the placements change; with one, frames come at that rate from 0 to the duration.
class ISmartMapVideo : public IStreamVideo
{
public:
    // Places the stream at 0; a null stream throws std::invalid_argument and changes nothing.
    virtual boost::intrusive_ptr<IMappedStreamVideo> AddStream(boost::intrusive_ptr<IStreamVideo> stream) = 0;
    // Gives each handle's placement its start, as SetPosition on each handle in turn would, and stacks the placements
    // again once: a rebuild after an edit near the start of a long line moves thousands of placements, nearly always
    // in their order. A handle that another map returned is skipped.
    virtual void SetPositions(const std::vector<std::pair<IMappedStreamVideo*, avTime>>& starts) = 0;
    // Places the effect over [start, end); a span whose end is not after its start does nothing. A null effect throws
    // std::invalid_argument and changes nothing.
    virtual boost::intrusive_ptr<IMappedEffect> AddEffect(
        boost::intrusive_ptr<ITransitionEffectVideo> effect, avTime start, avTime end)
        = 0;
    // The output frame: the target size and resize method of the record (resize kind 4); with another kind, or before
    // any settings, the size of the first placed stream. Frames of another size are fitted by the record's method.
    virtual void SetOutputSettings(const SettingsResizer& settings) = 0;
    // Frames at t_k = k * den / num s; {0, 0} lets the frames follow the placed streams. Any other rate with a part at
    // or below 0 throws std::invalid_argument.
    virtual void SetOutputFrameRate(long long num, long long den) = 0;
    // On, a frame that needs no composing (no effect covers its time, and the topmost placement's frame already has
    // the output size and pixel aspect and would be fitted at moving-picture quality) comes in the placed stream's own
    // pixel format, unconverted, for a reader that converts at most once (an encoder); every other frame stays BGRA.
    // Off at first.
    virtual void SetDecodedPassThrough(bool on) = 0;
    // On, for a reader that reads on and never goes back (an export): a placement the reading has passed lets go of
    // its pictures, and its stream of what it holds (the decoder, its pictures and file), at once. Off at first: the
    // pictures go a second behind the reading and the stream's ten seconds behind, so that a preview stopped past a
    // cut still has the frame on show and going back a few seconds finds the clips open.
    virtual void SetReadForwardOnly(bool on) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0; // std::logic_error on a thread that does not hold the lock
};

// Chunks of at most 100 ms in the output sample description. Where placements overlap, the one that starts later is
// heard, unless an effect covers the time: a transition effect renders the two topmost placements, the mixing effect
// (SettingsEffectAudioMixer) sums every placement, clipped. Where nothing is placed there is silence.
class ISmartMapAudio : public IStreamAudio
{
public:
    virtual boost::intrusive_ptr<IMappedStreamAudio> AddStream(boost::intrusive_ptr<IStreamAudio> stream) = 0;
    // As the video map's.
    virtual void SetPositions(const std::vector<std::pair<IMappedStreamAudio*, avTime>>& starts) = 0;
    // An audio transition effect or the mixing effect; a null effect or any other effect throws
    // std::invalid_argument and changes nothing.
    virtual boost::intrusive_ptr<IMappedEffect> AddEffect(
        boost::intrusive_ptr<IEffect> effect, avTime start, avTime end)
        = 0;
    // The output sample description; parts that are not set are the first placed stream's (44100 Hz, signed 16-bit
    // stereo where that says nothing). Unknown codes throw std::invalid_argument.
    virtual void SetOutputSettings(const Conf::SampleInfo& info) = 0;
    // As the video map's.
    virtual void SetReadForwardOnly(bool on) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Its input, unchanged, behind a gate that Lock() holds until Unlock().
class IStreamVideoLockable : public IStreamVideo
{
public:
    // A null input throws std::invalid_argument.
    static boost::intrusive_ptr<IStreamVideoLockable> Create(const boost::intrusive_ptr<IStreamVideo>& input);
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

} // namespace Proc
} // namespace Korrin
