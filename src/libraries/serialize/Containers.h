#pragma once

// The walks of sequences, maps and sets, shared by the graph writer, the text logger (one form) and the graph reader
// (the other). A container is an array of items numbered from 1: a sequence item holds one "Data" element, a map
// item a "Key" and a "Value". Reading appends to a sequence and replaces the value of a key already in a map; nothing
// is cleared first.

#include "serialize/ISerializable.h"

#include <deque>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

namespace Serialize {

namespace details {

template <class A> inline constexpr bool isWriter = std::is_base_of_v<ISerializer, A> || std::is_base_of_v<ILogger, A>;
template <class A> inline constexpr bool isReader = std::is_base_of_v<IDeserializer, A>;

// Shared strings and pictures are values of the formatter, not archived objects.
template <class T>
inline constexpr bool isSharedValue = std::is_same_v<T, Types::String> || std::is_same_v<T, Types::Image>;

// Sets: std::set, and any container that keeps its elements sorted and unique as a std::set does and declares
// `using ArchivedAsSet = void;`, which is written and read exactly as a std::set of the same elements.
template <class T, class = void> struct IsArchivedAsSet : std::false_type
{
};
template <class T> struct IsArchivedAsSet<T, std::void_t<typename T::ArchivedAsSet>> : std::true_type
{
};
template <class T, class C, class Al> struct IsArchivedAsSet<std::set<T, C, Al>> : std::true_type
{
};

template <class T> struct IsContainer : IsArchivedAsSet<T>
{
};
template <class T, class Al> struct IsContainer<std::deque<T, Al>> : std::true_type
{
};
template <class T, class Al> struct IsContainer<std::vector<T, Al>> : std::true_type
{
};
template <class K, class V, class C, class Al> struct IsContainer<std::map<K, V, C, Al>> : std::true_type
{
};

template <class A, class T> void writeElement(A& archive, T const& element)
{
    if constexpr (std::is_same_v<T, ObjectId>) {
        archive.formatter().write(ObjectRef { element });
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (!isSharedValue<Pointee> && !std::is_void_v<Pointee>) {
            (archive) & static_cast<ISerializable const*>(element);
        } else {
            static_assert(!std::is_void_v<Pointee> || std::is_base_of_v<ILogger, A>,
                "raw addresses are only logged, never archived");
            archive.formatter().write(static_cast<Pointee const*>(element));
        }
    } else if constexpr (std::is_base_of_v<ISerializable, T>) {
        (archive) & static_cast<ISerializable const&>(element);
    } else if constexpr (IsContainer<T>::value) {
        (archive) & element;
    } else if constexpr (std::is_enum_v<T>) {
        archive.formatter().write(static_cast<int>(element));
    } else {
        archive.formatter().write(element);
    }
}

template <class A, class T> void readElement(A& archive, T& element)
{
    if constexpr (std::is_same_v<T, ObjectId>) {
        ObjectRef ref;
        archive.parser().read(ref);
        element = ref.objectId;
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_pointer_t<T>;
        if constexpr (!isSharedValue<std::remove_cv_t<Pointee>>) {
            ISerializable* object = nullptr;
            (archive) & object;
            // A reference to an object of another class ends the read with std::bad_cast.
            element = object ? &dynamic_cast<Pointee&>(*object) : nullptr;
        } else {
            archive.parser().read(element);
        }
    } else if constexpr (std::is_base_of_v<ISerializable, T>) {
        (archive) & static_cast<ISerializable&>(element);
    } else if constexpr (IsContainer<T>::value) {
        (archive) & element;
    } else if constexpr (std::is_enum_v<T>) {
        int number = static_cast<int>(element);
        archive.parser().read(number);
        element = static_cast<T>(number);
    } else {
        archive.parser().read(element);
    }
}

template <class A, class Range> void writeItems(A& archive, Range const& range)
{
    ArrayStart const start { static_cast<int>(range.size()) };
    archive.formatter().write(start);
    int index = 0;
    for (auto const& element : range) {
        ItemStart const item { ++index };
        archive.formatter().write(item);
        archive.formatter().write(Name { "Data", &element });
        writeElement(archive, element);
        archive.formatter().write(ItemEnd { &item });
    }
    archive.formatter().write(ArrayEnd { &start });
}

// Reads the items into the default elements that `append` adds; the count starts at 0, so an absent array reads
// empty.
template <class A, class Append> void readItems(A& archive, Append append)
{
    ArrayStart start;
    archive.parser().read(start);
    for (int index = 1; index <= start.count; ++index) {
        auto& target = append();
        ItemStart const item { index };
        archive.parser().read(item);
        archive.parser().read(Name { "Data", &target });
        readElement(archive, target);
        archive.parser().read(ItemEnd { &item });
    }
    archive.parser().read(ArrayEnd { &start });
}

} // namespace details

template <class A, class T, class Al>
std::enable_if_t<details::isWriter<A>, A&> operator&(A& archive, std::deque<T, Al> const& sequence)
{
    details::writeItems(archive, sequence);
    return archive;
}

template <class A, class T, class Al>
std::enable_if_t<details::isReader<A>, A&> operator&(A& archive, std::deque<T, Al>& sequence)
{
    // The element is appended before it is read, so an exception leaves it in the sequence (null, or default).
    details::readItems(archive, [&sequence]() -> T& { return sequence.emplace_back(); });
    return archive;
}

template <class A, class T, class Al>
std::enable_if_t<details::isWriter<A>, A&> operator&(A& archive, std::vector<T, Al> const& sequence)
{
    details::writeItems(archive, sequence);
    return archive;
}

template <class A, class T, class Al>
std::enable_if_t<details::isReader<A>, A&> operator&(A& archive, std::vector<T, Al>& sequence)
{
    details::readItems(archive, [&sequence]() -> T& { return sequence.emplace_back(); });
    return archive;
}

template <class A, class S>
std::enable_if_t<details::isWriter<A> && details::IsArchivedAsSet<S>::value, A&> operator&(A& archive, S const& set)
{
    details::writeItems(archive, set);
    return archive;
}

template <class A, class S>
std::enable_if_t<details::isReader<A> && !std::is_const_v<S> && details::IsArchivedAsSet<S>::value, A&> operator&(
    A& archive, S& set)
{
    std::deque<typename S::value_type> elements;
    (archive) & elements;
    set.insert(elements.begin(), elements.end());
    return archive;
}

template <class A, class K, class V, class C, class Al>
std::enable_if_t<details::isWriter<A>, A&> operator&(A& archive, std::map<K, V, C, Al> const& map)
{
    ArrayStart const start { static_cast<int>(map.size()) };
    archive.formatter().write(start);
    int index = 0;
    for (auto const& [key, value] : map) {
        ItemStart const item { ++index };
        archive.formatter().write(item);
        archive.formatter().write(Name { "Key", &key });
        details::writeElement(archive, key);
        archive.formatter().write(Name { "Value", &value });
        details::writeElement(archive, value);
        archive.formatter().write(ItemEnd { &item });
    }
    archive.formatter().write(ArrayEnd { &start });
    return archive;
}

template <class A, class K, class V, class C, class Al>
std::enable_if_t<details::isReader<A>, A&> operator&(A& archive, std::map<K, V, C, Al>& map)
{
    ArrayStart start;
    archive.parser().read(start);
    for (int index = 1; index <= start.count; ++index) {
        ItemStart const item { index };
        archive.parser().read(item);
        K key {};
        archive.parser().read(Name { "Key", &key });
        details::readElement(archive, key);
        // The key takes a default value first, replacing any value it had.
        V& value = map.insert_or_assign(key, V {}).first->second;
        archive.parser().read(Name { "Value", &value });
        details::readElement(archive, value);
        archive.parser().read(ItemEnd { &item });
    }
    archive.parser().read(ArrayEnd { &start });
    return archive;
}

} // namespace Serialize
