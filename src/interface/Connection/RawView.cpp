#include "Connection/RawView.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// What differs between two records. A whole record before is found in one walk along both: a source whose targets
// stayed costs a comparison of its targets. A part before (see RawObject) names every source that changed, so only
// those are compared, and a change of a few connections in a large record costs no walk of the whole record.
struct Diff
{
    std::vector<Address> sourcesAdded;
    std::vector<Address> sourcesRemoved;
    std::vector<Address> targetsAdded;
    std::vector<Address> targetsRemoved;
    std::vector<Edge> connectionsAdded;
    std::vector<Edge> connectionsRemoved;

    // Fills the lists afresh; they keep the room of earlier differences.
    void find(const RawObject* nowRecord, const RawObject* oldRecord)
    {
        for (auto* list : { &sourcesAdded, &sourcesRemoved, &targetsAdded, &targetsRemoved })
            list->clear();
        connectionsAdded.clear();
        connectionsRemoved.clear();
        static const RawObject none;
        const RawObject& now = nowRecord ? *nowRecord : none;
        const RawObject& old = oldRecord ? *oldRecord : none;
        reserve(now, old);
        if (old.isPart())
            walkPart(now.src2tgt, old);
        else
            walk(now.src2tgt, old.src2tgt);
        findTargets(now, old);
        // The walks meet the sources in ascending order and each source's targets in ascending order, so the lists
        // come out sorted; the sort is a safeguard that costs a look at each list.
        for (auto* list : { &sourcesAdded, &sourcesRemoved, &targetsAdded, &targetsRemoved })
            sortIfNeeded(*list);
        sortIfNeeded(connectionsAdded);
        sortIfNeeded(connectionsRemoved);
    }

    // Room for what a change of many sources is likely to report, so the lists do not grow step by step: a part
    // names the sources that changed, and a record that comes or goes whole reports each of its sources.
    void reserve(const RawObject& now, const RawObject& old)
    {
        if (old.isPart()) {
            const std::size_t named = old.src2tgt.size() + old.unlisted.size();
            sourcesAdded.reserve(old.unlisted.size());
            sourcesRemoved.reserve(old.src2tgt.size());
            connectionsAdded.reserve(named);
            connectionsRemoved.reserve(named);
        } else if (old.src2tgt.empty()) {
            sourcesAdded.reserve(now.src2tgt.size());
            connectionsAdded.reserve(now.src2tgt.size());
        } else if (now.src2tgt.empty()) {
            sourcesRemoved.reserve(old.src2tgt.size());
            connectionsRemoved.reserve(old.src2tgt.size());
        }
    }

    template <class List> static void sortIfNeeded(List& list)
    {
        if (!std::is_sorted(list.begin(), list.end()))
            std::sort(list.begin(), list.end());
    }

    // The sources a part names, listed or not, in ascending order, against the whole record now.
    void walkPart(const RawObject::Sources& now, const RawObject& old)
    {
        SourceCursor<const RawObject::Sources> inNow(now);
        const auto find = [&inNow, &now](const void* source) {
            const auto found = inNow.find(source);
            return found == now.end() ? nullptr : &found->second;
        };
        const auto less = now.key_comp();
        auto listed = old.src2tgt.begin();
        auto unlisted = old.unlisted.begin();
        while (listed != old.src2tgt.end() || unlisted != old.unlisted.end()) {
            if (unlisted == old.unlisted.end() || (listed != old.src2tgt.end() && less(listed->first, *unlisted))) {
                compare(listed->first, find(listed->first), &listed->second);
                ++listed;
            } else {
                compare(*unlisted, find(*unlisted), nullptr);
                ++unlisted;
            }
        }
    }

    void walk(const RawObject::Sources& now, const RawObject::Sources& old)
    {
        const auto less = now.key_comp();
        auto n = now.begin();
        auto o = old.begin();
        while (n != now.end() || o != old.end()) {
            if (o == old.end() || (n != now.end() && less(n->first, o->first))) {
                compare(n->first, &n->second, nullptr);
                ++n;
            } else if (n == now.end() || less(o->first, n->first)) {
                compare(o->first, nullptr, &o->second);
                ++o;
            } else {
                compare(n->first, &n->second, &o->second);
                ++n;
                ++o;
            }
        }
    }

