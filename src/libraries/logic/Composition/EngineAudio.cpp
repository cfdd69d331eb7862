#include "logic/Composition/EngineAudio.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsComposition.h"

namespace Composition {

namespace {

// The level whose overlaps crossfade: the video clips' own sound.
constexpr int CrossfadingLevel = 2;
// Every input of the mixer at unity gain.
constexpr int UnityWeight = 100;

} // namespace

EngineAudio::EngineAudio(const ::Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>* stream)
    : AudioEngineBase(stream)
{ }

EngineAudio::~EngineAudio() = default;

QList<int> EngineAudio::crossfadingLevels() const
{
    return { CrossfadingLevel };
}

boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> EngineAudio::level2map(int level)
{
    const int key = crossfadingLevels().contains(level) ? level : SharedMapKey;
    auto found = maps.find(key);
    if (found == maps.end()) {
        boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> map
            = Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateSmartMapAudio(
                Korrin::Proc::ImplNames::DEFAULT);
        // An export reads on and never goes back: the clips it has passed need not stay open for it.
        if (stream->source && stream->source->forExport)
            map->SetReadForwardOnly(true);
        // A map made inside a rebuild is held like the others until the rebuild ends.
        if (locked)
            map->Lock();
        found = maps.insert(key, map);
    }
    return found.value();
}

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> EngineAudio::impl()
{
    const boost::intrusive_ptr<Korrin::Proc::IAudioMixer> composed
        = Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioMixer(Korrin::Proc::ImplNames::DEFAULT);
    for (const auto& map : maps) {
        if (map->GetDuration() != 0)
            composed->AddStream(map, UnityWeight);
    }
    if (composed->GetDuration() == 0)
        composed->AddStream(createEmptyStream(compositionLength() * 1000), UnityWeight);
    mixer = composed;
    return mixer;
}

void EngineAudio::lock()
{
    locked = true;
    for (const auto& map : maps)
        map->Lock();
}

void EngineAudio::unlock()
{
    locked = false;
    for (const auto& map : maps)
        map->Unlock();
}

void EngineAudio::fixup()
{
    const auto shared = maps.constFind(SharedMapKey);
    if (shared == maps.constEnd() || shared.value()->GetDuration() == 0)
        return;
    const boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> map = shared.value();
    const long long length = compositionLength();
    const boost::intrusive_ptr<Korrin::Proc::IMappedStreamAudio> silence
        = map->AddStream(createEmptyStream(length * 1000));
    silence->SetPosition(0);
    fillers.append(silence);
    const boost::intrusive_ptr<Korrin::Proc::IOneInputEffectAudio> mixing
        = Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateAudioEffect(
            Korrin::Proc::SettingsEffectAudioMixer::CLASS_ID, Korrin::Proc::ImplNames::DEFAULT);
    // A composition without length gets no span: the map ignores it and hands back no handle.
    if (const boost::intrusive_ptr<Korrin::Proc::IMappedEffect> span = map->AddEffect(mixing, 0, length * 1000))
        effects.append(span);
}

boost::intrusive_ptr<Korrin::Proc::IEffect> EngineAudio::createTransitionEffect(const std::string& classId)
{
    return Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateAudioTransitionEffect(
        classId, Korrin::Proc::ImplNames::DEFAULT);
}

} // namespace Composition
