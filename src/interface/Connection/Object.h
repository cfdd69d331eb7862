// Connection::Object<A,B>: the typed image of one relation record, kept by its typed view.
#pragma once

#include "Connection/Targets.h"

#include <iterator>
#include <map>
#include <set>

namespace Connection {

template <class A, class B> struct Object
{
    std::set<const A*> sources; // every listed source, also those without targets
    std::set<const B*> targets; // every target of a listed source
    std::map<const A*, BasicTargets<const B*>> src2tgt; // sources with at least one target
    std::map<const B*, std::set<const A*>> tgt2src; // targets with at least one source

    bool operator==(const Object& other) const
    {
        return sources == other.sources && targets == other.targets && src2tgt == other.src2tgt
            && tgt2src == other.tgt2src;
    }
};

// The hooks of a difference come in ascending order, so the caches they fill mostly grow at their end or shrink at
// their start: these edits look there before they search the tree.

// Inserts `value` into a set; whether it was not there.
template <class Set> bool insertInOrder(Set& set, const typename Set::value_type& value)
{
    if (set.empty() || set.key_comp()(*std::prev(set.end()), value)) {
        set.emplace_hint(set.end(), value);
        return true;
    }
    return set.insert(value).second;
}

// Erases `value` from a set; whether it was there.
template <class Set> bool eraseInOrder(Set& set, const typename Set::value_type& value)
{
    if (!set.empty() && *set.begin() == value) {
        set.erase(set.begin());
        return true;
    }
    return set.erase(value) != 0;
}

// The same for the few targets of one source, sorted in one block.
template <class Pointer> bool insertInOrder(BasicTargets<Pointer>& targets, Pointer value)
{
    return targets.insert(value).second;
}

template <class Pointer> bool eraseInOrder(BasicTargets<Pointer>& targets, Pointer value)
{
    return targets.erase(value) != 0;
}

// The entry of `key` in a map, made empty when there was none.
template <class Map> typename Map::mapped_type& entryInOrder(Map& map, const typename Map::key_type& key)
{
    if (map.empty() || map.key_comp()(std::prev(map.end())->first, key))
        return map.emplace_hint(map.end(), key, typename Map::mapped_type())->second;
    return map[key];
}

} // namespace Connection