    // One source's difference; null: not listed.
    void compare(const void* source, const RawObject::Targets* now, const RawObject::Targets* old)
    {
        if (now && !old) {
            sourcesAdded.push_back(address(source));
            for (const void* target : *now)
                connectionsAdded.emplace_back(address(source), address(target));
        } else if (old && !now) {
            sourcesRemoved.push_back(address(source));
            for (const void* target : *old)
                connectionsRemoved.emplace_back(address(source), address(target));
        } else if (now && *now != *old) {
            compareTargets(source, *now, *old);
        }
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
    // only the targets of the connections that changed can be either. Against a part, the whole record's count of the
    // sources that list a target tells it: before the change, the count less the connections to it that came, plus
    // those that went.
    void findTargets(const RawObject& now, const RawObject& old)
    {
        std::vector<Address> candidates;
        for (const auto* list : { &connectionsAdded, &connectionsRemoved }) {
            for (const Edge& connection : *list)
                if (candidates.empty() || candidates.back() != connection.second)
                    candidates.push_back(connection.second);
        }
        if (candidates.empty())
            return;
        sortIfNeeded(candidates);
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        const auto indexOf = [&candidates](Address target) {
            return std::size_t(std::lower_bound(candidates.begin(), candidates.end(), target) - candidates.begin());
        };
        std::vector<unsigned char> marks(candidates.size(), 0);
        if (!old.isPart()) {
            // Marks the candidates among `targets`.
            const auto mark = [&](const RawObject::Targets& targets, unsigned char bits) {
                for (const void* target : targets) {
                    const std::size_t i = indexOf(address(target));
                    if (i < candidates.size() && candidates[i] == address(target))
                        marks[i] |= bits;
                }
            };
            for (const auto& entry : now.src2tgt)
                mark(entry.second, InNow);
            for (const auto& entry : old.src2tgt)
                mark(entry.second, InOld);
        } else {
            std::vector<std::ptrdiff_t> came(candidates.size(), 0);
            for (const Edge& connection : connectionsAdded)
                ++came[indexOf(connection.second)];
            for (const Edge& connection : connectionsRemoved)
                --came[indexOf(connection.second)];
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const auto listing = std::ptrdiff_t(now.sourcesListing(pointer(candidates[i])));
                marks[i] = (listing > 0 ? InNow : 0) | (listing - came[i] > 0 ? InOld : 0);
            }
        }
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (marks[i] == InNow)
                targetsAdded.push_back(candidates[i]);
            else if (marks[i] == InOld)
                targetsRemoved.push_back(candidates[i]);
        }
    }
};

// Diffs whose lists keep their room for the next one: a large change would otherwise free large blocks at each
// notification, and each such release makes the allocator sweep all its small free blocks. A run of process takes one
// for itself, so a hook may enter process again; a diff that grew beyond the usual is not kept.
class SpareDiffs
{
public:
    static std::unique_ptr<Diff> take()
    {
        auto& spares = list();
        if (spares.empty())
            return std::make_unique<Diff>();
        std::unique_ptr<Diff> diff = std::move(spares.back());
        spares.pop_back();
        return diff;
    }
    static void giveBack(std::unique_ptr<Diff> diff)
    {
        constexpr std::size_t kKept = 1 << 16;
        for (const auto* list :
            { &diff->sourcesAdded, &diff->sourcesRemoved, &diff->targetsAdded, &diff->targetsRemoved })
            if (list->capacity() > kKept)
                return;
        for (const auto* list : { &diff->connectionsAdded, &diff->connectionsRemoved })
            if (list->capacity() > kKept)
                return;
        auto& spares = list();
        if (spares.size() < 4)
            spares.push_back(std::move(diff));
    }

private:
    static std::vector<std::unique_ptr<Diff>>& list()
    {
        static thread_local std::vector<std::unique_ptr<Diff>> spares;
        return spares;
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
    std::unique_ptr<Diff> found = SpareDiffs::take();
    found->find(now, old);
    const Diff& diff = *found;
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
    SpareDiffs::giveBack(std::move(found));
}

} // namespace Connection
