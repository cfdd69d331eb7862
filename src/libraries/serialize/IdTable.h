#pragma once

#include "serialize/ObjectId.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace Serialize {

// A table from object id to a small value, stored flat: one contiguous array of slots, probed linearly, with no
// allocation per entry. Archives index tens of thousands of ids at once; node-based tables spend most of that time
// allocating, freeing and chasing scattered nodes. Id 0 ("no object") may be a key too: a damaged stream can name it.
template <class Value> class IdTable
{
public:
    // The value under the id, or null.
    Value const* find(ObjectId const& id) const
    {
        if (id == ObjectId())
            return m_zero ? &*m_zero : nullptr;
        if (m_slots.empty())
            return nullptr;
        for (std::size_t at = home(id.value());; at = next(at)) {
            Slot const& slot = m_slots[at];
            if (slot.key == id.value())
                return &slot.value;
            if (slot.key == empty)
                return nullptr;
        }
    }
    Value* find(ObjectId const& id) { return const_cast<Value*>(std::as_const(*this).find(id)); }

    // Adds the id with the value unless the id is already there; returns the value under the id and whether it was
    // added.
    std::pair<Value*, bool> emplace(ObjectId const& id, Value const& value)
    {
        if (id == ObjectId()) {
            bool const added = !m_zero;
            if (added)
                m_zero = value;
            return { &*m_zero, added };
        }
        if ((m_count + 1) * 2 > m_slots.size())
            grow((m_count + 1) * 2);
        std::size_t at = home(id.value());
        for (; m_slots[at].key != empty; at = next(at))
            if (m_slots[at].key == id.value())
                return { &m_slots[at].value, false };
        m_slots[at] = { id.value(), value };
        ++m_count;
        return { &m_slots[at].value, true };
    }

    void erase(ObjectId const& id)
    {
        if (id == ObjectId()) {
            m_zero.reset();
            return;
        }
        if (m_slots.empty())
            return;
        std::size_t hole = home(id.value());
        for (; m_slots[hole].key != id.value(); hole = next(hole))
            if (m_slots[hole].key == empty)
                return;
        // Moves later entries of the probe run back into the hole, so every entry stays reachable from its home
        // slot without markers for deleted entries.
        for (std::size_t at = next(hole); m_slots[at].key != empty; at = next(at)) {
            std::size_t const wanted = home(m_slots[at].key);
            if (((at - wanted) & mask()) >= ((at - hole) & mask())) {
                m_slots[hole] = m_slots[at];
                hole = at;
            }
        }
        m_slots[hole] = Slot {};
        --m_count;
    }

    // Makes room for `count` ids without growing again.
    void reserve(std::size_t count)
    {
        if (count * 2 > m_slots.size())
            grow(count * 2);
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
        m_zero.reset();
    }
    // Empties the table and keeps its room, for a pass that meets as many ids again.
    void reset()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot {});
        m_count = 0;
        m_zero.reset();
    }

    std::size_t size() const { return m_count + (m_zero ? 1 : 0); }

private:
    static constexpr unsigned long long empty = 0;
    static constexpr std::size_t runLength = 16; // also the smallest table

    struct Slot
    {
        unsigned long long key = empty;
        [[no_unique_address]] Value value {};
    };

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t next(std::size_t at) const { return (at + 1) & mask(); }
    // Ids are handed out in sequence, and an archive meets its objects mostly in the order they were made. Runs of
    // 16 consecutive ids therefore keep 16 consecutive slots (a walk touches a few cache lines, not one per id), and
    // the runs are spread by Fibonacci hashing (ids far apart, or in strides, do not pile up in one cluster).
    std::size_t home(unsigned long long key) const
    {
        std::size_t const run = static_cast<std::size_t>(((key / runLength) * 0x9E3779B97F4A7C15ULL) >> m_shift);
        return (run & ~(runLength - 1)) | (key % runLength);
    }

    void grow(std::size_t wanted)
    {
        std::size_t capacity = runLength;
        unsigned shift = 60;
        while (capacity < wanted) {
            capacity *= 2;
            --shift;
        }
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_shift = shift;
        for (Slot const& slot : old) {
            if (slot.key == empty)
                continue;
            std::size_t at = home(slot.key);
            while (m_slots[at].key != empty)
                at = next(at);
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots; // empty, or a power of two long
    unsigned m_shift = 60; // 64 minus the number of bits of a slot position
    std::size_t m_count = 0; // ids other than 0
    std::optional<Value> m_zero; // the value under id 0
};

} // namespace Serialize
