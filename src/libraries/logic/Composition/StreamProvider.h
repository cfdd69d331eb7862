// Composition::StreamProvider: publishes the composed stream of a composition for one medium.
//
// A consumer (the player's stream consumers, the export) adds a Stream::Object whose `source` is a descriptor that a
// composition lists and that the controller has entered in `providedMedia`; the provider takes it, making it the
// owner in the message sense, and builds one engine for it. The consumer keeps the record's storage; the provider owns
// the engines and the stream records of the engines' slaves.
// Requests: add, change (the consumer's `isUsing` protocol) and remove of its stream records. Sends: changes of its
// records (`isAvailable` off when an engine is scheduled, `source` null when a descriptor stops being provided), the
// relation records of the ranges it follows (source, transition, title preset), and requests on slave records.
// Keeps: for every registered range its source, transition and preset as the relations say, for the hooks.
// GUI thread only; every commit delivers synchronously, so hooks may run again inside any operation here.
#pragma once

#include "logic/Composition/Slave.h"
#include "logic/Media/StreamBuilder.h"
#include "logic/StreamViews.h"

#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Connection/View.h"
#include "Media/Source.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include "Korrin/Util/Scheduler.h"
#include "Korrin/Util/ScopedFunctionCall.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/intrusive_ptr.hpp>

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Composition {

template <class M, class IStream, class Engine>
class StreamProvider : public Stream::View<M, IStream>,
                       public Connection::View<Composition::Range, Media::Source<M>>,
                       public Connection::View<Composition::Range, Transition::Object>,
                       public Connection::View<Composition::Range, Overlay::Preset>
{
public:
    using StreamObject = Stream::Object<M, IStream>;
    using SlaveType = Slave<M, IStream>;
    using SourceRelation = Connection::View<Composition::Range, Media::Source<M>>;
    using TransitionRelation = Connection::View<Composition::Range, Transition::Object>;
    using PresetRelation = Connection::View<Composition::Range, Overlay::Preset>;

    // Shares the agent's name: all traffic is logged under it, and the provider announces nothing of its own.
    explicit StreamProvider(const Message::Details::Agent& agent);
    // Destroys every engine still registered, with the slave records it made.
    ~StreamProvider() override;

    // Brings the registered ranges of `composition` in step with its range list and schedules its engines.
    void syncProvidedStreams(const Composition::Object* composition);
    // `media`, an output format of `composition` (null: of none, and nothing happens), is provided from now on.
    void startProviding(const M* media, const Composition::Object* composition)
    {
        if (!composition)
            return;
        providedMedia[media] = composition;
        syncProvidedStreams(composition);
    }
    // The output format `media` of `composition` (null: of none) changed (formatChanged), and the composition is
    // brought in step.
    void providedFormatChanged(const M* media, const Composition::Object* composition)
    {
        formatChanged(media);
        if (composition)
            syncProvidedStreams(composition);
    }
    // `media` of `composition` is no longer provided: its engines let go, and once the composition has no provided
    // descriptor left its ranges are unregistered.
    void stopProvidingStreams(const M* media, const Composition::Object* composition);
    // Marks the engine for a rebuild and its stream unavailable.
    void scheduleEngine(Engine* engine);
    // Cuts the engine loose from its composition; an engine whose stream is in use keeps its slaves until released.
    void detachEngine(Engine* engine);
    // Detaches the engine, takes everything off its maps and deletes it.
    void destroyEngine(Engine* engine);

    // The scheduled rebuild pass: every dirty engine is rebuilt once.
    void updateDirty();
    // Rebuilds the engine under its lock and publishes the composed stream when every source is in and the result
    // has a length. A rebuild held back (stream in use, a source missing, nothing composed, a failure) leaves the
    // engine dirty and its stream unavailable; the next scheduling retries.
    void updateEngine(Engine* engine);
    // Drops the slaves whose range lost its source, re-keys the others by their range's start and makes a slave, with
    // a source stream record requested from its owner, for every range of the composition with a source.
    void syncSlaves(Engine* engine);
    // Gives the slaves whose range moved their range's start as key in place, when the slaves with a range (not one of
    // `lost`) keep their order in the table by strictly rising starts; otherwise leaves the table as it is. Returns
    // whether every slave has a range, none of `lost`, keyed by its start now: then none need leave its place.
    bool rekeyInOrder(Engine* engine, const std::unordered_set<const Composition::Range*>& lost);
    // Takes `record` off the slaves listed for `range` (null: none).
    void unindexSlave(const Composition::Range* range, const StreamObject* record)
    {
        const auto listed = slavesOfRange.find(range);
        if (listed == slavesOfRange.end())
            return;
        auto& records = listed->second;
        records.erase(std::remove(records.begin(), records.end(), record), records.end());
        if (records.empty())
            slavesOfRange.erase(listed);
    }
    // Places every slave's prepared stream on its level's map at the range's start; a slave without one is skipped.
    // A slave placed before keeps its placement while it still plays the same stream as long on the same level.
    void fillStreams(Engine* engine);
    // The output format `media` changed: the engines that compose it prepare every source again at their next
    // rebuild, which the synchronisation of its composition schedules.
    void formatChanged(const M* media);
    // The scheduled thumbnail pass: each engine hands out thumbnails to the slaves in its queue, in the order of their
    // ranges' starts, until the pass has taken `previewPassMs` (at least one slave an engine); another pass follows
    // while a queue holds slaves. A range showing a picture made before gets the kept one, so most take microseconds.
    void updatePreviews();
    void updatePreview(Engine* engine, std::chrono::steady_clock::time_point deadline);

    // The hooks of a medium: the stream to place for a slave, one thumbnail job, and, after the slaves are placed in a
    // locked engine, the output format, the blank media in the holes and the effects over the overlaps.
    virtual boost::intrusive_ptr<IStream> prepareStream(const SlaveType& slave, Engine* engine) = 0;
    // What a medium's prepareStream builds: the slave's source over its source record's stream, cut to its range, in
    // the output format `settingsOf(output)` gives for the engine's output; null when the range has no source or the
    // engine no output, or when the building fails (logged).
    template <class SettingsOf>
    boost::intrusive_ptr<IStream> buildSourceStream(const SlaveType& slave, Engine* engine, SettingsOf settingsOf);
    virtual bool generatePreview(const SlaveType& slave, Engine* engine) = 0;
    virtual void fillSettings(Engine* engine) = 0;
    virtual void fillHoles(Engine* engine) = 0;
    virtual void fillTransitions(Engine* engine) = 0;
    // Whether the medium composes the ranges' transitions and title presets; one that does not lists its ranges in the
    // source relation alone, and hears nothing of the other two.
    virtual bool composesDecorations() const { return true; }
    // No range has a source any more (the project closed or was emptied): what was kept for the ranges may go.
    virtual void sourcesGone() { }
    // The range's thumbnail is no longer shown: its source went or was replaced.
    virtual void previewDropped(const Composition::Range*) { }

    Korrin::Util::Scheduler<StreamProvider> engineScheduler;
    Korrin::Util::Scheduler<StreamProvider> previewScheduler;
    std::map<const M*, const Composition::Object*> providedMedia;
    std::map<const Composition::Object*, std::unordered_set<const Composition::Range*>> rangesOf;
    std::map<const Composition::Range*, const Media::Source<M>*> sourceOf;
    std::map<const Composition::Range*, const Transition::Object*> transitionOf;
    std::map<const Composition::Range*, const Overlay::Preset*> presetOf;
    std::map<const StreamObject*, Engine*> engines;
    // Every slave the provider made, by its source record: its engine, the slave (its range null once the range lost
    // its source) and, while it waits for a thumbnail, its place in the engine's queue.
    struct SlaveEntry
    {
        Engine* engine = nullptr;
        SlaveType slave;
        bool queued = false;
        qint64 queuedAt = 0; // the range's start when it was queued: its key in the queue
    };
    std::map<const StreamObject*, SlaveEntry> slaveStreams;
    // The slave records of each range, for the slaves a range's lost source takes: an edit that gives one clip of
    // thousands another source window looks at that clip's slaves, not at every slave of every engine.
    std::unordered_map<const Composition::Range*, std::vector<const StreamObject*>> slavesOfRange;
    // How long a thumbnail pass may work before the event loop runs again.
    int previewPassMs = 5;
    std::unordered_set<const Composition::Range*> previewed;
    // Ranges whose slaves go once the relation's notification has been heard out: in one pass over the slaves, as a
    // composition may withdraw thousands of ranges at once.
    std::unordered_set<const Composition::Range*> lostSources;
    // Engines whose readiness loop runs (a snapshot waits in it), and those of them destroyed meanwhile: whoever runs
    // the loop deletes them after it.
    std::set<Engine*> waiting;
    std::set<Engine*> retired;

protected:
    using StreamBase = Message::View<StreamObject>;

    void addRequested(StreamObject* object) override;
    void changeRequested(StreamObject* owned, StreamObject* value) override;
    void removeRequested(StreamObject* object) override;
    // Reacts to the source stream records of slaves: a stream that arrives (or is available again) schedules its
    // engine, a new preview schedules a thumbnail pass.
    void changed(const StreamObject* object, const StreamObject* old, const StreamObject* now) override;

    void connectionAdded(const Composition::Range* range, const Media::Source<M>* source) override;
    void connectionRemoved(const Composition::Range* range, const Media::Source<M>* source) override;
    void connectionAdded(const Composition::Range* range, const Transition::Object* transition) override;
    void connectionRemoved(const Composition::Range* range, const Transition::Object* transition) override;
    void connectionAdded(const Composition::Range* range, const Overlay::Preset* preset) override;
    void connectionRemoved(const Composition::Range* range, const Overlay::Preset* preset) override;
    // The end of a notification of any of the three relations.
    void connectionChanged() override;

private:
    // Schedules every engine of the composition. Engines are looked up afresh before each call, since a commit may
    // end another engine.
    void scheduleEnginesOf(const Composition::Object* composition);
    // Lists (or unlists) ranges as sources in the three relations, committing the preset, transition, then source
    // relation.
    void registerRanges(
        const std::vector<const Composition::Range*>& added, const std::vector<const Composition::Range*>& removed);
    // Its thumbnail is forgotten, and its slaves are marked for removal at the end of the notification.
    void dropSlavesOf(const Composition::Range* range);
    // Marks the slaves of the lost ranges for removal and schedules their engines.
    void dropLostSlaves();
    // Queues the slave of the record for a thumbnail, unless it is queued already or its range lost its source.
    void queuePreview(const StreamObject* record);
    // Takes the record of a slave that goes off its engine's thumbnail queue and retries.
    void unqueuePreview(const StreamObject* record);
    // Whether the slave still plays its range: it has one, not among the ranges `lost` with their source since the last
    // rebuild (those are not read: they may be gone).
    static bool keepsRange(const SlaveType& slave, const std::unordered_set<const Composition::Range*>& lost)
    {
        return slave.range && (lost.empty() || lost.count(slave.range) == 0);
    }
    // Whether `engine` is still registered under its stream record.
    bool isRegistered(const StreamObject* stream, const Engine* engine) const
    {
        const auto found = engines.find(stream);
        return found != engines.end() && found->second == engine;
    }
    // Whether a rebuild waits for the slave's source record: it has a source but no stream available yet.
    static bool isMissing(const StreamObject* record) { return record->source && !record->isAvailable; }
    // Keeps `range` for the engine's next look for ranges without a slave; past a few hundred, a look at every range
    // is cheaper.
    static void noteSourceGained(Engine* engine, const Composition::Range* range)
    {
        if (engine->seekAllSlaves)
            return;
        if (engine->sourcesGained.size() < 256) {
            engine->sourcesGained.push_back(range);
            return;
        }
        engine->sourcesGained.clear();
        engine->seekAllSlaves = true;
    }
    // Whether `engine` is still registered under any stream record.
    bool isAlive(const Engine* engine) const
    {
        for (const auto& entry : engines) {
            if (entry.second == engine)
                return true;
        }
        return false;
    }
    std::vector<std::pair<const StreamObject*, Engine*>> engineList() const
    {
        return { engines.begin(), engines.end() };
    }
    void commitAvailability(const StreamObject* stream, bool available)
    {
        auto chain = this->streamChange(stream);
        chain.value->isAvailable = available;
    }
    // Erases the entry of `range` only while it still names `target`: when a relation replaces a range's target, the
    // new connection is reported before the old one's removal.
    template <class Target>
    static bool eraseIfNamed(std::map<const Composition::Range*, const Target*>& table, const Composition::Range* range,
        const Target* target)
    {
        const auto found = table.find(range);
        if (found == table.end() || found->second != target)
            return false;
        table.erase(found);
        return true;
    }
};

template <class M, class IStream, class Engine>
StreamProvider<M, IStream, Engine>::StreamProvider(const Message::Details::Agent& agent)
    : Message::Details::Agent(agent.agentName(), false)
    , engineScheduler(this, &StreamProvider::updateDirty, 10)
    , previewScheduler(this, &StreamProvider::updatePreviews, 10)
{
    StreamBase::ownAllNewObjects(true);
}

template <class M, class IStream, class Engine> StreamProvider<M, IStream, Engine>::~StreamProvider()
{
    while (!engines.empty())
        destroyEngine(engines.begin()->second);
    for (Engine* engine : retired)
        delete engine;
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::addRequested(StreamObject* object)
{
    const auto provided = providedMedia.find(object->source);
    if (provided == providedMedia.end())
        return; // another owner's record: a file's track or a blank descriptor
    const Composition::Object* composition = provided->second;
    StreamBase::addRequested(object);
    auto* engine = new Engine(object);
    engines[object] = engine;
    engine->composition = composition;
    scheduleEngine(engine);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::changeRequested(StreamObject* owned, StreamObject* value)
{
    const auto found = engines.find(owned);
    if (found != engines.end()) {
        Engine* engine = found->second;
        if (!owned->isUsing && value->isUsing) {
            // The consumer starts reading: the sources under the composed stream stay as they are meanwhile.
            const auto slaves = engine->slaves;
            for (const SlaveType& slave : slaves) {
                const StreamObject* source = slave.stream;
                if (source && source->impl && source->isAvailable && !source->isUsing) {
                    auto chain = this->streamChange(source);
                    chain.value->isUsing = true;
                }
            }
        }
        if (isRegistered(owned, engine) && engine->dirty && owned->isUsing && !value->isUsing)
            scheduleEngine(engine);
        if (isRegistered(owned, engine) && !engine->previewQueue.empty())
            previewScheduler.post();
    }
    StreamBase::changeRequested(owned, value);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::removeRequested(StreamObject* object)
{
    const auto found = engines.find(object);
    if (found != engines.end()) {
        Engine* engine = found->second;
        engines.erase(found);
        object->isUsing = false;
        destroyEngine(engine);
    }
    StreamBase::removeRequested(object);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::syncProvidedStreams(const Composition::Object* composition)
{
    std::unordered_set<const Composition::Range*>& known = rangesOf[composition];
    std::vector<const Composition::Range*> added;
    std::vector<const Composition::Range*> removed;
    // One walk of the composition's ranges counts the known ones it lists: an edit that only moves ranges lists every
    // known one, and the known ones are not looked up in the composition's list, thousands of them at every edit.
    std::size_t listed = 0;
    for (const Composition::Range* range : composition->ranges) {
        if (known.count(range) != 0)
            ++listed;
        else if (range && range != composition->range && range->to > range->from)
            added.push_back(range); // the whole range is no source; an empty range plays nothing
    }
    if (listed != known.size()) {
        for (auto it = known.begin(); it != known.end();) {
            if (composition->ranges.count(*it) == 0) {
                removed.push_back(*it);
                it = known.erase(it);
            } else {
                ++it;
            }
        }
    }
    known.insert(added.begin(), added.end());
    if (!added.empty() || !removed.empty())
        registerRanges(added, removed);
    scheduleEnginesOf(composition);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::stopProvidingStreams(const M* media, const Composition::Object* composition)
{
    const auto all = engines;
    for (const auto& [stream, engine] : all) {
        if (!isRegistered(stream, engine) || stream->source != media)
            continue;
        {
            auto chain = this->streamChange(stream);
            chain.value->source = nullptr;
        }
        if (!isRegistered(stream, engine))
            continue; // the consumer let go while it learnt of the change
        if (stream->isUsing)
            detachEngine(engine);
        else
            destroyEngine(engine);
    }
    providedMedia.erase(media);
    for (const auto& entry : providedMedia) {
        if (entry.second == composition)
            return; // another descriptor of the composition is still provided: its ranges stay registered
    }
    const auto found = rangesOf.find(composition);
    if (found == rangesOf.end())
        return;
    const std::vector<const Composition::Range*> ranges(found->second.begin(), found->second.end());
    rangesOf.erase(found);
    if (!ranges.empty())
        registerRanges({}, ranges);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::registerRanges(
    const std::vector<const Composition::Range*>& added, const std::vector<const Composition::Range*>& removed)
{
    // The chains commit as they go out of scope, in reverse order: presets, transitions, then sources. Each names
    // only the ranges that came or went, so an edit of a long timeline does not send every range of it again.
    auto sources = SourceRelation::changePart();
    std::optional<typename TransitionRelation::Chain> transitions;
    std::optional<typename PresetRelation::Chain> presets;
    if (composesDecorations()) {
        transitions.emplace(TransitionRelation::changePart());
        presets.emplace(PresetRelation::changePart());
    }
    for (const Composition::Range* range : added) {
        sources.value->listed(range);
        if (transitions) {
            transitions->value->listed(range);
            presets->value->listed(range);
        }
    }
    for (const Composition::Range* range : removed) {
        sources.value->removeSource(range);
        if (transitions) {
            transitions->value->removeSource(range);
            presets->value->removeSource(range);
        }
    }
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::scheduleEngine(Engine* engine)
{
    engine->dirty = true;
    if (engine->stream->isAvailable)
        commitAvailability(engine->stream, false);
    engineScheduler.post();
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::scheduleEnginesOf(const Composition::Object* composition)
{
    std::vector<std::pair<const StreamObject*, Engine*>> chosen;
    for (const auto& [stream, engine] : engines) {
        if (composition && engine->composition == composition)
            chosen.emplace_back(stream, engine);
    }
    for (const auto& [stream, engine] : chosen) {
        if (isRegistered(stream, engine))
            scheduleEngine(engine);
    }
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::detachEngine(Engine* engine)
{
    if (engine->stream->isUsing) {
        if (engine->stream->isAvailable)
            commitAvailability(engine->stream, false);
        engine->composition = nullptr;
        return;
    }
    const auto slaves = engine->slaves;
    for (const SlaveType& slave : slaves) {
        StreamObject* source = slave.stream;
        if (!source)
            continue;
        unqueuePreview(source);
        const auto entry = slaveStreams.find(source);
        if (entry != slaveStreams.end()) {
            unindexSlave(entry->second.slave.range, source);
            slaveStreams.erase(entry);
        }
        if (StreamBase::isObserved(source))
            StreamBase::doRemove(source);
        delete source;
    }
    engine->slaves.clear();
    engine->lostRanges.clear();
    engine->sourcesAwaited.clear();
    engine->composition = nullptr;
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::destroyEngine(Engine* engine)
{
    detachEngine(engine);
    engine->lock();
    engine->mapped.clear();
    engine->fillers.clear();
    engine->effects.clear();
    engine->unlock();
    // A snapshot may wait for this engine's next publication, which will never come.
    engine->readiness.quit();
    const auto found = engines.find(engine->stream);
    if (found != engines.end() && found->second == engine)
        engines.erase(found);
    if (waiting.count(engine) != 0)
        retired.insert(engine);
    else
        delete engine;
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionAdded(
    const Composition::Range* range, const Media::Source<M>* source)
{
    const auto previous = sourceOf.find(range);
    const bool replaced = previous != sourceOf.end() && previous->second != source;
    sourceOf[range] = source;
    for (const auto& entry : engines)
        noteSourceGained(entry.second, range);
    // A replaced source is reported before the old one's removal: the range's slaves go now, new ones come.
    if (replaced)
        dropSlavesOf(range);
    scheduleEnginesOf(range->parent);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionRemoved(
    const Composition::Range* range, const Media::Source<M>* source)
{
    if (eraseIfNamed(sourceOf, range, source))
        dropSlavesOf(range);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::dropSlavesOf(const Composition::Range* range)
{
    if (previewed.erase(range))
        previewDropped(range);
    lostSources.insert(range);
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::connectionChanged()
{
    if (lostSources.empty())
        return;
    dropLostSlaves();
    if (sourceOf.empty())
        sourcesGone();
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::dropLostSlaves()
{
    // Each lost range's slaves lose it in their records at once, for the thumbnail passes; in their engines' tables
    // they lose it at the next rebuild, which is the first to read them there.
    const std::unordered_set<const Composition::Range*> lost = std::exchange(lostSources, {});
    std::vector<std::pair<const StreamObject*, Engine*>> touched;
    for (const Composition::Range* range : lost) {
        const auto listed = slavesOfRange.find(range);
        if (listed == slavesOfRange.end())
            continue;
        for (const StreamObject* record : listed->second) {
            const auto entry = slaveStreams.find(record);
            if (entry == slaveStreams.end())
                continue;
            Engine* engine = entry->second.engine;
            entry->second.slave.range = nullptr;
            engine->lostRanges.insert(range);
            touched.emplace_back(engine->stream, engine);
        }
        slavesOfRange.erase(listed);
    }
    // In the order of the engines' records, each once.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const auto& [stream, engine] : touched) {
        if (isRegistered(stream, engine))
            scheduleEngine(engine);
    }
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionAdded(
    const Composition::Range* range, const Transition::Object* transition)
{
    transitionOf[range] = transition;
    scheduleEnginesOf(range->parent);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionRemoved(
    const Composition::Range* range, const Transition::Object* transition)
{
    if (eraseIfNamed(transitionOf, range, transition))
        scheduleEnginesOf(range->parent);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionAdded(const Composition::Range* range, const Overlay::Preset* preset)
{
    presetOf[range] = preset;
    scheduleEnginesOf(range->parent);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::connectionRemoved(
    const Composition::Range* range, const Overlay::Preset* preset)
{
    if (eraseIfNamed(presetOf, range, preset))
        scheduleEnginesOf(range->parent);
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::updateDirty()
{
    for (const auto& [stream, engine] : engineList()) {
        if (isRegistered(stream, engine) && engine->dirty)
            updateEngine(engine);
    }
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::updateEngine(Engine* engine)
{
    if (!engine->composition)
        return;
    if (engine->stream->isUsing) {
        if (engine->stream->isAvailable)
            commitAvailability(engine->stream, false);
        return;
    }
    bool built = false;
    bool missing = false;
    try {
        const Korrin::Util::ScopedFunctionCall locked([engine] { engine->lock(); }, [engine] { engine->unlock(); });
        syncSlaves(engine);
        engine->sourcesAwaited.clear();
        for (const SlaveType& slave : engine->slaves) {
            if (isMissing(slave.stream))
                engine->sourcesAwaited.insert(slave.stream);
        }
        missing = !engine->sourcesAwaited.empty();
        if (!missing) {
            fillStreams(engine);
            fillHoles(engine);
            fillTransitions(engine);
            fillSettings(engine);
            engine->fixup();
            built = true;
        }
    } catch (const std::exception& error) {
        LOG(ERROR) << "Error while composing a stream. Details:" << boost::diagnostic_information(error);
    } catch (...) {
        LOG(ERROR) << "Error while composing a stream. Details:" << boost::current_exception_diagnostic_information();
    }
    if (!isAlive(engine))
        return; // a consumer let go of its record while it heard of the rebuild
    if (!built) {
        if (engine->stream->isAvailable)
            commitAvailability(engine->stream, false);
        return;
    }
    const boost::intrusive_ptr<IStream> composed = engine->impl();
    // A snapshot waiting for this engine must not wait for a publication that an empty composition never makes.
    engine->readiness.quit();
    if (!composed || composed->GetDuration() == 0)
        return;
    engine->dirty = false;
    auto chain = this->streamChange(engine->stream);
    chain.value->impl = composed;
    chain.value->version += 1;
    chain.value->isAvailable = true;
}

template <class M, class IStream, class Engine>
template <class SettingsOf>
boost::intrusive_ptr<IStream> StreamProvider<M, IStream, Engine>::buildSourceStream(
    const SlaveType& slave, Engine* engine, SettingsOf settingsOf)
{
    const auto source = sourceOf.find(slave.range);
    if (source == sourceOf.end() || !engine->stream->source)
        return nullptr;
    try {
        const auto settings = settingsOf(*engine->stream->source);
        const Media::StreamBuilder<M, IStream, std::decay_t<decltype(settings)>> builder(
            source->second, slave.stream->impl, settings, (slave.range->to - slave.range->from) * 1000);
        return builder.stream();
    } catch (const std::exception& error) {
        LOG(ERROR) << "Error while stream preparing. Details:" << boost::diagnostic_information(error);
        return nullptr;
    }
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::syncSlaves(Engine* engine)
{
    // Only the slaves whose range moved or went leave their place: an edit near the start of thousands of clips moves
    // the ranges after it, and rebuilding the whole table cost a node for every slave at every rebuild. Slaves of
    // equal starts keep their order among themselves. When the moved ones keep their order, none leaves its place.
    // The ranges lost meanwhile are not read: they may be gone.
    const std::unordered_set<const Composition::Range*> lost = std::exchange(engine->lostRanges, {});
    // A table left in place by the rekeying is not walked again: that walk along thousands of slaves found nothing.
    const bool settled = rekeyInOrder(engine, lost);
    std::vector<SlaveType> moved;
    if (!settled)
        moved.reserve(std::size_t(engine->slaves.size())); // an edit near the start moves nearly all of them
    std::vector<StreamObject*> gone;
    for (auto it = engine->slaves.begin(); !settled && it != engine->slaves.end();) {
        const SlaveType& slave = it.value();
        const bool keeps = keepsRange(slave, lost);
        if (keeps && slave.range->from == it.key()) {
            ++it;
            continue;
        }
        if (keeps)
            moved.push_back(slave);
        else
            gone.push_back(slave.stream);
        it = engine->slaves.erase(it);
    }
    for (const SlaveType& slave : moved)
        engine->slaves.insert(slave.range->from, slave);
    for (StreamObject* source : gone) {
        unqueuePreview(source);
        slaveStreams.erase(source);
        engine->sourcesAwaited.erase(source);
        engine->mapped.remove(source);
        if (StreamBase::isObserved(source))
            StreamBase::doRemove(source);
        delete source;
    }
    if (!engine->composition)
        return;
    // The ranges without a slave, in address order, are listed first, as requesting a source stream may change the
    // composition's ranges.
    std::vector<const Composition::Range*> unplaced;
    if (std::exchange(engine->seekAllSlaves, false)) {
        engine->sourcesGained.clear();
        // The ranges that have a slave, in address order, walked along the composition's ranges (in the same order):
        // a scan of the slaves for each range made every rebuild of a composition of thousands of clips quadratic.
        std::vector<const Composition::Range*> known;
        known.reserve(std::size_t(engine->slaves.size()));
        for (const SlaveType& slave : qAsConst(engine->slaves))
            known.push_back(slave.range);
        std::sort(known.begin(), known.end(), std::less<>());
        auto next = known.cbegin();
        for (const Composition::Range* range : engine->composition->ranges) {
            if (!range || range == engine->composition->range)
                continue;
            next = std::lower_bound(next, known.cend(), range, std::less<>());
            if (next == known.cend() || *next != range)
                unplaced.push_back(range);
        }
    } else {
        // Only a range that gained a source can lack a slave: an edit that moves thousands of ranges and gives one of
        // them another source window looks at that one. The slaves are keyed by their ranges' starts by now.
        std::vector<const Composition::Range*> gained = std::exchange(engine->sourcesGained, {});
        std::sort(gained.begin(), gained.end(), std::less<>());
        gained.erase(std::unique(gained.begin(), gained.end()), gained.end());
        const auto& listed = engine->composition->ranges;
        for (const Composition::Range* range : gained) {
            if (!range || range == engine->composition->range || listed.count(range) == 0)
                continue; // a range the composition does not list (it may be gone) is not read
            bool slave = false;
            for (auto it = engine->slaves.constFind(range->from);
                 it != engine->slaves.cend() && it.key() == range->from; ++it)
                slave = slave || it.value().range == range;
            if (!slave)
                unplaced.push_back(range);
        }
    }
    for (const Composition::Range* range : unplaced) {
        const auto source = sourceOf.find(range);
        if (source == sourceOf.end() || !source->second)
            continue;
        auto* object = new StreamObject();
        object->source = source->second->source;
        object->previewTime = source->second->from;
        object->isUsing = true;
        // Registered before the request goes out: an answer that comes during the request finds its engine.
        slaveStreams[object] = SlaveEntry { engine, SlaveType { object, range } };
        slavesOfRange[range].push_back(object);
        engine->slaves.insert(range->from, SlaveType { object, range });
        if (object->source)
            typename StreamBase::SetterChain(this, object, false);
        // The owner may hand a thumbnail stream it has already with its answer, announcing no change of it.
        if (object->preview)
            queuePreview(object);
    }
}

template <class M, class IStream, class Engine>
bool StreamProvider<M, IStream, Engine>::rekeyInOrder(
    Engine* engine, const std::unordered_set<const Composition::Range*>& lost)
{
    // The slaves that keep a range, read along the table, must start strictly later one after the other: with no two
    // starts equal, the table's order is the order of the starts, as inserting each slave again would give.
    bool moved = false;
    bool allKept = true;
    const Composition::Range* previous = nullptr;
    for (auto it = engine->slaves.cbegin(); it != engine->slaves.cend(); ++it) {
        if (!keepsRange(it.value(), lost)) {
            allKept = false;
            continue; // gone: syncSlaves takes it off by its place, whatever its key
        }
        const Composition::Range* range = it.value().range;
        if (previous && range->from <= previous->from)
            return false;
        moved = moved || range->from != it.key();
        previous = range;
    }
    if (!moved)
        return allKept;
    for (auto it = engine->slaves.begin(); it != engine->slaves.end(); ++it) {
        if (!keepsRange(it.value(), lost))
            continue;
        const Composition::Range* range = it.value().range;
        // The node's key is a plain member of the node: giving it a start that keeps the order keeps the table valid.
        if (range->from != it.key())
            const_cast<qint64&>(it.key()) = range->from;
    }
    return allKept;
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::fillStreams(Engine* engine)
{
    // Preparing a source stream asks the media source controller for it: a rebuild after an edit of one clip of
    // thousands prepares the few that changed and only moves the others, in their places in the table.
    if (std::exchange(engine->formatChanged, false))
        engine->mapped.clear();
    // The kept placements that move, by level, are given their starts at the end, each level's in one call: an edit
    // near the start of a long line moves thousands, and moved one by one each was taken off its map and put back.
    // Until then their positions are not known here, so a rebuild that fails on the way asks the map next time. The
    // entries stay where they are in `mapped` meanwhile: its nodes never move, and only the slave's own is erased.
    std::map<int, std::vector<std::pair<typename Engine::Placed*, long long>>> moves;
    int placedSlaves = 0;
    for (const SlaveType& slave : engine->slaves) {
        const long long start = slave.range->from * 1000;
        const long long length = slave.range->to - slave.range->from;
        const auto placed = engine->mapped.find(slave.stream);
        if (placed != engine->mapped.end()) {
            auto& was = placed.value();
            if (was.prepared == slave.stream->impl && was.length == length && was.level == slave.range->level) {
                if (was.position < 0)
                    was.position = was.handle->GetPosition();
                if (was.position != start) {
                    moves[was.level].emplace_back(&was, start);
                    was.position = -1;
                }
                ++placedSlaves;
                continue;
            }
            engine->mapped.erase(placed); // off the map before its source is prepared again
        }
        const boost::intrusive_ptr<IStream> prepared = prepareStream(slave, engine);
        if (!prepared)
            continue; // logged where it failed; the map shows black and plays silence there
        const auto handle = engine->level2map(slave.range->level)->AddStream(prepared);
        handle->SetPosition(start);
        engine->mapped.insert(slave.stream, { handle, slave.stream->impl, length, slave.range->level, start });
        ++placedSlaves;
    }
    for (const auto& [level, entries] : moves) {
        std::vector<std::pair<typename Engine::IMappedStreamType*, long long>> starts;
        starts.reserve(entries.size());
        for (const auto& [entry, start] : entries)
            starts.emplace_back(entry->handle.get(), start);
        engine->level2map(level)->SetPositions(starts);
        for (const auto& [entry, start] : entries)
            entry->position = start;
    }
    if (engine->mapped.size() == placedSlaves)
        return;
    // Placements of records that are no slave any more (an engine let go of its slaves keeps its maps) come off.
    std::unordered_set<const StreamObject*> current;
    for (const SlaveType& slave : qAsConst(engine->slaves))
        current.insert(slave.stream);
    for (auto it = engine->mapped.begin(); it != engine->mapped.end();)
        it = current.count(it.key()) ? std::next(it) : engine->mapped.erase(it);
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::formatChanged(const M* media)
{
    for (const auto& [stream, engine] : engines) {
        if (stream->source == media)
            engine->formatChanged = true;
    }
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::changed(
    const StreamObject* object, const StreamObject* old, const StreamObject* now)
{
    Stream::View<M, IStream>::changed(object, old, now);
    const auto found = slaveStreams.find(object);
    if (found == slaveStreams.end())
        return;
    Engine* engine = found->second.engine;
    // A rebuild held back for missing sources is tried again once the last of them is in: tried at each arrival, it
    // went through every slave of a composition of thousands of clips for each of them.
    const bool awaited = engine->sourcesAwaited.count(object) != 0;
    if (awaited && !isMissing(now))
        engine->sourcesAwaited.erase(object);
    const bool arrived = (!old->impl && now->impl) || (!old->isAvailable && now->isAvailable);
    if ((arrived || awaited) && engine->sourcesAwaited.empty())
        scheduleEngine(engine);
    if (!now->preview || now->preview == old->preview)
        return;
    // The rebuild's announcements may have taken the slave away meanwhile.
    const auto slave = slaveStreams.find(object);
    if (slave == slaveStreams.end())
        return;
    // The slaves whose thumbnail could not be made are tried again with the next preview that comes.
    for (const StreamObject* retried : std::exchange(slave->second.engine->previewRetries, {}))
        queuePreview(retried);
    queuePreview(object);
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::queuePreview(const StreamObject* record)
{
    const auto found = slaveStreams.find(record);
    if (found == slaveStreams.end() || found->second.queued || !found->second.slave.range)
        return;
    SlaveEntry& entry = found->second;
    entry.queued = true;
    entry.queuedAt = entry.slave.range->from;
    entry.engine->previewQueue.emplace(entry.queuedAt, record);
    previewScheduler.post();
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::unqueuePreview(const StreamObject* record)
{
    const auto found = slaveStreams.find(record);
    if (found == slaveStreams.end())
        return;
    SlaveEntry& entry = found->second;
    if (entry.queued)
        entry.engine->previewQueue.erase({ entry.queuedAt, record });
    entry.queued = false;
    entry.engine->previewRetries.erase(record);
}

template <class M, class IStream, class Engine> void StreamProvider<M, IStream, Engine>::updatePreviews()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(previewPassMs);
    for (const auto& [stream, engine] : engineList()) {
        if (isRegistered(stream, engine) && !engine->previewQueue.empty())
            updatePreview(engine, deadline);
    }
    for (const auto& entry : engines) {
        if (entry.second->composition && !entry.second->previewQueue.empty()) {
            previewScheduler.post();
            return;
        }
    }
}

template <class M, class IStream, class Engine>
void StreamProvider<M, IStream, Engine>::updatePreview(Engine* engine, std::chrono::steady_clock::time_point deadline)
{
    if (!engine->composition)
        return;
    do {
        const StreamObject* record = engine->previewQueue.begin()->second;
        engine->previewQueue.erase(engine->previewQueue.begin());
        const auto found = slaveStreams.find(record);
        if (found == slaveStreams.end())
            continue;
        found->second.queued = false;
        const SlaveType slave = found->second.slave;
        if (!slave.range || !record->preview || sourceOf.count(slave.range) == 0 || previewed.count(slave.range) != 0)
            continue;
        const bool made = generatePreview(slave, engine);
        // Whoever heard of the thumbnail may have ended the engine or its slave.
        if (!isAlive(engine))
            return;
        if (!made && slaveStreams.count(record) != 0)
            engine->previewRetries.insert(record);
    } while (!engine->previewQueue.empty() && std::chrono::steady_clock::now() < deadline);
}

} // namespace Composition
