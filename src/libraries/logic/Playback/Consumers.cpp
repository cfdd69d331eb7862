/*
 * Links playback engines to their media streams and renderers. A stream consumer keeps one record
 * per engine and a reverse map from record to engine, so that news about a record finds the engine
 * it concerns. Such news clears the engine's upToDate and streamsHanded flags and marks it dirty
 * with the controller. A render consumer follows the connections between outputs and renderers,
 * stores the renderer of each engine, and calls rendererChanged after each update.
 */
#include "logic/Playback/Consumers.h"

#include "logic/Playback/Engine.h"

namespace Playback {

// Stream consumer

template <class M, class I>
Controller::StreamConsumer<M, I>::StreamConsumer(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{ }

template <class M, class I> Controller::StreamConsumer<M, I>::~StreamConsumer()
{
    for (auto& entry : records)
        this->dropSilently(&entry.second);
}

template <class M, class I> void Controller::StreamConsumer<M, I>::observe(Engine* engine, const M* media)
{
    if (records.count(engine) != 0)
        forget(engine); // a record is requested once; a new medium gets a new record
    // The record's address is its identity in recordEngines and in the calls below, so the entry
    // must stay in place until forget. The reverse entry and the source are set before doAdd, so
    // news that arrives during that call already finds its engine.
    Record& record = records[engine];
    recordEngines[&record] = engine;
    record.source = media;
    this->doAdd(&record, false);
    // A stream that is available right away is treated as news, with the same three steps as in
    // renewed.
    if (record.isAvailable) {
        engine->upToDate = false;
        engine->streamsHanded = false;
        controller.markDirty(engine);
    }
}

template <class M, class I> boost::intrusive_ptr<I> Controller::StreamConsumer<M, I>::useStream(Engine* engine)
{
    // Indexing creates an empty record for an engine that was never observed; it has no entry in
    // recordEngines.
    Record& record = records[engine];
    if (!this->streamIsObserved(&record))
        return nullptr; // nobody provides it
    if (!record.isUsing) {
        // The change object is a temporary and ends with this statement. The flag is then read
        // again, because the request need not have been granted.
        this->streamChange(&record).value->isUsing = true;
        if (!record.isUsing)
            return nullptr;
    }
    // The returned pointer shares ownership, so the caller's stream stays alive even if the record
    // is erased later.
    return record.impl;
}

template <class M, class I> void Controller::StreamConsumer<M, I>::releaseStream(Engine* engine)
{
    const auto found = records.find(engine);
    if (found == records.end() || !this->streamIsObserved(&found->second))
        return;
    // Only the use ends; the record stays observed, and a later useStream can ask for it again.
    this->streamChange(&found->second).value->isUsing = false;
}

template <class M, class I> bool Controller::StreamConsumer<M, I>::isStreamAvailable(Engine* engine)
{
    return records[engine].isAvailable;
}

// Ends an engine's request and deletes its record; an engine without one is ignored. The record is
// erased last, because the removal calls still work with its address.
template <class M, class I> void Controller::StreamConsumer<M, I>::forget(Engine* engine)
{
    const auto found = records.find(engine);
    if (found == records.end())
        return;
    Record* record = &found->second;
    // The removal's notifications must not mark the engine: it is no longer the record's.
    recordEngines.erase(record);
    if (this->streamIsObserved(record))
        this->doRemove(record);
    else
        this->streamForget(record); // nobody took it: only the subscription of the request goes
    records.erase(found);
}

// Looks up without creating a record, unlike isStreamAvailable. The pointer is valid until the
// engine is forgotten or given a new medium.
template <class M, class I> auto Controller::StreamConsumer<M, I>::recordOf(Engine* engine) const -> const Record*
{
    const auto found = records.find(engine);
    return found == records.end() ? nullptr : &found->second;
}

template <class M, class I> void Controller::StreamConsumer<M, I>::versionChanged(const Record* record)
{
    renewed(record);
}

// The new state is ignored: losing a stream and gaining one both mean that the engine must be
// looked at again.
template <class M, class I> void Controller::StreamConsumer<M, I>::isAvailable(const Record* record, bool)
{
    renewed(record);
}

template <class M, class I> void Controller::StreamConsumer<M, I>::renewed(const Record* record)
{
    const auto found = recordEngines.find(record);
    // Records missing from the reverse map are passed over, among them one that forget is just
    // removing.
    if (found == recordEngines.end())
        return;
    Engine* engine = found->second;
    engine->upToDate = false;
    engine->streamsHanded = false;
    controller.markDirty(engine);
}

// The member templates are defined only in this source file, so each combination in use has to be
// instantiated here.
template class Controller::StreamConsumer<Media::Video, Korrin::Proc::IStreamVideo>;
template class Controller::StreamConsumer<Media::Audio, Korrin::Proc::IStreamAudio>;

// Render consumer

template <class O, class R>
Controller::RenderConsumer<O, R>::RenderConsumer(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{
    Message::View<O>::observeAllNewObjects(true);
}

template <class O, class R> Controller::RenderConsumer<O, R>::~RenderConsumer() = default;

template <class O, class R> R* Controller::RenderConsumer<O, R>::rendererOf(Engine* engine) const
{
    const auto found = renderers.find(engine);
    return found == renderers.end() ? nullptr : found->second;
}

template <class O, class R> void Controller::RenderConsumer<O, R>::outputAdded(const O* output)
{
    // Indexing alone creates the entry: the output becomes a known source with no renderer yet.
    Connection::View<O, R>::change().value->src2tgt[output];
}

template <class O, class R> void Controller::RenderConsumer<O, R>::outputRemoved(const O* output)
{
    Connection::View<O, R>::removeSource(output);
}

template <class O, class R> void Controller::RenderConsumer<O, R>::connectionAdded(const O* output, const R* renderer)
{
    // A connection whose output has no playback, or whose playback has no engine, is not stored.
    // outputChanged looks the connection up again when the output is given another playback.
    if (!output->playback)
        return;
    Engine* engine = controller.engineOf(output->playback);
    if (!engine)
        return;
    // An engine has one renderer at a time, so a later connection replaces the earlier one.
    renderers[engine] = const_cast<R*>(renderer);
    controller.rendererChanged(engine);
}

template <class O, class R> void Controller::RenderConsumer<O, R>::connectionRemoved(const O* output, const R*)
{
    if (output->playback)
        detach(output->playback);
}

template <class O, class R> void Controller::RenderConsumer<O, R>::detach(const Playback::Object* playback)
{
    Engine* engine = controller.engineOf(playback);
    if (!engine)
        return;
    renderers.erase(engine);
    controller.rendererChanged(engine);
}

template <class O, class R> void Controller::RenderConsumer<O, R>::outputChanged(const O* output, const O* old)
{
    // Only a change of playback matters here; other changes of the output leave its renderer as it
    // is.
    if (output->playback == old->playback)
        return;
    const std::set<const R*> connected = this->connection(output);
    if (connected.empty())
        return;
    // If several renderers are connected, the first in the set's order is used.
    const R* renderer = *connected.begin();
    // The old playback's engine loses the renderer, and the controller is told, before the new
    // engine receives it. The two engines are thus never both listed with it because of this move.
    if (old->playback)
        detach(old->playback);
    if (!output->playback)
        return;
    Engine* engine = controller.engineOf(output->playback);
    if (!engine)
        return;
    renderers[engine] = const_cast<R*>(renderer);
    controller.rendererChanged(engine);
}

template class Controller::RenderConsumer<Device::Output<Media::Video>, Korrin::Player::IVideoRenderer>;
template class Controller::RenderConsumer<Device::Output<Media::Audio>, Korrin::Player::IAudioRenderer>;

} // namespace Playback
