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
class IFilterVideo;
class IOneInputEffectVideo;
class IStreamAudio;
class IStreamRaw;
class IStreamVideo;
class Settings;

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
};

class IEffectFactory : public virtual IRefCountable
{
public:
    // Null for a class id without an effect.
    virtual boost::intrusive_ptr<IEffect> CreateEffect(const std::string& classId, const std::string& impl) = 0;
    virtual boost::intrusive_ptr<IOneInputEffectVideo> CreateVideoEffect(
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
