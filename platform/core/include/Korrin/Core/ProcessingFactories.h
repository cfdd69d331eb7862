// The factories the core manager hands out, and the registration point through which the processing library gives
// them to it. The factory interfaces are declared here, with the core, so that the core can hand them out while
// knowing nothing of the processing library: korrin_core links alone, and korrin_proc implements these interfaces and
// registers them (Korrin/Proc/Factories.h). Users include Korrin/Proc/ICodecFactory.h, IFilter.h or IEffect.h.
#pragma once

#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Proc {

class IEffect;
class IEffectChainAudio;
class IEffectChainVideo;
class IFilterAudio;
class IFilterVideo;
class IOneInputEffectAudio;
class IOneInputEffectVideo;
class IStreamAudio;
class IStreamRaw;
class IStreamVideo;
class Settings;
class SettingsAudioGenerator;
template <class Stream> class ITimeMap;
using ITimeMapVideo = ITimeMap<IStreamVideo>;
using ITimeMapAudio = ITimeMap<IStreamAudio>;

// Decoders, from CoreManager::GetCodecFactory(). Stateless and callable from any thread.
class ICodecFactory : public virtual IRefCountable
{
public:
    // A seekable stream of the track's frames (a still image gives a one-frame stream). Throws FilterException
    // (code 27) when the track cannot be decoded, std::invalid_argument for a null or foreign raw stream.
    virtual boost::intrusive_ptr<IStreamVideo> CreateVideoDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;
    // Chunks of at most 100 ms in the track's own sample format.
    virtual boost::intrusive_ptr<IStreamAudio> CreateAudioDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;
};

class IFilterFactory : public virtual IRefCountable
{
public:
    // Frames with increasing times, each lasting until the next one (the last until the duration), in a format of
    // the layer's picture memory (palette pictures become BGRA). Keeps the input's format record.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
    // CreateVideoFilter, then SetSettings.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const Settings& settings, const std::string& impl)
        = 0;
    // The input's chunks unchanged until SetSettings or SetSampleInfo.
    virtual boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const std::string& impl)
        = 0;
    // CreateAudioFilter, then SetSettings.
    virtual boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const Settings& settings, const std::string& impl)
        = 0;
    virtual boost::intrusive_ptr<ITimeMapVideo> CreateTimeMapVideo(const std::string& impl) = 0;
    virtual boost::intrusive_ptr<ITimeMapAudio> CreateTimeMapAudio(const std::string& impl) = 0;
    virtual boost::intrusive_ptr<IEffectChainVideo> CreateEffectChainVideo(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
    virtual boost::intrusive_ptr<IEffectChainAudio> CreateEffectChainAudio(
        boost::intrusive_ptr<IStreamAudio> input, const std::string& impl)
        = 0;
    // Silence of the record's duration and sample description, in chunks of `samplesPerChunk` (a seek starts a chunk
    // at the time sought); null for a sample format, layout, rate or chunk size that is not valid, or a negative
    // duration.
    virtual boost::intrusive_ptr<IStreamAudio> CreateAudioGenerator(
        const SettingsAudioGenerator& settings, const std::string& impl)
        = 0;
};

class IEffectFactory : public virtual IRefCountable
{
public:
    // Null for a class id without an effect: the resizers and the transpose (SettingsEffectTranspose::CLASS_ID;
    // each quarter turn clockwise, an odd count swapping the size and the pixel aspect).
    virtual boost::intrusive_ptr<IEffect> CreateEffect(const std::string& classId, const std::string& impl) = 0;
    virtual boost::intrusive_ptr<IOneInputEffectVideo> CreateVideoEffect(
        const std::string& classId, const std::string& impl)
        = 0;
    // No audio effect is served yet: null for every class id.
    virtual boost::intrusive_ptr<IOneInputEffectAudio> CreateAudioEffect(
        const std::string& classId, const std::string& impl)
        = 0;
};

} // namespace Proc

namespace Core {

// What the processing library registers with the core manager.
class IProcessingFactories
{
public:
    virtual boost::intrusive_ptr<Proc::ICodecFactory> GetCodecFactory() const = 0;
    virtual boost::intrusive_ptr<Proc::IFilterFactory> GetFilterFactory() const = 0;
    virtual boost::intrusive_ptr<Proc::IEffectFactory> GetEffectFactory() const = 0;

protected:
    ~IProcessingFactories() = default;
};

} // namespace Core
} // namespace Korrin
