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

#include "serialize/BaseCreator.h"
#include "serialize/ISerializable.h"
#include "serialize/Registrator.h"

#include <string>
#include <type_traits>
#include <utility>

namespace Types::Archived {

template <class Archive> inline constexpr bool isReading = std::is_base_of_v<Serialize::IDeserializer, Archive>;
template <class Archive> inline constexpr bool isLogging = std::is_base_of_v<Serialize::ILogger, Archive>;

// A creator that builds the default record, exactly as its default constructor does.
template <class Record> class Creator : public Serialize::BaseCreator
{
public:
    Serialize::ISerializable* CreateObject() const override { return new Record; }
};

namespace Details {

template <class Archive, class Token> void token(Archive& archive, const Token& token)
{
    if constexpr (isReading<Archive>)
        archive.parser().read(token);
    else
        archive.formatter().write(token);
}

} // namespace Details

// One field: its name, then its value by its kind (a plain value, a shared string or picture, a reference to an
// archived record, an embedded record held by value, a container), as the engine walks container elements. Reading a
// reference to a record of another class ends the read with std::bad_cast.
template <class Archive, class T> void field(Archive& archive, const char* name, T& member)
{
    Details::token(archive, Serialize::Name { name, &member });
    if constexpr (isReading<Archive>)
        Serialize::details::readElement(archive, member);
    else
        Serialize::details::writeElement(archive, std::as_const(member));
}

// The body of a record under the archive name of Record: body start with the object's id, fields, body end.
template <class Record, class Archive> void body(Archive& archive, const Record& record)
{
    const Serialize::BodyStart start { Record::NameInArchive(), &record.GetObjectId() };
    Details::token(archive, start);
    const_cast<Record&>(record).template InteractionWithArchive<Archive>(archive);
    Details::token(archive, Serialize::BodyEnd { &start });
}

// An archived base, written before the record's own fields: "BaseOfObject", then the base's body with the same id.
template <class Base, class Archive, class Record> void base(Archive& archive, Record& record)
{
    Base& part = record;
    Details::token(archive, Serialize::Name { "BaseOfObject", &part });
    body<Base>(archive, part);
}

} // namespace Types::Archived

// clang-format off
// Declares the archive members of an archived record class (see the top of this file).
#define SPLICERLY_ARCHIVED(Record, archiveName)                                                                        \
public:                                                                                                                \
    static const char* NameInArchive() { return archiveName; }                                                         \
    std::string GetNameInArchive() const override { return NameInArchive(); }                                         \
    void Serialize(::Serialize::ISerializer& archive) const override { ::Types::Archived::body(archive, *this); }      \
    void Deserialize(::Serialize::IDeserializer& archive) override { ::Types::Archived::body(archive, *this); }        \
    void Logging(::Serialize::ILogger& archive) const override { ::Types::Archived::body(archive, *this); }            \
    template <class Archive>                                                                                           \
    void InteractionWithArchive(Archive& archive);                                                                     \
    using Creator = ::Types::Archived::Creator<Record>;                                                                \
    static const ::Serialize::Registrator s_registrator;

// Registers a record declared with SPLICERLY_ARCHIVED under its archive name before main starts.
#define SPLICERLY_REGISTER_ARCHIVED(Record)                                                                            \
    inline const ::Serialize::Registrator Record::s_registrator{Record::NameInArchive(), new Record::Creator};
// clang-format on
