// The processing library's filter and effect factories behind a recorder: every filter, time map, chain and effect
// that a graph builder asks for is written down as a short line, then made by the real factory, so a test can check
// both the graph and what the graph renders. Registered with the core manager while it lives.
#pragma once

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <cstdio>
#include <string>
#include <vector>

namespace MediaTest {

using Lines = std::vector<std::string>;

// Nine significant digits, trailing zeros dropped: 2.0 gives "2", 0.5 gives "0.5", and a speed of
// 5000000/4999999 gives "1.0000002", which std::to_string with its six decimals would flatten to
// "1.000000". The longest result is far below 32 characters.
inline std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Supplies the three counting methods that a counted pointer needs, so that each recorder only
// writes its own interface's methods. An object made with new deletes itself when its last
// reference goes; it must not live on the stack, and Interface needs a virtual destructor for the
// delete to reach the derived recorder's members.
template <class Interface> class Counted : public Interface
{
public:
    long AddRef() const override { return count.AddRef(); }
    long GetRefCount() const override { return count.GetRefCount(); }
    long Release() const override
    {
        // Kept in a local because `count` is a member and is gone once the object has deleted
        // itself.
        const long left = count.Release();
        if (left == 0)
            delete this;
        return left;
    }

private:
    Korrin::RefCountImpl count;
};

// One template for video and audio, so the lines of both read the same. Making a map or applying
// it leaves no line; only its window and interval do, in the order in which they are set. The
// lines are held by reference, and a built graph may keep the map, so the list has to outlive any
// use of it.
template <class Stream> class RecordingTimeMap : public Counted<Korrin::Proc::ITimeMap<Stream>>
{
public:
    RecordingTimeMap(boost::intrusive_ptr<Korrin::Proc::ITimeMap<Stream>> real, Lines& lines)
        : real(std::move(real))
        , lines(lines)
    { }
    // Times are written as they come, in µs: the window the tests expect, 0-86400000000, is 24
    // hours. The line goes in before the real call, so it stays even if that call throws.
    void SetWindow(Korrin::avTime from, Korrin::avTime to) override
    {
        lines.push_back("window " + std::to_string(from) + "-" + std::to_string(to));
        real->SetWindow(from, to);
    }
    void SetInterval(Korrin::avTime from, Korrin::avTime to) override
    {
        lines.push_back("interval " + std::to_string(from) + "-" + std::to_string(to));
        real->SetInterval(from, to);
    }
    boost::intrusive_ptr<Stream> Apply(boost::intrusive_ptr<Stream> input) override { return real->Apply(input); }

private:
    boost::intrusive_ptr<Korrin::Proc::ITimeMap<Stream>> real;
    Lines& lines;
};

// A transpose that writes down how many quarter turns it was given.
class RecordingTranspose : public Counted<Korrin::Proc::IOneInputEffectVideo>
{
public:
    RecordingTranspose(boost::intrusive_ptr<Korrin::Proc::IOneInputEffectVideo> real, Lines& lines)
        : real(std::move(real))
        , lines(lines)
    { }
    void Initialize(const Korrin::Proc::Settings& settings) override
    {
        // Settings of another type leave no line but still reach the real effect.
        if (const auto* transpose = dynamic_cast<const Korrin::Proc::SettingsEffectTranspose*>(&settings))
            lines.push_back("turns " + std::to_string(transpose->GetQuarterTurns()));
        real->Initialize(settings);
    }
    void Initialize(const Korrin::Core::Property& tree) override { real->Initialize(tree); }
    // Goes through Initialize above, so turns set this way are recorded too. The real effect then
    // sees Initialize, not SetSettings.
    void SetSettings(const Korrin::Proc::Settings& settings) override { Initialize(settings); }
    void SetProgressFunction(const Korrin::Proc::TimeToProgress& function) override
    {
        real->SetProgressFunction(function);
    }
    void Process(boost::intrusive_ptr<Korrin::Proc::IDataVideo>& frame) override { real->Process(frame); }

private:
    boost::intrusive_ptr<Korrin::Proc::IOneInputEffectVideo> real;
    Lines& lines;
};

// Hands out the real filters, not wrappers, except for time maps, which have to be wrapped because
// their values arrive only after they are made. Smart maps, mixers and overlays are passed on
// without a line, so a test can't see them in the list.
class RecordingFilterFactory : public Counted<Korrin::Proc::IFilterFactory>
{
public:
    RecordingFilterFactory(boost::intrusive_ptr<Korrin::Proc::IFilterFactory> real, Lines& lines)
        : real(std::move(real))
        , lines(lines)
    { }

