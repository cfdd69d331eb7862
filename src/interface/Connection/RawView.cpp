#include "Connection/RawView.h"

#include <cstdint>
#include <map>
#include <utility>

template class Message::View<Connection::RawObject>;

namespace Connection {

namespace {

enum Mark : unsigned char { InNow = 1, InOld = 2 };

// Keys are ordered by the unsigned value of the addresses.
using Address = std::uintptr_t;

Address address(const void* p)
{
    return reinterpret_cast<Address>(p);
}

const void* pointer(Address a)
{
    return reinterpret_cast<const void*>(a);
}

struct Diff
{
    std::map<Address, unsigned char> sources;
    std::map<Address, unsigned char> targets;
    std::map<std::pair<Address, Address>, unsigned char> connections;

    void mark(const RawObject* record, Mark bit)
    {
        if (!record)
            return;
        for (const auto& [source, targetSet] : record->src2tgt) {
            sources[address(source)] |= bit;
            for (const void* target : targetSet) {
                targets[address(target)] |= bit;
                connections[{ address(source), address(target) }] |= bit;
            }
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
    Diff diff;
    diff.mark(now, InNow);
    diff.mark(old, InOld);

    for (const auto& [source, mark] : diff.sources)
        if (mark == InNow)
            sourceAdded(pointer(source));
    for (const auto& [target, mark] : diff.targets)
        if (mark == InNow)
            targetAdded(pointer(target));
    for (const auto& [connection, mark] : diff.connections)
        if (mark == InNow)
            connectionAdded(pointer(connection.first), pointer(connection.second));
    for (const auto& [connection, mark] : diff.connections)
        if (mark == InOld)
            connectionRemoved(pointer(connection.first), pointer(connection.second));
    for (const auto& [source, mark] : diff.sources)
        if (mark == InOld)
            sourceRemoved(pointer(source));
    for (const auto& [target, mark] : diff.targets)
        if (mark == InOld)
            targetRemoved(pointer(target));
}

} // namespace Connection
