// Media::Controller::StreamProvider: one per medium; hands out decoded streams of the tracks of opened files, and
// for video their thumbnails, to the stream records that consumers add.
//
// A consumer adds a `Stream::Object` whose `source` is a track format; the provider takes the record when it has an
// engine for that format (other owners of the type take the rest). Each engine keeps the track's decoded streams:
// available (ready to hand out), used (held by one record that reads it) and spare (given back, kept for reuse).
// A stream is made by opening the file again for the track and decoding the raw stream in a decoding task; a record
// that starts to use gets a stream of its own, one decoding under way per record still waiting. Thumbnails are asked
// for once per position and kept while a record of the track wants one there.
// A decoding that yields no stream never reaches a record: the file is marked failed instead.
// A track of a large project has hundreds of records: a finished decoding costs what it hands out, not a walk of
// them all. Each engine indexes its records by what the provider acts on (the stream each holds, those waiting for
// a stream, those whose thumbnail is behind the engine's, the thumbnail positions wanted), kept up to date at every
// add, change and removal of a record; records are still served in the order of their addresses.
// The re-openings are handed to the file side on later passes of the event loop, a few milliseconds' worth at a time:
// a large project adds thousands of records at once, each waiting for a stream of its own, and asking for all their
// re-openings there held the window for as long.
//
// Owns: its track engines (made when the file provider attaches a track, retired when the track went away and no
// record holds the engine, and deleted a pass of the event loop later) and, through them, the raw and decoded streams.
// Owns the records it took from their add to their removal, never deleting them. GUI thread only; logs as
// "Media::Controller".
#pragma once

#include "logic/Media/BaseProvider.h"
#include "logic/StreamViews.h"

#include "Korrin/Util/Scheduler.h"

#include <glog/logging.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Media {

template <class M, class I> class Controller::StreamEngine
{
public:
    const M* source = nullptr; // null once detached
    std::set<boost::intrusive_ptr<Korrin::Proc::IStreamRaw>> rawStreams; // being decoded, one task each
    std::size_t reopenings = 0; // raw streams asked of the file provider and not come yet
    std::set<boost::intrusive_ptr<I>> spareStreams;
    std::set<boost::intrusive_ptr<I>> availableStreams;
    std::set<boost::intrusive_ptr<I>> usedStreams;
    std::map<long long, boost::intrusive_ptr<I>> previews;
    std::set<long long> requestedPreviews;
    std::set<const Stream::Object<M, I>*> consumers;

    // The consumers indexed, each subset ordered as `consumers` is.
    std::set<std::pair<const I*, const Stream::Object<M, I>*>> holders; // by the stream each holds
    std::set<const Stream::Object<M, I>*> waitingUsers; // reading, without a stream
    std::set<const Stream::Object<M, I>*> waitingToBeTold; // not reading, without a stream, not told of one
    std::set<const Stream::Object<M, I>*> stalePreviews; // a thumbnail other than the engine's for its position
    std::set<std::pair<long long, const Stream::Object<M, I>*>> byPreviewTime;
    std::set<long long> unaskedPreviews; // wanted by a record, neither held nor asked for
    std::set<long long> unwantedPreviews; // held, wanted by no record
};

template <class M, class I> void clearObject(Controller::StreamEngine<M, I>& engine)
{
    engine.source = nullptr;
}

