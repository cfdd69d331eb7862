#pragma once

#include "Types/Archived.h"

namespace Types {
class String;
}

namespace State {

// The document state of one document: where it is saved and autosaved, whether undo, redo and paste are possible and
// whether its content is stored. The project-state controller owns these records and keeps every record of a document
// equal; everybody else only reads them. A run-time record: archives hold an empty body, only the log shows fields.
template <class T> class Object : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED_TEMPLATE(Object, "State")

public:
    const T* target = nullptr;
    // Paths point at strings the owner keeps; null means no path. Two records hold one path exactly when they hold
    // the same pointer.
    const Types::String* savePath = nullptr;
    const Types::String* autoSavePath = nullptr;
    bool canUndo = false;
    bool canRedo = false;
    bool canPaste = false;
    bool isSaved = false;
    bool isAutoSaved = false; // stored in the save file or in the autosave file
    // Why the last save failed, in the system's words; null since a save that succeeded.
    const Types::String* saveFailure = nullptr;
    // While the autosave cannot be written: the file it was to write and why, in the system's words; null since an
    // autosave that succeeded.
    const Types::String* autoSaveFailurePath = nullptr;
    const Types::String* autoSaveFailure = nullptr;
};

template <class T> template <class Archive> void Object<T>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "target", target);
        Types::Archived::field(archive, "savePath", savePath);
        Types::Archived::field(archive, "autoSavePath", autoSavePath);
        Types::Archived::field(archive, "canUndo", canUndo);
        Types::Archived::field(archive, "canRedo", canRedo);
        Types::Archived::field(archive, "canPaste", canPaste);
        Types::Archived::field(archive, "isSaved", isSaved);
        Types::Archived::field(archive, "isAutoSaved", isAutoSaved);
        Types::Archived::field(archive, "saveFailure", saveFailure);
        Types::Archived::field(archive, "autoSaveFailurePath", autoSaveFailurePath);
        Types::Archived::field(archive, "autoSaveFailure", autoSaveFailure);
    }
}

} // namespace State

namespace Timeline {
class Object;
}

// The model's document state is compiled once, in Model/RecordArchives.cpp.
// Its registration is defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator State::Object<Timeline::Object>::s_registrator;
extern template class State::Object<Timeline::Object>;
