// State::Controller::Engine: the project state of one timeline: its undo stack and pending undo step, its clipboard,
// its save and autosave paths and the master state record that the controller copies into the published records.
// Owned by the controller; it owns its stack (and every command on it) and the pending step until it is pushed.
#pragma once

#include "logic/State/Controller.h"

#include "Types/String.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <memory>

namespace Serialize {
class ArchiveTape;
}

namespace State {

class Controller::Engine : public QObject
{
public:
    explicit Engine(const Timeline::Object* target);
    ~Engine() override;

    const Timeline::Object* target;
    QUndoStack* stack;
    QUndoCommand* pending = nullptr;
    Clipboard clipboard;
    Types::String savePath;
    Types::String autoSavePath;
    // Whether the last save failed, and why; whether the autosave fails, the file it was to write and why.
    bool saveFailed = false;
    Types::String saveFailure;
    bool autoSaveFailing = false;
    Types::String autoSaveFailurePath;
    Types::String autoSaveFailure;
    QDateTime stamp;
    // The autosave being written, if any; and the count of the changes that left the project not autosaved, which
    // tells whether the project changed after its snapshot.
    std::unique_ptr<AutoSaveWrite> autoSaving;
    quint64 revision = 0;
    // The last autosave's snapshot, whose memory the next one reuses.
    std::unique_ptr<Serialize::ArchiveTape> spareSnapshot;
    State::Object<Timeline::Object> state;
    QSet<const State::Object<Timeline::Object>*> slaves;
    bool inTransaction = false;
    bool dirtyDuringTransaction = false;
};

} // namespace State
