#include "logic/State/Engine.h"

#include "logic/State/AutoSaveWrite.h"

#include "serialize/ArchiveTape.h"

#include <QUndoStack>

namespace State {

Controller::Engine::Engine(const Timeline::Object* target)
    : target(target)
    , stack(new QUndoStack)
    , stamp(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
    state.target = target;
    state.isSaved = true;
    state.isAutoSaved = true;
}

Controller::Engine::~Engine()
{
    // The stack's commands release their references to remembered clips while the controller is still whole.
    delete stack;
    delete pending;
}

} // namespace State
