// Connection::Targets: the targets of one source in a relation record, a sorted set of addresses kept in one block;
// Connection::BasicTargets<const B*> the same for the typed image of a record (Connection::Object).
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

template <class Pointer> class BasicTargets
{
public:
    using value_type = Pointer;
    using key_type = Pointer;
    using size_type = std::size_t;
    using key_compare = std::less<Pointer>;
    using const_iterator = const value_type*;
    using iterator = const_iterator;

    BasicTargets() noexcept { }
    BasicTargets(std::initializer_list<Pointer> targets) { insert(targets.begin(), targets.end()); }
    template <class Iterator> BasicTargets(Iterator first, Iterator last) { insert(first, last); }
    BasicTargets(const BasicTargets& other)
    {
        reserve(other.number);
        std::copy(other.begin(), other.end(), data());
        number = other.number;
    }
    BasicTargets(BasicTargets&& other) noexcept
        : number(std::exchange(other.number, 0))
        , capacity(std::exchange(other.capacity, 1))
        , slot(other.slot)
    { }
    BasicTargets& operator=(const BasicTargets& other)
    {
        if (this != &other) {
            BasicTargets copy(other);
            swap(copy);
        }
        return *this;
    }
    BasicTargets& operator=(BasicTargets&& other) noexcept
    {
        BasicTargets taken(std::move(other));
        swap(taken);
        return *this;
    }
    BasicTargets& operator=(std::initializer_list<Pointer> targets)
    {
        clear();
        insert(targets.begin(), targets.end());
        return *this;
    }
    ~BasicTargets()
    {
        if (capacity > 1)
            delete[] slot.many;
    }

    void swap(BasicTargets& other) noexcept
    {
        std::swap(number, other.number);
        std::swap(capacity, other.capacity);
        std::swap(slot, other.slot);
    }
    friend void swap(BasicTargets& a, BasicTargets& b) noexcept { a.swap(b); }

    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + number; }
    size_type size() const { return number; }
    bool empty() const { return number == 0; }
    key_compare key_comp() const { return key_compare(); }

    const_iterator lower_bound(Pointer target) const { return std::lower_bound(begin(), end(), target, key_compare()); }
    const_iterator find(Pointer target) const
    {
        const const_iterator found = lower_bound(target);
        return found != end() && *found == target ? found : end();
    }
    size_type count(Pointer target) const { return find(target) != end() ? 1 : 0; }

    std::pair<iterator, bool> insert(Pointer target)
    {
        const auto at = static_cast<std::size_t>(lower_bound(target) - begin());
        if (at < number && data()[at] == target)
            return { begin() + at, false };
        reserve(number + 1);
        Pointer* items = data();
        std::move_backward(items + at, items + number, items + number + 1);
        items[at] = target;
        ++number;
        return { begin() + at, true };
    }
    template <class Iterator> void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(static_cast<Pointer>(*first));
    }
    void insert(std::initializer_list<Pointer> targets) { insert(targets.begin(), targets.end()); }

    iterator erase(const_iterator position)
    {
        const auto at = static_cast<std::size_t>(position - begin());
        Pointer* items = data();
        std::move(items + at + 1, items + number, items + at);
        --number;
        return begin() + at;
    }
    size_type erase(Pointer target)
    {
        const const_iterator found = find(target);
        if (found == end())
            return 0;
        erase(found);
        return 1;
    }
    // Keeps the array of a source that had several targets: it is likely to get some again.
    void clear() noexcept { number = 0; }

    friend bool operator==(const BasicTargets& a, const BasicTargets& b)
    {
        return a.number == b.number && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const BasicTargets& a, const BasicTargets& b) { return !(a == b); }
    friend bool operator<(const BasicTargets& a, const BasicTargets& b)
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), key_compare());
    }
    friend bool operator>(const BasicTargets& a, const BasicTargets& b) { return b < a; }
    friend bool operator<=(const BasicTargets& a, const BasicTargets& b) { return !(b < a); }
    friend bool operator>=(const BasicTargets& a, const BasicTargets& b) { return !(a < b); }

private:
    union Slot {
        Pointer single;
        Pointer* many;
    };

    Pointer* data() { return capacity > 1 ? slot.many : &slot.single; }
    Pointer const* data() const { return capacity > 1 ? slot.many : &slot.single; }

    void reserve(std::size_t wanted)
    {
        if (wanted <= capacity)
            return;
        const auto grown = std::max<std::uint32_t>(static_cast<std::uint32_t>(wanted), capacity * 2);
        Pointer* items = new Pointer[grown];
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

using Targets = BasicTargets<const void*>;

} // namespace Connection
