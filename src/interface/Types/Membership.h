#pragma once

#include <type_traits>
#include <utility>
#include <vector>

namespace Types {

// The members that joined (+1) or left (-1) a container between two contents of a record, in ascending order of the
// container's keys; members of both contents are not listed. One walk over both sorted contents: no lookups, so a
// change that keeps the members costs a pass over them and nothing more.
template <class Container>
std::vector<std::pair<typename Container::key_type, int>> membershipChanges(const Container& old, const Container& now)
{
    const auto less = now.key_comp();
    const auto keyOf = [](const auto& entry) -> const typename Container::key_type& {
        if constexpr (std::is_same_v<typename Container::key_type, typename Container::value_type>)
            return entry;
        else
            return entry.first;
    };
    std::vector<std::pair<typename Container::key_type, int>> changes;
    if (&old == &now)
        return changes; // one content compared with itself: nothing to walk
    auto before = old.begin();
    auto after = now.begin();
    while (before != old.end() || after != now.end()) {
        if (after == now.end() || (before != old.end() && less(keyOf(*before), keyOf(*after)))) {
            changes.emplace_back(keyOf(*before++), -1);
        } else if (before == old.end() || less(keyOf(*after), keyOf(*before))) {
            changes.emplace_back(keyOf(*after++), 1);
        } else {
            ++before;
            ++after;
        }
    }
    return changes;
}

} // namespace Types
