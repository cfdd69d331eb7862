#pragma once

// A set of small values kept sorted and unique in one contiguous block, with the part of std::set's interface the
// model uses. A copy is one block copy and a walk reads adjacent memory, where a std::set of the same elements copies,
// frees and walks a tree node per element; an insertion or erasure moves the elements after it, which for a block of
// pointers is one memmove. Iterators are constant (changing an element could break the order) and, as a vector's,
// any insertion or erasure invalidates them. The archive engine writes and reads it as a std::set of the same elements
// (serialize/Containers.h).

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace Types {

// Says that a sequence handed to a SortedBlock is already in its order and holds no element twice.
struct SortedUnique
{
    explicit SortedUnique() = default;
};
inline constexpr SortedUnique sortedUnique {};

template <class T, class Compare = std::less<T>> class SortedBlock
{
    static_assert(std::is_empty_v<Compare>, "the order is a stateless comparison");
    using Block = std::vector<T>;

public:
    using key_type = T;
    using value_type = T;
    using key_compare = Compare;
    using value_compare = Compare;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;
    using const_iterator = typename Block::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = typename Block::const_reverse_iterator;
    using reverse_iterator = const_reverse_iterator;
    // Archived exactly as a std::set<T> (see serialize/Containers.h).
    using ArchivedAsSet = void;

    SortedBlock() = default;
    template <class Input> SortedBlock(Input first, Input last) { assign(first, last); }
    SortedBlock(std::initializer_list<T> elements) { assign(elements.begin(), elements.end()); }
    // Takes over a block already sorted in this order, without duplicates: no sort, no copy.
    SortedBlock(SortedUnique, Block sorted)
        : block(std::move(sorted))
    {
        assert(isSortedUnique());
    }

    SortedBlock& operator=(std::initializer_list<T> elements)
    {
        assign(elements.begin(), elements.end());
        return *this;
    }

    // Replaces the content with the elements of [first, last), sorted, each once.
    template <class Input> void assign(Input first, Input last)
    {
        block.assign(first, last);
        std::sort(block.begin(), block.end(), Compare());
        dropDuplicates();
    }

    key_compare key_comp() const { return Compare(); }
    value_compare value_comp() const { return Compare(); }

    const_iterator begin() const noexcept { return block.cbegin(); }
    const_iterator end() const noexcept { return block.cend(); }
    const_iterator cbegin() const noexcept { return block.cbegin(); }
    const_iterator cend() const noexcept { return block.cend(); }
    const_reverse_iterator rbegin() const noexcept { return block.crbegin(); }
    const_reverse_iterator rend() const noexcept { return block.crend(); }

    bool empty() const noexcept { return block.empty(); }
    size_type size() const noexcept { return block.size(); }
    void reserve(size_type count) { block.reserve(count); }
    void clear() noexcept { block.clear(); }
    void swap(SortedBlock& other) noexcept { block.swap(other.block); }

    const_iterator lower_bound(const T& value) const { return std::lower_bound(begin(), end(), value, Compare()); }
    const_iterator upper_bound(const T& value) const { return std::upper_bound(begin(), end(), value, Compare()); }
    const_iterator find(const T& value) const
    {
        const const_iterator found = lower_bound(value);
        return found != end() && !Compare()(value, *found) ? found : end();
    }
    size_type count(const T& value) const { return find(value) == end() ? 0 : 1; }

    std::pair<iterator, bool> insert(const T& value)
    {
        const const_iterator place = lower_bound(value);
        if (place != end() && !Compare()(value, *place))
            return { place, false };
        return { block.insert(place, value), true };
    }
    // The hint is not needed to find the place; it is accepted as std::set accepts it.
    iterator insert(const_iterator, const T& value) { return insert(value).first; }
    // Adds the elements of [first, last) that are not members yet: they are sorted on their own and merged in.
    template <class Input> void insert(Input first, Input last)
    {
        const size_type kept = block.size();
        block.insert(block.end(), first, last);
        if (block.size() == kept)
            return;
        std::sort(block.begin() + difference_type(kept), block.end(), Compare());
        std::inplace_merge(block.begin(), block.begin() + difference_type(kept), block.end(), Compare());
        dropDuplicates();
    }
    void insert(std::initializer_list<T> elements) { insert(elements.begin(), elements.end()); }

    size_type erase(const T& value)
    {
        const const_iterator found = find(value);
        if (found == end())
            return 0;
        block.erase(found);
        return 1;
    }
    iterator erase(const_iterator position) { return block.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return block.erase(first, last); }

    friend bool operator==(const SortedBlock& a, const SortedBlock& b) { return a.block == b.block; }
    friend bool operator!=(const SortedBlock& a, const SortedBlock& b) { return a.block != b.block; }
    friend void swap(SortedBlock& a, SortedBlock& b) noexcept { a.swap(b); }

private:
    void dropDuplicates()
    {
        // Sorted, so an element equivalent to its predecessor is not greater than it.
        const auto same = [](const T& a, const T& b) { return !Compare()(a, b); };
        block.erase(std::unique(block.begin(), block.end(), same), block.end());
    }
    bool isSortedUnique() const
    {
        return std::adjacent_find(block.begin(), block.end(), [](const T& a, const T& b) { return !Compare()(a, b); })
            == block.end();
    }

    Block block;
};

} // namespace Types
