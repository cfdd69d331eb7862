#pragma once

// How an archived class walks its body, for the engine's own classes and for every class built on the engine. A
// class funnels Serialize, Deserialize and Logging into one member template InteractionWithArchive<Archive>, so the
// writer, the reader and the text logger walk its fields in one order:
//  - the body: a body start under the class's archive name and with the object's id, the fields, the body end;
//  - a field: its name, then its value by its kind, as the engine walks container elements;
//  - an archived base, written before the class's own fields: a "BaseOfObject" field holding the base's body under
//    the base's own name and with the same id.
// SERIALIZE_ARCHIVED declares the archive members inside a class that defines InteractionWithArchive, SERIALIZE_DEFINE
// defines them in one source and SERIALIZE_REGISTER defines its registration object after the class.

#include "serialize/BaseCreator.h"
#include "serialize/ISerializable.h"
#include "serialize/Registrator.h"

#include <utility>

namespace Serialize {

// Writes a token to a writer or a logger, or reads (and checks) it from a reader.
template <class Archive, class Token> void token(Archive& archive, Token const& t)
{
    if constexpr (details::isReader<Archive>)
        archive.parser().read(t);
    else
        archive.formatter().write(t);
}

// One field: its name, then its value (a plain value, a shared string or picture, a reference to an archived object,
// an object held by value, a container). Reading a reference to an object of another class ends the read with
// std::bad_cast.
template <class Archive, class T> void field(Archive& archive, char const* name, T& member)
{
    token(archive, Name { name, &member });
    if constexpr (details::isReader<Archive>)
        details::readElement(archive, member);
    else
        details::writeElement(archive, std::as_const(member));
}

// The body of a record under the archive name of Record.
template <class Record, class Archive> void body(Archive& archive, Record const& record)
{
    BodyStart const start { Record::NameInArchive(), &record.GetObjectId() };
    token(archive, start);
    const_cast<Record&>(record).template InteractionWithArchive<Archive>(archive);
    token(archive, BodyEnd { &start });
}

// An archived base of record, as its first field.
template <class Base, class Archive, class Record> void base(Archive& archive, Record& record)
{
    Base& part = record;
    token(archive, Name { "BaseOfObject", &part });
    body<Base>(archive, part);
}

// A creator that builds the default object, exactly as the default constructor does.
template <class Record> class Creator : public BaseCreator
{
public:
    ISerializable* CreateObject() const override { return new Record; }
};

} // namespace Serialize

// clang-format off
// The members a class needs beside InteractionWithArchive. Serialize, Deserialize and Logging are only declared: one
// source defines them with SERIALIZE_DEFINE, so each class's walk is compiled once instead of in every file that makes
// an object of the class (a class with no virtual function defined elsewhere has its table and everything it names
// compiled wherever it is built).
#define SERIALIZE_ARCHIVED(Record, archiveName)                                                                        \
public:                                                                                                                \
    static char const* NameInArchive() { return archiveName; }                                                         \
    std::string GetNameInArchive() const override { return NameInArchive(); }                                         \
    void Serialize(::Serialize::ISerializer& archive) const override;                                                  \
    void Deserialize(::Serialize::IDeserializer& archive) override;                                                    \
    void Logging(::Serialize::ILogger& archive) const override;                                                        \
    using Creator = ::Serialize::Creator<Record>;                                                                      \
    static ::Serialize::Registrator const s_registrator;

// Defines the archive members of a class declared with SERIALIZE_ARCHIVED, in one source.
#define SERIALIZE_DEFINE(Record)                                                                                       \
    void Record::Serialize(::Serialize::ISerializer& archive) const { ::Serialize::body(archive, *this); }            \
    void Record::Deserialize(::Serialize::IDeserializer& archive) { ::Serialize::body(archive, *this); }              \
    void Record::Logging(::Serialize::ILogger& archive) const { ::Serialize::body(archive, *this); }

// SERIALIZE_ARCHIVED for a class template, with the archive members defined in the class. Its header declares each
// specialization in use `extern template class`, and one source instantiates it (`template class`), so that too is
// compiled once.
#define SERIALIZE_ARCHIVED_TEMPLATE(Record, archiveName)                                                               \
public:                                                                                                                \
    static char const* NameInArchive() { return archiveName; }                                                         \
    std::string GetNameInArchive() const override { return NameInArchive(); }                                         \
    void Serialize(::Serialize::ISerializer& archive) const override { ::Serialize::body(archive, *this); }            \
    void Deserialize(::Serialize::IDeserializer& archive) override { ::Serialize::body(archive, *this); }              \
    void Logging(::Serialize::ILogger& archive) const override { ::Serialize::body(archive, *this); }                  \
    using Creator = ::Serialize::Creator<Record>;                                                                      \
    static ::Serialize::Registrator const s_registrator;

// Registers a class declared with SERIALIZE_ARCHIVED under its archive name before main starts.
#define SERIALIZE_REGISTER(Record)                                                                                     \
    inline ::Serialize::Registrator const Record::s_registrator{Record::NameInArchive(), new Record::Creator};
// clang-format on
