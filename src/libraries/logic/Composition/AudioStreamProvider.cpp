#include "logic/Composition/Controller.h"

#include "Korrin/Proc/SettingsComposition.h"

namespace Composition {

Controller::AudioStreamProvider::AudioStreamProvider(const Message::Details::Agent& agent)
    : Message::Details::Agent(agent.agentName(), false)
    , StreamProvider(agent)
{ }

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> Controller::AudioStreamProvider::prepareStream(
    const SlaveType& slave, Composition::EngineAudio*)
{
    // Until sources are prepared for the composition's format, a source is placed as its owner decoded it.
    return slave.stream ? slave.stream->impl : nullptr;
}

bool Controller::AudioStreamProvider::generatePreview(const SlaveType&, Composition::EngineAudio*)
{
    return false; // sound has no thumbnails
}

void Controller::AudioStreamProvider::fillSettings(Composition::EngineAudio*) { }

void Controller::AudioStreamProvider::fillHoles(Composition::EngineAudio* engine)
{
    engine->fillers.clear();
    for (const int level : engine->crossfadingLevels()) {
        for (const Composition::Range& hole : engine->findHoles(level)) {
            const boost::intrusive_ptr<Korrin::Proc::IMappedStreamAudio> handle
                = engine->level2map(level)->AddStream(engine->createEmptyStream((hole.to - hole.from) * 1000));
            handle->SetPosition(hole.from * 1000);
            engine->fillers.append(handle);
        }
    }
}

void Controller::AudioStreamProvider::fillTransitions(Composition::EngineAudio* engine)
{
    engine->effects.clear();
    for (const int level : engine->crossfadingLevels()) {
        for (const auto& collision : engine->findCollisions(level)) {
            const boost::intrusive_ptr<Korrin::Proc::IEffect> crossfade
                = engine->createTransitionEffect(Korrin::Proc::SettingsEffectAudioCrossfade::CLASS_ID);
            if (!crossfade)
                continue; // no renderer: the later source is heard
            crossfade->SetProgressFunction(Korrin::Proc::TimeToProgress(&Korrin::Proc::TimeToProgress::Linear));
            crossfade->SetSettings(Korrin::Proc::SettingsEffectAudioCrossfade());
            if (const boost::intrusive_ptr<Korrin::Proc::IMappedEffect> handle = engine->level2map(level)->AddEffect(
                    crossfade, collision.first.from * 1000, collision.first.to * 1000))
                engine->effects.append(handle);
        }
    }
}

} // namespace Composition
