#pragma once

#include <map>
#include <set>

namespace Types {

// How the members of a container changed between two contents of a record, by address: -1 for each occurrence in the
// old content, +1 for each in the new, so a member of both ends at 0.
template <class Key> std::map<Key, int> membershipChanges(const std::set<Key>& old, const std::set<Key>& now)
{
    std::map<Key, int> count;
    for (const Key& key : old)
        --count[key];
    for (const Key& key : now)
        ++count[key];
    return count;
}

template <class Key, class Value>
std::map<Key, int> membershipChanges(const std::map<Key, Value>& old, const std::map<Key, Value>& now)
{
    std::map<Key, int> count;
    for (const auto& entry : old)
        --count[entry.first];
    for (const auto& entry : now)
        ++count[entry.first];
    return count;
}

} // namespace Types