    boost::intrusive_ptr<Korrin::Proc::IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> input, const std::string& impl) override
    {
        lines.push_back("video filter");
        return real->CreateVideoFilter(input, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> input, const Korrin::Proc::Settings& settings,
        const std::string& impl) override
    {
        lines.push_back(describe(settings));
        return real->CreateVideoFilter(input, settings, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<Korrin::Proc::IStreamAudio> input, const std::string& impl) override
    {
        lines.push_back("audio filter");
        return real->CreateAudioFilter(input, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<Korrin::Proc::IStreamAudio> input, const Korrin::Proc::Settings& settings,
        const std::string& impl) override
    {
        lines.push_back(describe(settings));
        return real->CreateAudioFilter(input, settings, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::ITimeMapVideo> CreateTimeMapVideo(const std::string& impl) override
    {
        // No line for the making itself: the wrapper writes when its window and interval are set.
        return new RecordingTimeMap<Korrin::Proc::IStreamVideo>(real->CreateTimeMapVideo(impl), lines);
    }
    boost::intrusive_ptr<Korrin::Proc::ITimeMapAudio> CreateTimeMapAudio(const std::string& impl) override
    {
        return new RecordingTimeMap<Korrin::Proc::IStreamAudio>(real->CreateTimeMapAudio(impl), lines);
    }
    boost::intrusive_ptr<Korrin::Proc::IEffectChainVideo> CreateEffectChainVideo(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> input, const std::string& impl) override
    {
        // The chain is not wrapped, so what is appended to it shows only through the effect
        // factory's lines, which follow this one when effects are made after the chain.
        lines.push_back("video chain");
        return real->CreateEffectChainVideo(input, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IEffectChainAudio> CreateEffectChainAudio(
        boost::intrusive_ptr<Korrin::Proc::IStreamAudio> input, const std::string& impl) override
    {
        lines.push_back("audio chain");
        return real->CreateEffectChainAudio(input, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> CreateAudioGenerator(
        const Korrin::Proc::SettingsAudioGenerator& settings, const std::string& impl) override
    {
        // Six fields in this order: duration, samples per chunk, reserved, sample rate, sample
        // format, channel layout.
        lines.push_back("generator " + std::to_string(settings.duration) + " "
            + std::to_string(settings.samplesPerChunk) + " " + std::to_string(settings.reserved) + " "
            + std::to_string(settings.sampleRate) + " " + std::to_string(settings.sampleFormat) + " "
            + std::to_string(settings.channelLayout));
        return real->CreateAudioGenerator(settings, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::ISmartMapVideo> CreateSmartMapVideo(const std::string& impl) override
    {
        return real->CreateSmartMapVideo(impl);
    }
    boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> CreateSmartMapAudio(const std::string& impl) override
    {
        return real->CreateSmartMapAudio(impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IAudioMixer> CreateAudioMixer(const std::string& impl) override
    {
        return real->CreateAudioMixer(impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IOverlayFilter> CreateOverlayFilter(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> input, const std::string& impl) override
    {
        return real->CreateOverlayFilter(input, impl);
    }

    // Finds the settings' real type by trying the known ones in turn; the first that fits decides
    // the text. A resize line carries size, aspect, kind and quality but not the resize method, so
    // a change of method alone would not show in an expected graph.
    static std::string describe(const Korrin::Proc::Settings& settings)
    {
        using namespace Korrin::Proc;
        if (const auto* resize = dynamic_cast<const SettingsResizer*>(&settings))
            return "resize " + std::to_string(resize->outputWidth) + "x" + std::to_string(resize->outputHeight) + " "
                + std::to_string(resize->aspectNum) + ":" + std::to_string(resize->aspectDen) + " kind "
                + std::to_string(resize->resizeKind) + " quality " + std::to_string(resize->qualityHint);
        if (const auto* rate = dynamic_cast<const SettingsFilterFrameRate*>(&settings))
            return "frame rate " + std::to_string(rate->GetFrameRate().num) + "/"
                + std::to_string(rate->GetFrameRate().den);
        // Through number(), since a speed may differ from 1 only in the seventh decimal.
        if (const auto* speed = dynamic_cast<const SettingsFilterSpeedUp*>(&settings))
            return "speed " + number(speed->GetSpeedUp());
        if (const auto* volume = dynamic_cast<const SettingsFilterAudioVolume*>(&settings))
            return "volume " + number(volume->GetVolume());
        // Any other settings show by class id alone, without their values.
        return "filter " + settings.GetClassId();
    }

private:
    boost::intrusive_ptr<Korrin::Proc::IFilterFactory> real;
    Lines& lines;
};

// Writes the line before asking the library, so an effect that the library can't make is still
// listed as asked for. Transitions are passed on without a line.
class RecordingEffectFactory : public Counted<Korrin::Proc::IEffectFactory>
{
public:
    RecordingEffectFactory(boost::intrusive_ptr<Korrin::Proc::IEffectFactory> real, Lines& lines)
        : real(std::move(real))
        , lines(lines)
    { }
    boost::intrusive_ptr<Korrin::Proc::IEffect> CreateEffect(
        const std::string& classId, const std::string& impl) override
    {
        lines.push_back("effect " + classId);
        return real->CreateEffect(classId, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::IOneInputEffectVideo> CreateVideoEffect(
        const std::string& classId, const std::string& impl) override
    {
        lines.push_back("video effect " + classId);
        boost::intrusive_ptr<Korrin::Proc::IOneInputEffectVideo> effect = real->CreateVideoEffect(classId, impl);
        // Only a transpose is wrapped, because its angle comes later, with its settings. An empty
        // result is returned as it is, so the builder meets the same missing effect as without the
        // recorder.
        if (effect && classId == Korrin::Proc::SettingsEffectTranspose::CLASS_ID)
            return new RecordingTranspose(effect, lines);
        return effect;
    }
    boost::intrusive_ptr<Korrin::Proc::IOneInputEffectAudio> CreateAudioEffect(
        const std::string& classId, const std::string& impl) override
    {
        lines.push_back("audio effect " + classId);
        return real->CreateAudioEffect(classId, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> CreateVideoTransitionEffect(
        const std::string& classId, const std::string& impl) override
    {
        return real->CreateVideoTransitionEffect(classId, impl);
    }
    boost::intrusive_ptr<Korrin::Proc::ITransitionEffectAudio> CreateAudioTransitionEffect(
        const std::string& classId, const std::string& impl) override
    {
        return real->CreateAudioTransitionEffect(classId, impl);
    }

private:
    boost::intrusive_ptr<Korrin::Proc::IEffectFactory> real;
    Lines& lines;
};

// Registered while it lives; the library's own factories come back when it goes.
class RecordingFactories final : public Korrin::Core::IProcessingFactories
{
public:
    // The current factories are fetched before this object is registered; afterwards the manager
    // would hand back the recorders themselves. Members are made in the order of their
    // declaration, so `lines` exists before the two recorders take a reference to it. Use one at a
    // time: a second one would wrap the first one's recorders, and its end would bring back the
    // library's factories, not the first one's.
    RecordingFactories()
        : codecs(Korrin::Core::CoreManager::Instance()->GetCodecFactory())
        , muxers(Korrin::Core::CoreManager::Instance()->GetMuxerFactory())
        , filters(new RecordingFilterFactory(Korrin::Core::CoreManager::Instance()->GetFilterFactory(), lines))
        , effects(new RecordingEffectFactory(Korrin::Core::CoreManager::Instance()->GetEffectFactory(), lines))
    {
        Korrin::Core::CoreManager::RegisterProcessingFactories(this);
    }
    // Runs before the members are destroyed, so the manager no longer points here when they go.
    ~RecordingFactories() { Korrin::Proc::RegisterFactories(); }

    boost::intrusive_ptr<Korrin::Proc::ICodecFactory> GetCodecFactory() const override { return codecs; }
    boost::intrusive_ptr<Korrin::Proc::IFilterFactory> GetFilterFactory() const override { return filters; }
    boost::intrusive_ptr<Korrin::Proc::IEffectFactory> GetEffectFactory() const override { return effects; }
    boost::intrusive_ptr<Korrin::Proc::IMuxerFactory> GetMuxerFactory() const override { return muxers; }

    // Public so that a test can clear it between two graphs. Keep it declared before the
    // factories: it is then made first and destroyed last.
    Lines lines;

private:
    boost::intrusive_ptr<Korrin::Proc::ICodecFactory> codecs;
    boost::intrusive_ptr<Korrin::Proc::IMuxerFactory> muxers;
    boost::intrusive_ptr<Korrin::Proc::IFilterFactory> filters;
    boost::intrusive_ptr<Korrin::Proc::IEffectFactory> effects;
};

} // namespace MediaTest
