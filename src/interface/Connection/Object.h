// Connection::Object<A,B>: the typed image of one relation record, kept by its typed view.
#pragma once

#include <map>
#include <set>

namespace Connection {

template <class A, class B> struct Object
{
    std::set<const A*> sources; // every listed source, also those without targets
    std::set<const B*> targets; // every target of a listed source
    std::map<const A*, std::set<const B*>> src2tgt; // sources with at least one target
    std::map<const B*, std::set<const A*>> tgt2src; // targets with at least one source

    bool operator==(const Object& other) const
    {
        return sources == other.sources && targets == other.targets && src2tgt == other.src2tgt
            && tgt2src == other.tgt2src;
    }
};

} // namespace Connection
