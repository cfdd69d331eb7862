#pragma once

#include "Message/Types.h"
#include "Types/Archived.h"

#include <map>

namespace Types {
class String;
}

namespace State {

// One project load in progress: its file, its outcome flags, and a replacement for each missing media file. The load
// engine owns the record and the strings it points at; the view that answers fills the replacements and turns on
// isFinished, or turns on isAborted. A run-time record: archives hold an empty body, only the log shows fields.
template <class T> class LoadState : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED_TEMPLATE(LoadState, "LoadState")

public:
    const T* target = nullptr;
    const Types::String* path = nullptr;
    bool isStarted = false;
    bool isFinished = false; // to be completed with the replacements filled in
    bool isAborted = false;
    bool isFailed = false;
    bool isObsolete = false; // an older format that can no longer be read
    bool isNewer = false; // a format of a later version of the program, which this one cannot read
    // Missing media path to the chosen replacement, or to null for none; ordered by the key pointer.
    std::map<const Types::String*, const Types::String*> invalidPath2updatedPath;
};

template <class T> template <class Archive> void LoadState<T>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        // The timeline by reference, as a record already known is named: a walk of it would write every clip of a
        // large project at each message.
        archive.formatter().write(Serialize::Name { "target", &target });
        archive.formatter().write(Serialize::ObjectRef { target ? target->GetObjectId() : Serialize::ObjectId {} });
        Types::Archived::field(archive, "path", path);
        Types::Archived::field(archive, "isStarted", isStarted);
        Types::Archived::field(archive, "isFinished", isFinished);
        Types::Archived::field(archive, "isAborted", isAborted);
        Types::Archived::field(archive, "isFailed", isFailed);
        Types::Archived::field(archive, "isObsolete", isObsolete);
        Types::Archived::field(archive, "isNewer", isNewer);
        Types::Archived::field(archive, "invalidPath2updatedPath", invalidPath2updatedPath);
    }
}

} // namespace State

namespace Message::Types::Details {
// Load traffic belongs in the informational log.
template <class T> struct BaseLevel<State::LoadState<T>>
{
    static constexpr int value = 10;
};
} // namespace Message::Types::Details

namespace Timeline {
class Object;
}

// The model's load state is compiled once, in Model/RecordArchives.cpp.
// Its registration is defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator State::LoadState<Timeline::Object>::s_registrator;
extern template class State::LoadState<Timeline::Object>;
