#pragma once

#include "serialize/IdTable.h"
#include "serialize/Predeclare.h"

#include <deque>

namespace Serialize {

// The predeclaration list at the head of every archive root: one record per object, in the order of discovery.
class Predeclarator : public ISerializable
{
    SERIALIZE_ARCHIVED(Predeclarator, "Predeclarator")

public:
    using Records = std::deque<Predeclare>;

    template <class Archive> void InteractionWithArchive(Archive& archive);

    Records const& predeclarations() const { return m_predeclarations; }

    // The first record declaring the id, or the end.
    Records::iterator find(ObjectId const& oid);
    Records::const_iterator find(ObjectId const& oid) const;
    Records::iterator end() { return m_predeclarations.end(); }
    Records::const_iterator end() const { return m_predeclarations.end(); }

    // Appends a record; references to records stay valid while records are appended.
    Predeclare& Append(Predeclare&& record);
    // Takes over the records of another list: a known id takes the other's "refs" when they differ, an unknown one
    // is appended.
    void Merge(Predeclarator const& other);
    // The same, taking the other's records over without copying them when this list is empty.
    void Merge(Predeclarator&& other);
    void Clear();

private:
    void reindex();
    void index(std::size_t position);
    bool hasOneRecordPerId() const;

    Records m_predeclarations;
    // Position of the first record of each id, kept once the list is long: find and Merge stay cheap on lists of
    // many thousand records, and the many short lists of one object each cost no table.
    IdTable<std::size_t> m_index;
    static constexpr std::size_t indexFrom = 16;
};

} // namespace Serialize
