#pragma once

// How a model record presents itself to the archive engine. Every archived record:
//  - derives from Serialize::ISerializable (virtually where several model bases share it);
//  - walks its body as the engine's own classes do (see serialize/Record.h): Serialize, Deserialize and Logging
//    funnel into one member template InteractionWithArchive<Archive>, archived bases come first;
//  - has a nested Creator and a static s_registrator, so the factory can rebuild it from its archive name.
// SPLICERLY_ARCHIVED declares these members inside a class, SPLICERLY_DEFINE_ARCHIVED defines Serialize, Deserialize
// and Logging in one source (the model's in Model/RecordArchives.cpp), and SPLICERLY_REGISTER_ARCHIVED defines the
// registration object after the class. Registration lives next to the class so that every program that uses a record
// can read it back. A class template uses SPLICERLY_ARCHIVED_TEMPLATE, and its specializations are instantiated in
// one source (see serialize/Record.h).

#include "serialize/Record.h"

#include <type_traits>

namespace Types::Archived {

template <class Archive> inline constexpr bool isLogging = std::is_base_of_v<Serialize::ILogger, Archive>;

using Serialize::base;
using Serialize::body;
using Serialize::field;

} // namespace Types::Archived

// clang-format off
// Declares the archive members of an archived record class (see the top of this file).
#define SPLICERLY_ARCHIVED(Record, archiveName)                                                                        \
    SERIALIZE_ARCHIVED(Record, archiveName)                                                                            \
    template <class Archive>                                                                                           \
    void InteractionWithArchive(Archive& archive);

// Defines the archive members of a record declared with SPLICERLY_ARCHIVED, in one source.
#define SPLICERLY_DEFINE_ARCHIVED(Record) SERIALIZE_DEFINE(Record)

// SPLICERLY_ARCHIVED for a class template (see serialize/Record.h).
#define SPLICERLY_ARCHIVED_TEMPLATE(Record, archiveName)                                                               \
    SERIALIZE_ARCHIVED_TEMPLATE(Record, archiveName)                                                                   \
    template <class Archive>                                                                                           \
    void InteractionWithArchive(Archive& archive);

// Registers a record declared with SPLICERLY_ARCHIVED under its archive name before main starts.
#define SPLICERLY_REGISTER_ARCHIVED(Record) SERIALIZE_REGISTER(Record)
// clang-format on
