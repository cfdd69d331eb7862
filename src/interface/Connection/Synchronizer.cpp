#include "Connection/Synchronizer.h"

#include <glog/logging.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace Connection {

namespace {

bool sameType(const std::type_info* a, const std::type_info* b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace

bool Synchronizer::TypeInfoComparator::operator()(const std::type_info* a, const std::type_info* b) const
{
    if (!a || !b)
        return !a && b;
    return a->before(*b);
}

class Synchronizer::Applying
{
public:
    Applying(Synchronizer& synchronizer, RawObject* record, bool propagate)
        : synchronizer(synchronizer)
        , savedCurrent(synchronizer.current)
        , savedStore(synchronizer.currentStore)
        , savedPropagate(synchronizer.propagate)
    {
        synchronizer.current = record;
        // Looked up once for the whole request: a change of many sources asks for it at each of them.
        synchronizer.currentStore = &synchronizer.store[record->targetType];
        synchronizer.propagate = propagate;
    }
    ~Applying()
    {
        synchronizer.current = savedCurrent;
        synchronizer.currentStore = savedStore;
        synchronizer.propagate = savedPropagate;
    }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    Synchronizer& synchronizer;
    RawObject* savedCurrent;
    Connections* savedStore;
    bool savedPropagate;
};

Synchronizer::Synchronizer()
    : Message::Details::Agent("Connection::Synchronizer", true)
{
    ownAllNewObjects(true);
}

Synchronizer::~Synchronizer() = default;

std::vector<std::pair<const void*, const void*>> Synchronizer::storedConnections(const void* address) const
{
    std::vector<std::pair<const void*, const void*>> found;
    for (const auto& [type, connections] : store) {
        std::vector<std::pair<const void*, const void*>> ofType;
        for (const auto& [source, targets] : connections)
            for (const void* target : targets)
                if (source == address || target == address)
                    ofType.emplace_back(source, target);
        // By source and target within each target type, whatever order the hashed store keeps them in.
        std::sort(ofType.begin(), ofType.end(), std::less<std::pair<const void*, const void*>>());
        found.insert(found.end(), ofType.begin(), ofType.end());
    }
    return found;
}

std::size_t Synchronizer::trackedSources() const
{
    std::set<const void*> sources;
    for (const auto& [source, records] : bySource)
        sources.insert(source);
    for (const auto& [type, connections] : store)
        for (const auto& [source, targets] : connections)
            sources.insert(source);
    return sources.size();
}

// Inserts the stored targets of every source that `into` lists and `except` does not.
void Synchronizer::mergeKnown(RawObject& into, const RawObject* except) const
{
    const auto ofType = store.find(into.targetType);
    if (ofType == store.end())
        return;
    static const RawObject::Sources none;
    SourceCursor<const RawObject::Sources> inExcept(except ? except->src2tgt : none);
    for (auto& [source, targets] : into.src2tgt) {
        if (except && inExcept.find(source) != except->src2tgt.end())
            continue;
        const auto known = ofType->second.find(source);
        if (known != ofType->second.end())
            targets.insert(known->second.begin(), known->second.end());
    }
}

Targets& Synchronizer::stored(const void* source)
{
    return (*currentStore)[source];
}

void Synchronizer::addRequested(RawObject* record)
{
    mergeKnown(*record, nullptr);
    Applying applying(*this, record, true);
    RawView::addRequested(record);
    publishChanges();
}

void Synchronizer::changeRequested(RawObject* record, RawObject* value)
{
    mergeKnown(*value, record);
    Applying applying(*this, record, true);
    RawView::changeRequested(record, value);
    publishChanges();
}

// Withdrawing a record from its sources leaves their connections known and in the other records.
void Synchronizer::removeRequested(RawObject* record)
{
    Applying applying(*this, record, false);
    RawView::removeRequested(record);
}

// The hooks of one run come in ascending order of their sources, and no record changes while they run: each record
// is looked up by a cursor of its own that steps along it.
void Synchronizer::process(const RawObject* now, const RawObject* old)
{
    // Room in the index for the sources the run may add, at once rather than by a rehash after each doubling. Asked
    // only where the index lacks it: the buckets grow by doubling, and reserving what the sources need rehashes the
    // index into fewer, a walk of every source that an undo bringing back one clip of a long timeline paid.
    const std::size_t coming = !old ? (now ? now->src2tgt.size() : 0) : old->isPart() ? old->unlisted.size() : 0;
    const std::size_t wanted = bySource.size() + coming;
    if (coming > 1 && double(wanted) > double(bySource.bucket_count()) * double(bySource.max_load_factor()))
        bySource.reserve(wanted);
    Cursors cursors;
    Cursors* outer = std::exchange(runCursors, &cursors);
    RawView::process(now, old);
    runCursors = outer;
}

const RawObject::Targets* Synchronizer::listing(const RawObject& record, const void* source)
{
    if (!runCursors) {
        const auto found = record.src2tgt.find(source);
        return found == record.src2tgt.end() ? nullptr : &found->second;
    }
    auto cursor = std::find_if(
        runCursors->begin(), runCursors->end(), [&record](const auto& entry) { return entry.first == &record; });
    if (cursor == runCursors->end()) {
        runCursors->emplace_back(&record, SourceCursor<const RawObject::Sources>(record.src2tgt));
        cursor = std::prev(runCursors->end());
    }
    const auto found = cursor->second.find(source);
    return found == record.src2tgt.end() ? nullptr : &found->second;
}

bool Synchronizer::holds(const RawObject& record, const void* source, const void* target)
{
    const RawObject::Targets* targets = listing(record, source);
    return targets && targets->count(target);
}

void Synchronizer::sourceAdded(const void* source)
{
    auto& records = bySource[source];
#ifndef NDEBUG
    // Legitimate when an object comes back to a relation; a fault when the object was destroyed without its
    // connections being removed and another object now lives at its address.
    if (records.empty()) {
        const auto ofType = store.find(current->targetType);
        if (ofType != store.end()) {
            const auto known = ofType->second.find(source);
            if (known != ofType->second.end() && !known->second.empty())
                LOG(WARNING) << agentName() << ": source " << source << " is listed again with " << known->second.size()
                             << " stored connection(s); stale if its object was destroyed";
        }
    }
#endif
    if (std::find(records.begin(), records.end(), current) != records.end())
        return;
    if (records.empty())
        records.reserve(8); // a source is mostly listed by several views: the selection's, its engine's, the providers'
    records.push_back(current);
}

// A source no record lists any more leaves no entry behind: a closed project's ranges would stay in the tables.
void Synchronizer::sourceRemoved(const void* source)
{
    const auto listed = bySource.find(source);
    if (listed == bySource.end())
        return;
    auto& records = listed->second;
    const auto found = std::find(records.begin(), records.end(), current);
    if (found != records.end()) {
        *found = records.back();
        records.pop_back();
    }
    if (records.empty())
        bySource.erase(listed);
}

void Synchronizer::connectionAdded(const void* source, const void* target)
{
    auto& known = stored(source);
    if (!known.insert(target).second)
        return;
    const auto listed = bySource.find(source);
    if (listed == bySource.end())
        return;
    for (const RawObject* record : listed->second) {
        if (!sameType(record->targetType, current->targetType) || holds(*record, source, target))
            continue;
        dirty.insert(record);
        pendingAdd[record].emplace_back(source, target);
    }
}

void Synchronizer::connectionRemoved(const void* source, const void* target)
{
    if (!propagate || !listing(*current, source))
        return;
    const auto known = currentStore->find(source);
    if (known == currentStore->end() || known->second.erase(target) == 0)
        return;
    if (known->second.empty())
        currentStore->erase(known);
    const auto listed = bySource.find(source);
    if (listed == bySource.end())
        return;
    for (const RawObject* record : listed->second) {
        if (!sameType(record->targetType, current->targetType) || !holds(*record, source, target))
            continue;
        dirty.insert(record);
        pendingRemove[record].emplace_back(source, target);
    }
}

void Synchronizer::publishChanges()
{
    const auto records = std::exchange(dirty, {});
    const auto adds = std::exchange(pendingAdd, {});
    const auto removes = std::exchange(pendingRemove, {});
    for (const RawObject* record : records) {
        if (!isOwned(record))
            continue; // withdrawn by a notification of this pass
        // Each record's change names only the sources it touches.
        RawObject part = RawObject::partOf(*record);
        const auto apply = [&part, record](const Queue& queue, bool add) {
            const auto queued = queue.find(record);
            if (queued == queue.end())
                return;
            // A source's connections come one after the other, and the sources mostly in ascending order: each
            // source is looked up once, by a step along the record where it can.
            SourceCursor<const RawObject::Sources> inRecord(record->src2tgt);
            SourceCursor<RawObject::Sources> inPart(part.src2tgt);
            bool looked = false;
            const void* source = nullptr;
            RawObject::Targets* content = nullptr; // null: withdrawn meanwhile, the record no longer takes part
            for (const auto& [from, target] : queued->second) {
                if (!looked || from != source) {
                    looked = true;
                    source = from;
                    const auto listed = inRecord.find(source);
                    if (listed == record->src2tgt.end()) {
                        content = nullptr;
                        continue;
                    }
                    // What part.listed(source) does for a part that only lists, found by the steps of the walk.
                    auto named = inPart.lowerBound(source);
                    if (named == part.src2tgt.end() || named->first != source)
                        named = part.src2tgt.emplace_hint(named, source, listed->second);
                    content = &named->second;
                }
                if (content)
                    add ? (void)content->insert(target) : (void)content->erase(target);
            }
        };
        apply(adds, true);
        apply(removes, false);
        doChange(record, &part);
    }
}

} // namespace Connection
