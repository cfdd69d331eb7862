// The filter and effect factories, and the registration of all three with the core manager. Stateless: every
// implementation name gives the same software implementations.
#include "ProcessingFactories.h"
#include "AudioFilter.h"
#include "AudioGenerator.h"
#include "Composition.h"
#include "EffectChain.h"
#include "FileOutput.h"
#include "MagicEnhanceEffect.h"
#include "Muxer.h"
#include "ResizeEffect.h"
#include "TimeMap.h"
#include "TransposeEffect.h"
#include "VideoFilter.h"
#include "transitions/TransitionEffect.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Proc/SettingsComposition.h"
#include "Korrin/Proc/SettingsEffectMagicEnhance.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"
#include "Korrin/RefCountedObject.h"

#include <stdexcept>
#include <type_traits>

namespace Korrin {
namespace Proc {

const std::string IFilterResize::CLASS_ID = "resize";
const std::string IFilterResample::CLASS_ID = "resample";
const std::string IResample::CLASS_ID = "resampler";

// Fills the settings from a property tree. An absent key leaves its field as SettingsResizer
// itself set it, so a tree that holds only "width" and "height" changes just those two.
SettingsResizer IFilterResize::Property2Settings(const Core::Property& tree)
{
    SettingsResizer settings;
    const auto read = [&tree](const char* key, int32_t& field) {
        if (tree.ChildExists(key))
            field = static_cast<int32_t>(tree[key].GetInt64());
    };
    read("kind", settings.resizeKind);
    read("method", settings.resizeMethod);
    read("width", settings.outputWidth);
    read("height", settings.outputHeight);
    read("aspect_x", settings.aspectNum);
    read("aspect_y", settings.aspectDen);
    read("quality", settings.qualityHint);
    return settings;
}

namespace {

// Keeps no members: each object made here with `new` goes straight into an intrusive_ptr, and from
// then on lives as long as someone holds a reference. Input streams are taken by value and moved
// on, so no extra reference is left behind in the factory.
class FilterFactory final : public RefCountedObject<IFilterFactory>
{
public:
    boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string&) override
    {
        return new VideoFilter(std::move(input));
    }

    // Builds on the overload above, then applies the settings. The filter is already held by an
    // intrusive_ptr at that point, so if SetSettings throws, the reference is given back and the
    // caller gets only the exception.
    boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const Settings& settings, const std::string& impl) override
    {
        boost::intrusive_ptr<IFilterVideo> filter = CreateVideoFilter(std::move(input), impl);
        filter->SetSettings(settings);
        return filter;
    }

    boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const std::string&) override
    {
        return new AudioFilter(std::move(input));
    }

    // The same two steps as for video: the settings are applied before the caller sees the filter,
    // so settings that SetSettings refuses by throwing give no filter at all.
    boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const Settings& settings, const std::string& impl) override
    {
        boost::intrusive_ptr<IFilterAudio> filter = CreateAudioFilter(std::move(input), impl);
        filter->SetSettings(settings);
        return filter;
    }

    boost::intrusive_ptr<ITimeMapVideo> CreateTimeMapVideo(const std::string&) override
    {
        // One template serves video and audio. No input is passed here, unlike for the filters and
        // the effect chains.
        return new TimeMap<IStreamVideo>;
    }

    boost::intrusive_ptr<ITimeMapAudio> CreateTimeMapAudio(const std::string&) override
    {
        return new TimeMap<IStreamAudio>;
    }

    boost::intrusive_ptr<IEffectChainVideo> CreateEffectChainVideo(
        boost::intrusive_ptr<IStreamVideo> input, const std::string&) override
    {
        return new EffectChainVideo(std::move(input));
    }

    boost::intrusive_ptr<IEffectChainAudio> CreateEffectChainAudio(
        boost::intrusive_ptr<IStreamAudio> input, const std::string&) override
    {
        return new EffectChainAudio(std::move(input));
    }

    boost::intrusive_ptr<IStreamAudio> CreateAudioGenerator(
        const SettingsAudioGenerator& settings, const std::string&) override
    {
        return AudioGenerator::Create(settings);
    }

    boost::intrusive_ptr<ISmartMapVideo> CreateSmartMapVideo(const std::string&) override { return NewSmartMapVideo(); }

    boost::intrusive_ptr<ISmartMapAudio> CreateSmartMapAudio(const std::string&) override { return NewSmartMapAudio(); }

    boost::intrusive_ptr<IAudioMixer> CreateAudioMixer(const std::string&) override { return NewAudioMixer(); }

    boost::intrusive_ptr<IOverlayFilter> CreateOverlayFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string&) override
    {
        return NewOverlayFilter(std::move(input));
    }
};

