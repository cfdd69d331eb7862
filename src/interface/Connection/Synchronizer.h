// Connection::Synchronizer: the single owner of every relation record, which keeps the records of all typed
// relation views consistent.
//
// It keeps a store of the connections known so far per target type and source. It merges a source's known
// connections into every record that starts listing it, and carries each connection that one record adds or removes
// (while still listing the source) to every other record of the same target type that lists the same source. There is
// no conflict rule: the store is a union. It does nothing on its own initiative; all its work happens inside the
// requests of the views, and every resulting notification has been delivered when the request returns: the
// requester's first, then one Changed per other record concerned, in ascending record address.
//
// One per process, created before every relation view and destroyed after them. GUI thread only.
#pragma once

#include "Connection/RawView.h"

#include <cstddef>
#include <map>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Connection {

class Synchronizer : public RawView
{
public:
    Synchronizer();
    ~Synchronizer() override;

    // The stored connections in which `address` is the source or the target, over all target types. Whoever deletes
    // an object that takes part in relations removes its connections first; tests use this to check that.
    std::vector<std::pair<const void*, const void*>> storedConnections(const void* address) const;
    // How many sources the synchronizer keeps anything for: a record listing them or a stored connection. Tests use
    // this to check that sources let go of leave nothing behind.
    std::size_t trackedSources() const;

protected:
    void addRequested(RawObject* record) override;
    void changeRequested(RawObject* record, RawObject* value) override;
    void removeRequested(RawObject* record) override;

    void sourceAdded(const void* source) override;
    void sourceRemoved(const void* source) override;
    void connectionAdded(const void* source, const void* target) override;
    void connectionRemoved(const void* source, const void* target) override;

    void process(const RawObject* now, const RawObject* old) override;

    // Applies the queued updates: one change per record concerned.
    virtual void publishChanges();

private:
    struct TypeInfoComparator
    {
        bool operator()(const std::type_info* a, const std::type_info* b) const;
    };
    // Looked up by source at every connection a request carries: hashed, and each source's targets in one block.
    using Connections = std::unordered_map<const void*, Targets>;
    // The few records that list a source.
    using Records = std::vector<const RawObject*>;
    // The connections queued for each record, source and target, in the order they came.
    using Queue = std::map<const RawObject*, std::vector<std::pair<const void*, const void*>>>;

    // Sets `current` (and `propagate`) for one request, and restores them for the request it is nested in.
    class Applying;

    // The cursors of the records looked up by the hooks of one run of process.
    using Cursors = std::vector<std::pair<const RawObject*, SourceCursor<const RawObject::Sources>>>;

    void mergeKnown(RawObject& into, const RawObject* except) const;
    // The targets `record` lists for `source`, null when it does not list it; by the run's cursor of the record.
    const RawObject::Targets* listing(const RawObject& record, const void* source);
    bool holds(const RawObject& record, const void* source, const void* target);
    Targets& stored(const void* source);

    bool propagate = true;
    RawObject* current = nullptr;
    Cursors* runCursors = nullptr; // of the run of process under way
    Connections* currentStore = nullptr; // the stored connections of the current record's target type
    std::set<const RawObject*> dirty;
    std::map<const std::type_info*, Connections, TypeInfoComparator> store;
    std::unordered_map<const void*, Records> bySource;
    // Every queued connection counts: one request may add or remove several targets of one source.
    Queue pendingAdd;
    Queue pendingRemove;
};

} // namespace Connection
