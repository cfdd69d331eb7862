#pragma once

#include "serialize/ObjectId.h"

#include <cstddef>
#include <unordered_map>

namespace Serialize {

class ISerializable;

// The objects one pass has handled, by id: what a writer has written or declared, or what a reader has bound to the
// ids of its stream.
class Resolver
{
public:
    void insert(ObjectId const& id, ISerializable const* object) { m_objects[id.value()] = object; }
    // The object under the id, or null.
    ISerializable const* find(ObjectId const& id) const
    {
        auto const found = m_objects.find(id.value());
        return found == m_objects.end() ? nullptr : found->second;
    }
    bool contains(ObjectId const& id) const { return find(id) != nullptr; }
    void forget(ObjectId const& id) { m_objects.erase(id.value()); }
    void clear() { m_objects.clear(); }
    std::size_t size() const { return m_objects.size(); }

private:
    std::unordered_map<unsigned long long, ISerializable const*> m_objects;
};

} // namespace Serialize