class EffectFactory final : public RefCountedObject<IEffectFactory>
{
public:
    // Finds the effect for an id by asking in turn: the frame transfer and color space effects
    // first, then the video, audio, video transition and audio transition creators. The first
    // match ends the search, so an id shared by two creators would go to the earlier one. An id
    // that none of them knows gives null, not an exception, so the caller must check the result.
    boost::intrusive_ptr<IEffect> CreateEffect(const std::string& classId, const std::string& impl) override
    {
        // The download and upload ids share one class, which is not told here which of the two was
        // asked for.
        if (classId == SettingsFrameDownloader::CLASS_ID || classId == SettingsFrameUploader::CLASS_ID)
            return new FrameTransferEffect;
        if (classId == IColorSpaceConverter::CLASS_ID)
            return new ColorSpaceConverter;
        if (boost::intrusive_ptr<IEffect> effect = CreateVideoEffect(classId, impl))
            return effect;
        if (boost::intrusive_ptr<IEffect> effect = CreateAudioEffect(classId, impl))
            return effect;
        if (boost::intrusive_ptr<IEffect> effect = CreateVideoTransitionEffect(classId, impl))
            return effect;
        return CreateAudioTransitionEffect(classId, impl);
    }

    boost::intrusive_ptr<IOneInputEffectVideo> CreateVideoEffect(
        const std::string& classId, const std::string&) override
    {
        // Both resize ids give the same class, since ResizeEffect implements the extended
        // interface, IResizeComplex.
        if (classId == IResize::CLASS_ID || classId == IResizeComplex::EXTENDED_CLASS_ID)
            return new ResizeEffect;
        if (classId == SettingsEffectTranspose::CLASS_ID)
            return new TransposeEffect;
        if (classId == SettingsEffectMagicEnhance::CLASS_ID)
            return new MagicEnhanceEffect;
        // Null, and not a throw, is what lets CreateEffect go on to the next creator.
        return nullptr;
    }

    boost::intrusive_ptr<IOneInputEffectAudio> CreateAudioEffect(
        const std::string& classId, const std::string&) override
    {
        if (classId == SettingsEffectAudioMixer::CLASS_ID)
            return new MixingEffect;
        return nullptr;
    }

    boost::intrusive_ptr<ITransitionEffectVideo> CreateVideoTransitionEffect(
        const std::string& classId, const std::string&) override
    {
        // The lookup gives a null pointer for an id that is no video transition; otherwise the
        // kind it points to is passed to the effect's constructor.
        const TransitionKind* kind = FindTransitionKind(classId);
        return kind ? new TransitionEffectVideo(*kind) : nullptr;
    }

    boost::intrusive_ptr<ITransitionEffectAudio> CreateAudioTransitionEffect(
        const std::string& classId, const std::string&) override
    {
        return classId == SettingsEffectAudioCrossfade::CLASS_ID ? new AudioCrossfadeEffect : nullptr;
    }
};

class MuxerFactory final : public RefCountedObject<IMuxerFactory>
{
public:
    // Joins a container format with an output file. Both arguments are checked before the Muxer is
    // made, so a wrong one throws std::invalid_argument and leaves nothing half built.
    boost::intrusive_ptr<IMuxer> CreateMuxer(
        boost::intrusive_ptr<Conf::IFormatFile> format, boost::intrusive_ptr<Core::IDataOutput> output) override
    {
        if (!format || !output)
            throw std::invalid_argument("Muxer: null format or output");
        // The muxer takes the concrete FileOutput, not just any IDataOutput. The cast gives null
        // for another implementation, which is refused below. The new intrusive_ptr adds a
        // reference of its own, so the file does not depend on `output`, which ends with this
        // call.
        boost::intrusive_ptr<FileOutput> file(dynamic_cast<FileOutput*>(output.get()));
        if (!file)
            throw std::invalid_argument("Muxer: the output must come from DataOutputFF");
        const Conf::IFormatFile& record = *format;
        return new Muxer(record.GetProperty()[Conf::IFormatFile::TAG_CONTAINER].GetString(), file);
    }
};

// The object the core manager asks for factories. It holds none of them as members: three live in
// function statics, and the codec factory comes from SharedCodecFactory.
class RegisteredFactories final : public Core::IProcessingFactories
{
public:
    boost::intrusive_ptr<ICodecFactory> GetCodecFactory() const override { return SharedCodecFactory(); }

    boost::intrusive_ptr<IFilterFactory> GetFilterFactory() const override
    {
        // Made at the first call, and only once even when several threads call together; later
        // calls return another reference to the same object.
        static const boost::intrusive_ptr<IFilterFactory> factory(new FilterFactory);
        return factory;
    }

    boost::intrusive_ptr<IEffectFactory> GetEffectFactory() const override
    {
        static const boost::intrusive_ptr<IEffectFactory> factory(new EffectFactory);
        return factory;
    }

    boost::intrusive_ptr<IMuxerFactory> GetMuxerFactory() const override
    {
        static const boost::intrusive_ptr<IMuxerFactory> factory(new MuxerFactory);
        return factory;
    }
};

// Stops the build when a member that needs destroying is added, which would break what
// RegisterFactories relies on.
static_assert(std::is_trivially_destructible_v<RegisteredFactories>);

} // namespace

// The manager is given a plain pointer, so the object has static storage and keeps its address.
// The result is true in every case, which lets the call initialize a variable.
bool RegisterFactories()
{
    // Trivially destructible: still valid for calls made while the program exits.
    static const RegisteredFactories factories;
    Core::CoreManager::RegisterProcessingFactories(&factories);
    return true;
}

} // namespace Proc
} // namespace Korrin
