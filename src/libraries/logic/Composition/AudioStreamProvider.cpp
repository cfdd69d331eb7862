/*
 * Supplies the sound side of a composition. It builds source streams, gives the engine's maps the
 * source's sample format, fills the gaps on each crossfading level with silence and lays a
 * crossfade over each overlap. The engine's times are multiplied by 1000 on their way to the
 * stream library, and the handles of fillers and effects are kept in the engine's lists.
 */
#include "logic/Composition/Controller.h"

#include "Korrin/Proc/SettingsComposition.h"

namespace Composition {

Controller::AudioStreamProvider::AudioStreamProvider(const Message::Details::Agent& agent)
    : Message::Details::Agent(agent.agentName(), false)
    , StreamProvider(agent)
{ }

Korrin::Conf::SampleInfo Controller::AudioStreamProvider::sampleInfo(const Media::Audio& audio)
{
    Korrin::Conf::SampleInfo info;
    // The media record holds plain numbers, which are cast to the library's types without a check.
    info.Init(Korrin::Conf::SampleFormats(audio.sampleFormat), audio.sampleRate,
        Korrin::Conf::ChannelLayout(audio.channelLayout));
    return info;
}

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> Controller::AudioStreamProvider::prepareStream(
    const SlaveType& slave, Composition::EngineAudio* engine)
{
    return buildSourceStream(slave, engine, &sampleInfo);
}

bool Controller::AudioStreamProvider::generatePreview(const SlaveType&, Composition::EngineAudio*)
{
    return false; // sound has no thumbnails
}

void Controller::AudioStreamProvider::fillSettings(Composition::EngineAudio* engine)
{
    // Without a source there is no format to pass on, so the maps keep the settings they have.
    if (!engine->stream->source)
        return;
    const Korrin::Conf::SampleInfo info = sampleInfo(*engine->stream->source);
    for (const auto& map : engine->maps)
        map->SetOutputSettings(info);
}

void Controller::AudioStreamProvider::fillHoles(Composition::EngineAudio* engine)
{
    // The list is started afresh, so handles of an earlier call do not pile up.
    engine->fillers.clear();
    for (const int level : engine->crossfadingLevels()) {
        for (const Composition::Range& hole : engine->findHoles(level)) {
            // A hole from 2000 to 3500 becomes an empty stream of length 1500000, placed at
            // position 2000000.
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
            // A null handle is not stored, so the list holds only effects the map accepted. An
            // overlap from 4000 to 5000 is passed as 4000000 to 5000000.
            if (const boost::intrusive_ptr<Korrin::Proc::IMappedEffect> handle = engine->level2map(level)->AddEffect(
                    crossfade, collision.first.from * 1000, collision.first.to * 1000))
                engine->effects.append(handle);
        }
    }
}

} // namespace Composition
