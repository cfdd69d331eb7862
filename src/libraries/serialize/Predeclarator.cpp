/*
 * Keeps the list of predeclared objects and finds a record by object id. Up to 15 records are
 * scanned; from the 16th on, a table maps each id to its position, so Append, Deserialize, Clear
 * and the swapping Merge must each leave table and records in step. Where an id repeats, both ways
 * of searching give the first record.
 */
#include "serialize/Predeclarator.h"
#include "serialize/Record.h"

#include <algorithm>
#include <utility>

namespace Serialize {

template <class Archive> void Predeclare::InteractionWithArchive(Archive& archive)
{
    field(archive, "typeName", typeName);
    field(archive, "oid", oid);
    field(archive, "poid", poid);
    field(archive, "refs", refs);
}

SERIALIZE_DEFINE(Predeclare)

template <class Archive> void Predeclarator::InteractionWithArchive(Archive& archive)
{
    field(archive, "predeclarations", m_predeclarations);
}

// Written out because SERIALIZE_DEFINE would also define Deserialize, which here has to rebuild
// the table after the walk.
void Predeclarator::Serialize(ISerializer& archive) const
{
    body(archive, *this);
}

void Predeclarator::Logging(ILogger& archive) const
{
    body(archive, *this);
}

// A list read back is indexed as one built by appending.
void Predeclarator::Deserialize(IDeserializer& archive)
{
    body(archive, *this);
    reindex();
}

Predeclarator::Records::iterator Predeclarator::find(ObjectId const& oid)
{
    // The const search yields a const_iterator; its distance from the start gives the mutable
    // iterator.
    auto const found = static_cast<Predeclarator const&>(*this).find(oid);
    return m_predeclarations.begin() + (found - m_predeclarations.cbegin());
}

Predeclarator::Records::const_iterator Predeclarator::find(ObjectId const& oid) const
{
    if (m_predeclarations.size() < indexFrom) {
        return std::find_if(m_predeclarations.begin(), m_predeclarations.end(),
            [&oid](Predeclare const& record) { return record.oid == oid; });
    }
    std::size_t const* position = m_index.find(oid);
    return position ? m_predeclarations.begin() + *position : m_predeclarations.end();
}

Predeclare& Predeclarator::Append(Predeclare&& record)
{
    m_predeclarations.push_back(std::move(record));
    // The 16th record indexes the whole list; from the 17th on, only the new one is added.
    if (m_predeclarations.size() == indexFrom)
        reindex();
    else if (m_predeclarations.size() > indexFrom)
        index(m_predeclarations.size() - 1);
    return m_predeclarations.back();
}

void Predeclarator::Merge(Predeclarator const& other)
{
    for (Predeclare const& record : other.m_predeclarations) {
        // Looked up anew for each record, since appending to a deque invalidates its iterators. A
        // known record keeps its typeName and poid.
        auto const known = find(record.oid);
        if (known == end())
            Append(Predeclare(record));
        else if (known->refs != record.refs)
            known->refs = record.refs;
    }
}

void Predeclarator::Merge(Predeclarator&& other)
{
    // Merging into an empty list copies the other record by record, unless an id repeats there.
    if (m_predeclarations.empty() && other.hasOneRecordPerId()) {
        // The table holds positions, not addresses, so it stays right when swapped along with its
        // records.
        m_predeclarations.swap(other.m_predeclarations);
        std::swap(m_index, other.m_index);
        return;
    }
    Merge(std::as_const(other));
}

// Swapping in a list with a repeated id would keep both records, where merging folds them into
// one.
bool Predeclarator::hasOneRecordPerId() const
{
    // A repeated id adds no entry: 20 records with one repeat give 19 entries.
    if (m_predeclarations.size() >= indexFrom)
        return m_index.size() == m_predeclarations.size();
    for (auto record = m_predeclarations.begin(); record != m_predeclarations.end(); ++record)
        if (std::find_if(m_predeclarations.begin(), record,
                [&](Predeclare const& earlier) { return earlier.oid == record->oid; })
            != record)
            return false;
    return true;
}

void Predeclarator::Clear()
{
    m_predeclarations.clear();
    m_index.clear();
}

void Predeclarator::index(std::size_t position)
{
    m_index.emplace(m_predeclarations[position].oid, position);
}

void Predeclarator::reindex()
{
    m_index.clear();
    if (m_predeclarations.size() < indexFrom)
        return;
    m_index.reserve(m_predeclarations.size());
    for (std::size_t i = 0; i < m_predeclarations.size(); ++i)
        index(i);
}

} // namespace Serialize
