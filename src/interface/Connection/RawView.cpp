#include "Connection/RawView.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template class Message::View<Connection::RawObject>;

namespace Connection {

namespace {

enum Mark : unsigned char { InNow = 1, InOld = 2 };

// Keys are ordered by the unsigned value of the addresses.
using Address = std::uintptr_t;
using Edge = std::pair<Address, Address>; // a connection: source, target

Address address(const void* p)
{
    return reinterpret_cast<Address>(p);
}

const void* pointer(Address a)
{
    return reinterpret_cast<const void*>(a);
}

// What differs between two records, found in one walk along both: a source whose targets stayed costs a comparison of
// its targets, so a change of a few connections in a large record costs no table of the whole record.
struct Diff
{
    std::vector<Address> sourcesAdded;
    std::vector<Address> sourcesRemoved;
    std::vector<Address> targetsAdded;
    std::vector<Address> targetsRemoved;
    std::vector<Edge> connectionsAdded;
    std::vector<Edge> connectionsRemoved;

    Diff(const RawObject::Sources& now, const RawObject::Sources& old)
    {
        const auto less = now.key_comp();
        auto n = now.begin();
        auto o = old.begin();
        while (n != now.end() || o != old.end()) {
            if (o == old.end() || (n != now.end() && less(n->first, o->first))) {
                sourcesAdded.push_back(address(n->first));
                for (const void* target : n->second)
                    connectionsAdded.emplace_back(address(n->first), address(target));
                ++n;
            } else if (n == now.end() || less(o->first, n->first)) {
                sourcesRemoved.push_back(address(o->first));
                for (const void* target : o->second)
                    connectionsRemoved.emplace_back(address(o->first), address(target));
                ++o;
            } else {
                if (n->second != o->second)
                    compareTargets(n->first, n->second, o->second);
                ++n;
                ++o;
            }
        }
        findTargets(now, old);
        for (auto* list : { &sourcesAdded, &sourcesRemoved, &targetsAdded, &targetsRemoved })
            std::sort(list->begin(), list->end());
        std::sort(connectionsAdded.begin(), connectionsAdded.end());
        std::sort(connectionsRemoved.begin(), connectionsRemoved.end());
    }

    void compareTargets(const void* source, const RawObject::Targets& now, const RawObject::Targets& old)
    {
        const auto less = now.key_comp();
        auto n = now.begin();
        auto o = old.begin();
        while (n != now.end() || o != old.end()) {
            if (o == old.end() || (n != now.end() && less(*n, *o))) {
                connectionsAdded.emplace_back(address(source), address(*n));
                ++n;
            } else if (n == now.end() || less(*o, *n)) {
                connectionsRemoved.emplace_back(address(source), address(*o));
                ++o;
            } else {
                ++n;
                ++o;
            }
        }
    }

    // A target is added when a record lists it now and listed it nowhere before, and removed the other way round;
    // only the targets of the connections that changed can be either.
    void findTargets(const RawObject::Sources& now, const RawObject::Sources& old)
    {
        std::vector<Address> candidates;
        for (const auto* list : { &connectionsAdded, &connectionsRemoved }) {
            for (const Edge& connection : *list)
                candidates.push_back(connection.second);
        }
        if (candidates.empty())
            return;
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        std::vector<unsigned char> marks(candidates.size(), 0);
        const auto mark = [&](const RawObject::Sources& sources, Mark bit) {
            for (const auto& entry : sources) {
                for (const void* target : entry.second) {
                    const auto found = std::lower_bound(candidates.begin(), candidates.end(), address(target));
                    if (found != candidates.end() && *found == address(target))
                        marks[std::size_t(found - candidates.begin())] |= bit;
                }
            }
        };
        mark(now, InNow);
        mark(old, InOld);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (marks[i] == InNow)
                targetsAdded.push_back(candidates[i]);
            else if (marks[i] == InOld)
                targetsRemoved.push_back(candidates[i]);
        }
    }
};

} // namespace

void RawView::added(const RawObject* record)
{
    process(record, nullptr);
}

void RawView::removed(const RawObject* record)
{
    process(nullptr, record);
}

void RawView::changed(const RawObject* record, const RawObject* old)
{
    process(record, old);
}

void RawView::process(const RawObject* now, const RawObject* old)
{
    static const RawObject::Sources none;
    const Diff diff(now ? now->src2tgt : none, old ? old->src2tgt : none);
    for (Address source : diff.sourcesAdded)
        sourceAdded(pointer(source));
    for (Address target : diff.targetsAdded)
        targetAdded(pointer(target));
    for (const auto& [source, target] : diff.connectionsAdded)
        connectionAdded(pointer(source), pointer(target));
    for (const auto& [source, target] : diff.connectionsRemoved)
        connectionRemoved(pointer(source), pointer(target));
    for (Address source : diff.sourcesRemoved)
        sourceRemoved(pointer(source));
    for (Address target : diff.targetsRemoved)
        targetRemoved(pointer(target));
}

} // namespace Connection
