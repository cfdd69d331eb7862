#include "logic/Composition/Controller.h"
#include "logic/Composition/TransitionSettingsRequester.h"

#include "Korrin/Proc/Settings.h"

#include <glog/logging.h>

#include <set>

namespace Composition {

namespace {

std::set<int> levelsOf(const Composition::EngineVideo& engine)
{
    std::set<int> levels;
    for (const auto& slave : engine.slaves) {
        if (slave.range)
            levels.insert(slave.range->level);
    }
    return levels;
}

// The effect that renders the transition over the span, or null when the transition maps to no record (an id
// without a kind, or of another kind) or the library has no renderer for the record.
boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> transitionEffect(
    Composition::EngineVideo& engine, const Transition::Object* transition)
{
    const Transition::SettingsRequester requester(transition);
    if (!requester.settings)
        return nullptr;
    const boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> effect(
        dynamic_cast<Korrin::Proc::ITransitionEffectVideo*>(
            engine.createTransitionEffect(requester.settings->GetClassId()).get()));
    if (!effect)
        return nullptr;
    effect->SetProgressFunction(Korrin::Proc::TimeToProgress(&Korrin::Proc::TimeToProgress::Linear));
    effect->SetSettings(*requester.settings); // the effect keeps a copy; the record goes with the requester
    return effect;
}

} // namespace

Controller::VideoStreamProvider::VideoStreamProvider(const Message::Details::Agent& agent)
    : Message::Details::Agent(agent.agentName(), false)
    , StreamProvider(agent)
{ }

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Controller::VideoStreamProvider::prepareStream(
    const SlaveType& slave, Composition::EngineVideo*)
{
    // Until sources are prepared for the composition's format, a source is placed as its owner decoded it.
    return slave.stream ? slave.stream->impl : nullptr;
}

bool Controller::VideoStreamProvider::generatePreview(const SlaveType&, Composition::EngineVideo*)
{
    return false;
}

void Controller::VideoStreamProvider::fillSettings(Composition::EngineVideo*) { }

void Controller::VideoStreamProvider::fillHoles(Composition::EngineVideo* engine)
{
    engine->fillers.clear();
    for (const int level : levelsOf(*engine)) {
        for (const Composition::Range& hole : engine->findHoles(level)) {
            const boost::intrusive_ptr<Korrin::Proc::IMappedStreamVideo> handle
                = engine->level2map(level)->AddStream(engine->createEmptyStream((hole.to - hole.from) * 1000));
            handle->SetPosition(hole.from * 1000);
            engine->fillers.append(handle);
        }
    }
}

void Controller::VideoStreamProvider::fillTransitions(Composition::EngineVideo* engine)
{
    engine->effects.clear();
    for (const int level : levelsOf(*engine)) {
        for (const auto& [span, earlier] : engine->findCollisions(level)) {
            const auto attached = transitionOf.find(earlier);
            const boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> effect
                = attached == transitionOf.end() || !attached->second ? nullptr
                                                                      : transitionEffect(*engine, attached->second);
            if (!effect) {
                // The later source simply starts over the earlier one.
                LOG(ERROR) << "Ranges collition is not covered by transition";
                continue;
            }
            // A span that ends before it starts (a source shorter than its range) is not placed.
            if (const boost::intrusive_ptr<Korrin::Proc::IMappedEffect> handle
                = engine->level2map(level)->AddEffect(effect, span.from * 1000, span.to * 1000))
                engine->effects.append(handle);
        }
    }
}

} // namespace Composition
