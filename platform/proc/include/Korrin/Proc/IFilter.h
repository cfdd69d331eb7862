// Filters: streams that read another stream and change what passes.
#pragma once

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Core/Statistic.h"
#include "Korrin/Proc/Factories.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/Settings.h"
#include "Korrin/Proc/SettingsFilters.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <string>

namespace Korrin {
namespace Proc {

class IFilterVideo : public IStreamVideo
{
public:
    // Makes this the filter of the record: a resizer, a frame rate, a speed-up, or a frame uploader or downloader
    // (frames, positions and seeks pass through unchanged). Another record, a speed factor
    // that is not a finite number above 0 or a frame rate with a part at or below 0 (other than {0, 0}, which keeps
    // the input's own frame times) throws std::invalid_argument.
    virtual void SetSettings(const Settings& settings) = 0;
};

struct IFilterFrameRate
{
    static const std::string CLASS_ID; // SettingsFilterFrameRate::CLASS_ID
};

class IFilterAudio : public IStreamAudio
{
public:
    // Adds the volume (SettingsFilterAudioVolume) or the speed (SettingsFilterSpeedUp, by resampling: the pitch
    // follows the speed) of the record; another record or a factor that is not a finite number (above 0 for the
    // speed, 0 or above for the volume) throws std::invalid_argument.
    virtual void SetSettings(const Settings& settings) = 0;
    // Converts the chunks to the description; a part that is not set keeps the input's. An unknown sample format or
    // layout code throws std::invalid_argument.
    virtual void SetSampleInfo(const Conf::SampleInfo& info) = 0;
};

// Presents an interval [from, to) of its input, rebased to 0, on an output time line bounded by the window.
template <class Stream> class ITimeMap : public virtual IRefCountable
{
public:
    virtual void SetWindow(avTime from, avTime to) = 0;
    virtual void SetInterval(avTime from, avTime to) = 0;
    // A stream over `input` (null throws std::invalid_argument) with the duration max(0, min(to, input duration) -
    // from), bounded by the window; frames overlapping the edges are clipped, audio is cut to the sample. An interval
    // whose end is not after its start gives an empty stream.
    virtual boost::intrusive_ptr<Stream> Apply(boost::intrusive_ptr<Stream> input) = 0;
};

// A stream that runs every frame of its input through its effects, in the order they were added.
class IEffectChainVideo : public IStreamVideo
{
public:
    using StreamType = IStreamVideo;
    virtual void AddEffect(boost::intrusive_ptr<IOneInputEffectVideo> effect) = 0; // null: std::invalid_argument
};

class IEffectChainAudio : public IStreamAudio
{
public:
    using StreamType = IStreamAudio;
    virtual void AddEffect(boost::intrusive_ptr<IOneInputEffectAudio> effect) = 0;
};

// The sum of its inputs, each times its weight / 100, clipped at full scale; as long as its longest input, an input
// that ends earlier being silent. Its chunks have the sample description of the first input; the others are converted.
class IAudioMixer : public IStreamAudio
{
public:
    // A null stream or a negative weight throws std::invalid_argument.
    virtual void AddStream(boost::intrusive_ptr<IStreamAudio> stream, int weight) = 0;
};

// Gives the picture laid over the frames of an overlay filter.
class IOverlayProvider : public virtual IRefCountable
{
public:
    virtual void Reset() = 0;
    virtual Core::Statistic GetStatistic() const = 0;
    // The picture for the frame at the time (µs): BGRA with straight (not premultiplied) alpha, or null for none.
    virtual boost::intrusive_ptr<IDataVideo> GetPicture(long long timeUs, const Conf::FrameInfo& frame, CropInfo& crop)
        = 0;
};

// Lays the provider's picture over every frame of its input, by the picture's alpha, from the top left corner; the
// frames leave as BGRA. Without a provider frames pass unchanged. The provider is asked on the reading thread, never
// twice at once.
class IOverlayFilter : public IStreamVideo
{
public:
    virtual void SetOverlayProvider(IOverlayProvider* provider) = 0; // keeps a reference; null takes it away
};

// Keys of a preset's audio stream: its resample settings lie under IFilterResample::CLASS_ID, then
// IResample::CLASS_ID.
struct IFilterResample
{
    static const std::string CLASS_ID; // "resample"
};

struct IResample
{
    static const std::string CLASS_ID; // "resampler"
};

struct IFilterResize
{
    static const std::string CLASS_ID; // "resize", the preset key
    // Reads "kind", "method", "width", "height", "aspect_x", "aspect_y", "quality"; missing ones keep the defaults.
    static SettingsResizer Property2Settings(const Core::Property& tree);
};

} // namespace Proc
} // namespace Korrin