template <class M, class I, class Decoder, bool Previews>
class Controller::StreamProvider : public Stream::View<M, I>,
                                   public BaseProvider<Controller::StreamEngine<M, I>, M, Decoder>
{
    using Engine = Controller::StreamEngine<M, I>;
    using Base = BaseProvider<Engine, M, Decoder>;
    using Record = Stream::Object<M, I>;
    using RecordView = Message::View<Record>;
    using StreamPtr = boost::intrusive_ptr<I>;

    // A record served, with what its engine's indexes hold of it.
    struct Entry
    {
        Engine* engine = nullptr;
        bool indexed = false; // in the engine's indexes
        const I* held = nullptr;
        std::set<const Record*>* waiting = nullptr; // the engine's set of waiting records it is in, if any
        long long previewTime = 0;
    };

public:
    explicit StreamProvider(Controller& controller)
        : Message::Details::Agent("Media::Controller", false)
        , Base(controller)
        , reopenScheduler(this, &StreamProvider::requestReopenings, 0)
        , retireScheduler(this, &StreamProvider::deleteRetired, 0)
    {
        RecordView::ownAllNewObjects(true);
    }
    ~StreamProvider() override
    {
        const std::map<Engine*, const M*> all = this->engines;
        for (const auto& entry : all)
            destroyEngine(entry.first);
        retired.clear();
    }

    // A track of an opened file: a new engine for its format.
    void startProvidingStreams(const M* format)
    {
        auto* engine = new Engine();
        engine->source = format;
        this->engines[engine] = format;
        this->objects[format] = engine;
    }

    // The track goes away: its decoders are cancelled and its records orphaned (no source, not available; they keep
    // their stream). The engine goes with its last record.
    void detach(const M* format)
    {
        const auto found = this->objects.find(format);
        if (found == this->objects.end())
            return;
        Engine* engine = found->second;
        this->detachEngine(format);
        const bool alive = forEachConsumer(engine, [this](const Record* record) {
            auto chain = this->streamChange(record);
            chain.value->source = nullptr;
            chain.value->isAvailable = false;
        });
        if (alive && engine->consumers.empty())
            destroyEngine(engine);
    }

    // A raw stream of the track, from a re-opening of its file: decoded in a task of its own, unless nobody waits.
    void processRawStream(const M* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
    {
        const auto found = this->objects.find(format);
        if (found == this->objects.end())
            return;
        Engine* engine = found->second;
        if (engine->reopenings > 0)
            --engine->reopenings;
        if (engine->consumers.empty())
            return;
        Decoder* decoder = this->controller.prepareDecoder(raw, StreamPtr(), previewPositions(engine));
        if (!decoder) {
            this->controller.failTrack(format); // no decoder for the track: as a decoding that failed
            return;
        }
        engine->rawStreams.insert(raw);
        this->run(engine, decoder);
    }

    // A decoding task ended: its stream becomes available, its thumbnails join the engine's, and the records are
    // served. A decoding of a raw stream that gave no stream fails the file.
    void finalize(Decoder* decoder)
    {
        const auto found = this->executors.find(decoder);
        if (found == this->executors.end())
            return;
        Engine* engine = found->second;
        Base::finalize(decoder);
        const boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw = decoder->streamRaw();
        engine->rawStreams.erase(raw);
        if constexpr (Previews) {
            for (long long position : decoder->previewPositions()) {
                if (engine->previews.count(position) == 0)
                    addPreview(engine, position, decoder->streamPreview(position));
            }
        }
        const StreamPtr decoded = decoder->streamDecoded();
        if (decoded)
            engine->availableStreams.insert(decoded);
        const M* format = engine->source;
        updateEngine(engine);
        if (!decoded && raw && format)
            this->controller.failTrack(format); // last: the file's observers may take the records away
    }

    // A running decoder or any engine, attached or kept by its orphaned records, keeps the controller busy.
    bool hasWork() const { return !this->executors.empty() || !this->engines.empty(); }

protected:
    void addRequested(Record* record) override
    {
        const auto found = this->objects.find(record->source);
        if (found == this->objects.end())
            return; // not a track of an open file: another owner serves it
        Engine* engine = found->second;
        engine->consumers.insert(record);
        Entry& entry = records[record];
        entry.engine = engine;
        reindex(entry, record, false);
        RecordView::addRequested(record);
        if (!isAlive(engine) || !records.count(record))
            return; // an observer of the addition took it away again
        if (record->isUsing)
            provideStream(engine, record);
        else
            declareStream(engine, record);
        if (engine->previews.count(record->previewTime))
            providePreview(engine, record);
    }

    void changeRequested(Record* record, Record* value) override
    {
        const auto found = records.find(record);
        if (found == records.end()) {
            RecordView::changeRequested(record, value);
            return;
        }
        Engine* engine = found->second.engine;
        const bool provide = record->impl && !record->isUsing && value->isUsing;
        const bool release = record->impl && record->isUsing && !value->isUsing;
        RecordView::changeRequested(record, value);
        if (!isAlive(engine) || !records.count(record))
            return;
        const StreamPtr held = record->impl;
        if (provide)
            provideStream(engine, record);
        else if (release)
            releaseStream(engine, record);
    }

    // Every add, change and removal of a record passes here once the record holds its new content.
    void changed(const Record* record, const Record* old, const Record* now) override
    {
        Stream::View<M, I>::changed(record, old, now);
        reindex(record);
    }
    using Stream::View<M, I>::changed;

    void removeRequested(Record* record) override
    {
        const auto found = records.find(record);
        if (found == records.end()) {
            RecordView::removeRequested(record);
            return;
        }
        Engine* engine = found->second.engine;
        reindex(found->second, record, true);
        engine->consumers.erase(record);
        records.erase(found);
        if (record->impl && record->isUsing)
            releaseStream(engine, record);
        RecordView::removeRequested(record); // the requester deletes the record
        if (isAlive(engine) && !engine->source && engine->consumers.empty()) {
            destroyEngine(engine);
            this->controller.updateBusyStatus();
        }
    }

private:
    bool isAlive(Engine* engine) const { return this->engines.count(engine) != 0; }
    bool serves(Engine* engine, const Record* record) const
    {
        return isAlive(engine) && engine->consumers.count(record) != 0;
    }

    // Runs `serve` on each record that consumes the engine's streams as the set stands now, while it still does: a
    // change made for one record reaches observers that may take other records, or the engine, away. False when the
    // engine went on the way.
    template <class Serve> bool forEachConsumer(Engine* engine, Serve serve)
    {
        const std::vector<const Record*> consumers(engine->consumers.begin(), engine->consumers.end());
        for (const Record* record : consumers) {
            if (!isAlive(engine))
                return false;
            if (engine->consumers.count(record))
                serve(record);
        }
        return isAlive(engine);
    }

    static const void* address(const Record* record) { return record; }

    // A record that only wants to know a stream is ready: it is told of an available one, shared with any other
    // record told so, or a decoding is started when none is under way.
    void declareStream(Engine* engine, Record* record)
    {
        if (!engine->availableStreams.empty()) {
            record->impl = *engine->availableStreams.begin();
            record->isAvailable = true;
            reindex(record);
            VLOG(1) << "Stream declared for: " << address(record);
        } else if (engine->rawStreams.empty() && engine->reopenings == 0) {
            // One stream to be told of is enough: the records added while it is on its way wait for it.
            VLOG(1) << "Stream was not available when needed!"
                    << " Requesting new one for: " << address(record);
            requestDecodedStream(engine);
        }
    }

    // A record that reads its stream: it gets one for itself. A stream it was told of but that another record
    // uses meanwhile is never shared: it waits for one of its own.
    void provideStream(Engine* engine, Record* record)
    {
        if (record->impl && engine->usedStreams.count(record->impl)) {
            record->impl = nullptr;
            record->isAvailable = false;
            reindex(record);
        }
        if (!record->impl && engine->availableStreams.empty()) {
            const std::size_t waiting = engine->consumers.size() - engine->holders.size();
            if (engine->rawStreams.size() + engine->reopenings >= waiting)
                return;
            VLOG(1) << "Stream was not available when needed!"
                    << " Requesting new one for: " << address(record);
            requestDecodedStream(engine);
            return;
        }
        const StreamPtr stream = record->impl ? record->impl : *engine->availableStreams.begin();
        engine->availableStreams.erase(stream);
        engine->spareStreams.erase(stream); // a stream the record gave back and takes again
        engine->usedStreams.insert(stream);
        // The other records told of the stream hear that it is taken.
        std::vector<const Record*> told;
        for (auto held = engine->holders.lower_bound({ stream.get(), nullptr });
             held != engine->holders.end() && held->first == stream.get(); ++held)
            told.push_back(held->second);
        for (const Record* other : told) {
            if (!isAlive(engine))
                break;
            if (other == record || !engine->consumers.count(other) || other->impl != stream)
                continue;
            auto chain = this->streamChange(other);
            chain.value->isAvailable = false;
        }
        record->impl = stream;
        record->isAvailable = true;
        reindex(record);
        VLOG(1) << "Stream provided for: " << address(record);
    }

    void providePreview(Engine* engine, Record* record)
    {
        record->preview = previewAt(engine, record->previewTime);
        reindex(record);
    }

    static StreamPtr previewAt(const Engine* engine, long long time)
    {
        const auto found = engine->previews.find(time);
        return found == engine->previews.end() ? StreamPtr() : found->second;
    }

    void releaseStream(Engine* engine, Record* record)
    {
        if (engine->usedStreams.erase(record->impl))
            engine->spareStreams.insert(record->impl);
        updateEngine(engine);
    }

    void requestDecodedStream(Engine* engine)
    {
        if (!engine->spareStreams.empty()) {
            if constexpr (Previews) {
                std::set<long long> positions = previewPositions(engine);
                if (!positions.empty()) {
                    const StreamPtr spare = *engine->spareStreams.begin();
                    engine->spareStreams.erase(engine->spareStreams.begin());
                    // Only thumbnails: the spare stream comes back as this decoder's decoded stream.
                    if (Decoder* decoder = this->controller.prepareDecoder(nullptr, spare, std::move(positions)))
                        this->run(engine, decoder);
                    else
                        engine->availableStreams.insert(spare);
                    return;
                }
            }
            engine->availableStreams.insert(*engine->spareStreams.begin());
            engine->spareStreams.erase(engine->spareStreams.begin());
            updateEngine(engine);
            return;
        }
        if (engine->source) {
            ++engine->reopenings;
            reopeningsToAsk.emplace_back(engine, engine->source);
            reopenScheduler.post();
        }
    }

    // Hands the re-openings asked for so far to the file side, in order, for one turn; the rest wait for the next.
    void requestReopenings()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (!reopeningsToAsk.empty()) {
            const std::pair<Engine*, const M*> next = reopeningsToAsk.front();
            reopeningsToAsk.pop_front();
            // An engine that went, or let go of its track, on the way wants nothing any more.
            if (isAlive(next.first) && next.first->source == next.second)
                this->controller.requestRawStream(next.second);
            if (std::chrono::steady_clock::now() >= end)
                break;
        }
        if (!reopeningsToAsk.empty())
            reopenScheduler.post();
    }

    // Hands the available streams and the thumbnails to the records still waiting for them, one change each, in the
    // order of their addresses. Only the indexed records that want something are visited: the others would be left
    // as they are. A change made for one record reaches observers that may change or take others, or the engine.
    void updateEngine(Engine* engine)
    {
        if (engine->availableStreams.empty())
            return;
        const Record* last = nullptr;
        while (isAlive(engine)) {
            const Record* record = nextWanting(engine, last);
            if (!record)
                return;
            last = record;
            if (!record->impl && record->isUsing && !engine->availableStreams.empty()) {
                auto chain = this->streamChange(record);
                provideStream(engine, chain.value);
            }
            if constexpr (Previews) {
                if (!serves(engine, record))
                    continue;
                if (previewAt(engine, record->previewTime) != record->preview) {
                    auto chain = this->streamChange(record);
                    providePreview(engine, chain.value);
                }
            }
            if (!serves(engine, record))
                continue;
            if (!record->impl && !record->isUsing && !record->isAvailable && !engine->availableStreams.empty()) {
                auto chain = this->streamChange(record);
                declareStream(engine, chain.value);
            }
        }
    }

    // The first record after `last` (all when null) that waits for a stream while one is available, or for its
    // thumbnail.
    const Record* nextWanting(Engine* engine, const Record* last) const
    {
        const Record* next = nullptr;
        const auto consider = [&](const std::set<const Record*>& subset) {
            const auto found = last ? subset.upper_bound(last) : subset.begin();
            if (found != subset.end() && (!next || std::less<const Record*>()(*found, next)))
                next = *found;
        };
        if (!engine->availableStreams.empty()) {
            consider(engine->waitingUsers);
            consider(engine->waitingToBeTold);
        }
        if constexpr (Previews)
            consider(engine->stalePreviews);
        return next;
    }

    // The indexes of the record's engine are brought up to its content; a record the provider does not serve (or a
    // copy of one in a chain, indexed at its commit) is left alone.
    void reindex(const Record* record)
    {
        const auto found = records.find(record);
        if (found != records.end() && isAlive(found->second.engine))
            reindex(found->second, record, false);
    }

    // Moves the record in its engine's indexes from where its entry says it is to where its content puts it (out of
    // them all when it is leaving), touching only what moved.
    void reindex(Entry& entry, const Record* record, bool leaving)
    {
        Engine* engine = entry.engine;
        const I* held = leaving ? nullptr : record->impl.get();
        if (held != entry.held) {
            if (entry.held)
                engine->holders.erase({ entry.held, record });
            if (held)
                engine->holders.emplace(held, record);
            entry.held = held;
        }
        std::set<const Record*>* waiting = nullptr;
        if (!leaving && !held)
            waiting = record->isUsing ? &engine->waitingUsers
                : record->isAvailable ? nullptr
                                      : &engine->waitingToBeTold;
        if (waiting != entry.waiting) {
            if (entry.waiting)
                entry.waiting->erase(record);
            if (waiting)
                waiting->insert(record);
            entry.waiting = waiting;
        }
        if constexpr (Previews) {
            if (leaving || !entry.indexed || record->previewTime != entry.previewTime) {
                if (entry.indexed) {
                    engine->byPreviewTime.erase({ entry.previewTime, record });
                    reviewPosition(engine, entry.previewTime);
                }
                if (!leaving) {
                    entry.previewTime = record->previewTime;
                    engine->byPreviewTime.emplace(entry.previewTime, record);
                    reviewPosition(engine, entry.previewTime);
                }
            }
            if (!leaving && record->preview != previewAt(engine, entry.previewTime))
                engine->stalePreviews.insert(record);
            else
                engine->stalePreviews.erase(record);
        }
        entry.indexed = !leaving;
    }

    // Whether a thumbnail position is to be asked for, or its thumbnail dropped, as the records now want it.
    static void reviewPosition(Engine* engine, long long time)
    {
        const auto first = engine->byPreviewTime.lower_bound({ time, nullptr });
        const bool wanted = first != engine->byPreviewTime.end() && first->first == time;
        const bool held = engine->previews.count(time) != 0;
        if (wanted && !held && !engine->requestedPreviews.count(time))
            engine->unaskedPreviews.insert(time);
        else
            engine->unaskedPreviews.erase(time);
        if (!wanted && held)
            engine->unwantedPreviews.insert(time);
        else
            engine->unwantedPreviews.erase(time);
    }

    // A thumbnail joins the engine's: the records at its position are behind it.
    static void addPreview(Engine* engine, long long time, StreamPtr preview)
    {
        engine->previews[time] = std::move(preview);
        reviewPosition(engine, time);
        for (auto at = engine->byPreviewTime.lower_bound({ time, nullptr });
             at != engine->byPreviewTime.end() && at->first == time; ++at) {
            if (at->second->preview != engine->previews[time])
                engine->stalePreviews.insert(at->second);
            else
                engine->stalePreviews.erase(at->second);
        }
    }

    // The thumbnail positions a new decoder is to make: those some record wants and nobody has asked for yet.
    // Thumbnails no record wants any longer are dropped.
    std::set<long long> previewPositions(Engine* engine)
    {
        std::set<long long> wanted;
        if constexpr (Previews) {
            wanted.swap(engine->unaskedPreviews);
            engine->requestedPreviews.insert(wanted.begin(), wanted.end());
            for (long long time : std::exchange(engine->unwantedPreviews, {})) {
                engine->previews.erase(time);
                engine->requestedPreviews.erase(time);
            }
        }
        return wanted;
    }

    // The engine leaves the provider at once; what it holds (the decoded streams with their decoders, the thumbnails)
    // is let go of on a later pass of the event loop. The tracks of a timeline emptied at once all go in the change
    // that empties it, and letting go of every stack of filters and frames there held the window for as long.
    void destroyEngine(Engine* engine)
    {
        this->engines.erase(engine);
        retired.emplace_back(engine);
        retireScheduler.post();
    }

    // Deletes retired engines until a few milliseconds have gone, and comes back for the rest on the next pass.
    void deleteRetired()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (!retired.empty()) {
            retired.pop_front();
            if (std::chrono::steady_clock::now() >= end)
                break;
        }
        if (!retired.empty())
            retireScheduler.post();
    }

    std::map<const Record*, Entry> records;
    // Re-openings asked for and not yet handed to the file side, with the track each is for.
    std::deque<std::pair<Engine*, const M*>> reopeningsToAsk;
    Korrin::Util::Scheduler<StreamProvider> reopenScheduler;
    std::deque<std::unique_ptr<Engine>> retired; // out of the provider, to be deleted on a later pass
    Korrin::Util::Scheduler<StreamProvider> retireScheduler;
};

} // namespace Media
