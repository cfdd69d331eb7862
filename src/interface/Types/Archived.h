#pragma once

// How a model record presents itself to the archive engine. Every archived record:
//  - derives from Serialize::ISerializable (virtually where several model bases share it);
//  - has a static NameInArchive(), which GetNameInArchive() returns;
//  - funnels Serialize, Deserialize and Logging into one member template InteractionWithArchive<Archive>, so the
//    writer, the reader and the text logger walk the fields in one order;
//  - writes each archived base first, as a "BaseOfObject" field holding the base's body under the base's own name
//    and with the record's own id;
//  - has a nested Creator and a static s_registrator, so the factory can rebuild it from its archive name.
// SPLICERLY_ARCHIVED declares these members inside a class; SPLICERLY_REGISTER_ARCHIVED defines the registration
// object after it. Registration lives next to the class so that every program that uses a record can read it back.

#include "serialize/ISerializable.h"
#include "serialize/ObjectFactory.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <type_traits>

namespace Types {
class String;
class Image;
} // namespace Types

namespace Types::Archived {

template <class Archive>
inline constexpr bool isReading = std::is_base_of_v<Serialize::IDeserializer, Archive>;
template <class Archive>
inline constexpr bool isLogging = std::is_base_of_v<Serialize::ILogger, Archive>;

// A creator that builds the default record, exactly as its default constructor does.
template <class Record>
class Creator : public Serialize::BaseCreator {
public:
    Serialize::ISerializable* CreateObject() const override { return new Record; }
};

namespace Details {

template <class Archive, class Token>
void token(Archive& archive, const Token& token)
{
    if constexpr (isReading<Archive>)
        archive.parser().read(token);
    else
        archive.formatter().write(token);
}

template <class T>
struct IsContainer : std::false_type {};
template <class T>
struct IsContainer<std::deque<T>> : std::true_type {};
template <class K, class V>
struct IsContainer<std::map<K, V>> : std::true_type {};
template <class T>
struct IsSet : std::false_type {};
template <class T>
struct IsSet<std::set<T>> : std::true_type {};

template <class T>
inline constexpr bool isSharedValue = std::is_same_v<T, Types::String> || std::is_same_v<T, Types::Image>;

} // namespace Details

template <class Archive, class T>
void value(Archive& archive, T& member);

// A set is written like a sequence: an array of "Data" items in set order; reading inserts each element.
template <class Archive, class T>
void setValue(Archive& archive, std::set<T>& members)
{
    Serialize::ArrayStart start{static_cast<int>(members.size())};
    if constexpr (isReading<Archive>) {
        start.count = 0;
        archive.parser().read(start);
        for (int i = 1; i <= start.count; ++i) {
            T element{};
            Serialize::ItemStart item{i};
            archive.parser().read(item);
            archive.parser().read(Serialize::Name{"Data", &element});
            value(archive, element);
            archive.parser().read(Serialize::ItemEnd{&item});
            members.insert(element);
        }
    } else {
        archive.formatter().write(start);
        int i = 0;
        for (T element : members) {
            Serialize::ItemStart item{++i};
            archive.formatter().write(item);
            archive.formatter().write(Serialize::Name{"Data", &element});
            value(archive, element);
            archive.formatter().write(Serialize::ItemEnd{&item});
        }
    }
    Details::token(archive, Serialize::ArrayEnd{&start});
}

// The value of one field, by its kind: a plain value goes to the formatter (or comes from the parser), a shared string
// or picture as a reference to it, a pointer to an archived record as an object reference, a record held by value as
// an embedded body, a container through the engine's walks.
template <class Archive, class T>
void value(Archive& archive, T& member)
{
    if constexpr (std::is_enum_v<T>) {
        int number = static_cast<int>(member);
        value(archive, number);
        member = static_cast<T>(number);
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (Details::isSharedValue<Pointee>) {
            if constexpr (isReading<Archive>) {
                const Pointee* read = nullptr;
                archive.parser().read(read);
                member = const_cast<T>(read);
            } else {
                archive.formatter().write(static_cast<const Pointee*>(member));
            }
        } else if constexpr (isReading<Archive>) {
            Serialize::ISerializable* read = nullptr;
            archive & read;
            // A reference to a record of another class ends the read with std::bad_cast.
            member = read ? &dynamic_cast<Pointee&>(*read) : nullptr;
        } else {
            archive & static_cast<const Serialize::ISerializable*>(member);
        }
    } else if constexpr (std::is_base_of_v<Serialize::ISerializable, T>) {
        if constexpr (isReading<Archive>)
            archive & static_cast<Serialize::ISerializable&>(member);
        else
            archive & static_cast<const Serialize::ISerializable&>(member);
    } else if constexpr (Details::IsSet<T>::value) {
        setValue(archive, member);
    } else if constexpr (Details::IsContainer<T>::value) {
        archive & member;
    } else if constexpr (isReading<Archive>) {
        archive.parser().read(member);
    } else {
        archive.formatter().write(member);
    }
}

// One field: its name, then its value.
template <class Archive, class T>
void field(Archive& archive, const char* name, T& member)
{
    Details::token(archive, Serialize::Name{name, &member});
    value(archive, member);
}

// The body of a record under the archive name of Record: body start with the object's id, fields, body end.
template <class Record, class Archive>
void body(Archive& archive, const Record& record)
{
    const Serialize::BodyStart start{Record::NameInArchive(), &record.GetObjectId()};
    Details::token(archive, start);
    const_cast<Record&>(record).template InteractionWithArchive<Archive>(archive);
    Details::token(archive, Serialize::BodyEnd{&start});
}

// An archived base, written before the record's own fields: "BaseOfObject", then the base's body with the same id.
template <class Base, class Archive, class Record>
void base(Archive& archive, Record& record)
{
    Base& part = record;
    Details::token(archive, Serialize::Name{"BaseOfObject", &part});
    body<Base>(archive, part);
}

} // namespace Types::Archived

// Declares the archive members of an archived record class (see the top of this file).
#define SPLICERLY_ARCHIVED(Record, archiveName)                                                                         \
public:                                                                                                                \
    static const char* NameInArchive() { return archiveName; }                                                        \
    std::string GetNameInArchive() const override { return NameInArchive(); }                                        \
    void Serialize(::Serialize::ISerializer& archive) const override { ::Types::Archived::body(archive, *this); }    \
    void Deserialize(::Serialize::IDeserializer& archive) override { ::Types::Archived::body(archive, *this); }       \
    void Logging(::Serialize::ILogger& archive) const override { ::Types::Archived::body(archive, *this); }          \
    template <class Archive>                                                                                           \
    void InteractionWithArchive(Archive& archive);                                                                     \
    using Creator = ::Types::Archived::Creator<Record>;                                                                 \
    static const ::Serialize::Registrator s_registrator;

// Registers a record declared with SPLICERLY_ARCHIVED under its archive name before main starts.
#define SPLICERLY_REGISTER_ARCHIVED(Record)                                                                            \
    inline const ::Serialize::Registrator Record::s_registrator{Record::NameInArchive(), new Record::Creator};
