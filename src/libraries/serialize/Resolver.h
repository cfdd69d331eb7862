#pragma once

#include "serialize/IdTable.h"

#include <cstddef>

namespace Serialize {

class ISerializable;

// The objects one pass has handled, by id: what a writer has written or declared, or what a reader has bound to the
// ids of its stream.
class Resolver
{
public:
    void insert(ObjectId const& id, ISerializable const* object) { *m_objects.emplace(id, object).first = object; }
    // The object under the id, or null.
    ISerializable const* find(ObjectId const& id) const
    {
        ISerializable const* const* found = m_objects.find(id);
        return found ? *found : nullptr;
    }
    bool contains(ObjectId const& id) const { return find(id) != nullptr; }
    void forget(ObjectId const& id) { m_objects.erase(id); }
    // Makes room for `count` objects, when a pass knows how many it will meet.
    void reserve(std::size_t count) { m_objects.reserve(count); }
    void clear() { m_objects.clear(); }
    std::size_t size() const { return m_objects.size(); }

private:
    IdTable<ISerializable const*> m_objects;
};

} // namespace Serialize
