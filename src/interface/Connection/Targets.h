// Connection::Targets: the targets of one source in a relation record, a sorted set of addresses kept in one block.
//
// Nearly every source of a record has no target or one, so one target is held in place and costs no allocation;
// more targets go into one heap array, sorted. It offers the part of std::set's interface the relation code uses, with
// the same order (std::less of the addresses) and the same equality and ordering of whole sets, so a walk over the
// targets of two records meets them in the same order a std::set would. Inserting or erasing one of n targets moves
// up to n addresses: meant for the few targets a source has, not for many.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

namespace Connection {

class Targets
{
public:
    using value_type = const void*;
    using key_type = const void*;
    using size_type = std::size_t;
    using key_compare = std::less<const void*>;
    using const_iterator = const value_type*;
    using iterator = const_iterator;

    Targets() noexcept { }
    Targets(std::initializer_list<const void*> targets) { insert(targets.begin(), targets.end()); }
    template <class Iterator> Targets(Iterator first, Iterator last) { insert(first, last); }
    Targets(const Targets& other)
    {
        reserve(other.number);
        std::copy(other.begin(), other.end(), data());
        number = other.number;
    }
    Targets(Targets&& other) noexcept
        : number(std::exchange(other.number, 0))
        , capacity(std::exchange(other.capacity, 1))
        , slot(other.slot)
    { }
    Targets& operator=(const Targets& other)
    {
        if (this != &other) {
            Targets copy(other);
            swap(copy);
        }
        return *this;
    }
    Targets& operator=(Targets&& other) noexcept
    {
        Targets taken(std::move(other));
        swap(taken);
        return *this;
    }
    Targets& operator=(std::initializer_list<const void*> targets)
    {
        clear();
        insert(targets.begin(), targets.end());
        return *this;
    }
    ~Targets()
    {
        if (capacity > 1)
            delete[] slot.many;
    }

    void swap(Targets& other) noexcept
    {
        std::swap(number, other.number);
        std::swap(capacity, other.capacity);
        std::swap(slot, other.slot);
    }
    friend void swap(Targets& a, Targets& b) noexcept { a.swap(b); }

    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + number; }
    size_type size() const { return number; }
    bool empty() const { return number == 0; }
    key_compare key_comp() const { return key_compare(); }

    const_iterator lower_bound(const void* target) const
    {
        return std::lower_bound(begin(), end(), target, key_compare());
    }
    const_iterator find(const void* target) const
    {
        const const_iterator found = lower_bound(target);
        return found != end() && *found == target ? found : end();
    }
    size_type count(const void* target) const { return find(target) != end() ? 1 : 0; }

    std::pair<iterator, bool> insert(const void* target)
    {
        const auto at = static_cast<std::size_t>(lower_bound(target) - begin());
        if (at < number && data()[at] == target)
            return { begin() + at, false };
        reserve(number + 1);
        const void** items = data();
        std::move_backward(items + at, items + number, items + number + 1);
        items[at] = target;
        ++number;
        return { begin() + at, true };
    }
    template <class Iterator> void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(static_cast<const void*>(*first));
    }
    void insert(std::initializer_list<const void*> targets) { insert(targets.begin(), targets.end()); }

    iterator erase(const_iterator position)
    {
        const auto at = static_cast<std::size_t>(position - begin());
        const void** items = data();
        std::move(items + at + 1, items + number, items + at);
        --number;
        return begin() + at;
    }
    size_type erase(const void* target)
    {
        const const_iterator found = find(target);
        if (found == end())
            return 0;
        erase(found);
        return 1;
    }
    // Keeps the array of a source that had several targets: it is likely to get some again.
    void clear() noexcept { number = 0; }

    friend bool operator==(const Targets& a, const Targets& b)
    {
        return a.number == b.number && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const Targets& a, const Targets& b) { return !(a == b); }
    friend bool operator<(const Targets& a, const Targets& b)
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), key_compare());
    }
    friend bool operator>(const Targets& a, const Targets& b) { return b < a; }
    friend bool operator<=(const Targets& a, const Targets& b) { return !(b < a); }
    friend bool operator>=(const Targets& a, const Targets& b) { return !(a < b); }

private:
    union Slot {
        const void* single;
        const void** many;
    };

    const void** data() { return capacity > 1 ? slot.many : &slot.single; }
    const void* const* data() const { return capacity > 1 ? slot.many : &slot.single; }

    void reserve(std::size_t wanted)
    {
        if (wanted <= capacity)
            return;
        const auto grown = std::max<std::uint32_t>(static_cast<std::uint32_t>(wanted), capacity * 2);
        const void** items = new const void*[grown];
        std::copy(begin(), end(), items);
        if (capacity > 1)
            delete[] slot.many;
        slot.many = items;
        capacity = grown;
    }

    std::uint32_t number = 0;
    std::uint32_t capacity = 1; // 1: the one target in place; more: `slot.many` holds that many
    Slot slot { nullptr };
};

} // namespace Connection
