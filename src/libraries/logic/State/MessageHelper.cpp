/*
 * Turns each state request into one direct call on the controller. Every overload first asks
 * known() whether the controller has an engine for the addressed timeline and returns if it has
 * none; otherwise it switches on the operation code. The calls run inside the message delivery,
 * and nothing is kept here between two messages.
 */
#include "logic/State/MessageHelper.h"

#include "Types/String.h"

#include <glog/logging.h>

namespace State {

Controller::MessageHelper::MessageHelper(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{
    // A null timeline subscribes to requests about any timeline, so each handler has to check the
    // addressed one itself. The cast gives the bare null the object type.
    subscribe(static_cast<const Timeline::Object*>(nullptr));
}

// Has to come before any controller call in a handler, since the timeline is passed on unchecked
// after it.
bool Controller::MessageHelper::known(const Timeline::Object* timeline) const
{
    if (controller.engine(timeline))
        return true;
    LOG(WARNING) << "State::Controller: a state request about a timeline without project state is ignored";
    return false;
}

void Controller::MessageHelper::notify(const SaveLoad<Timeline::Object>& message)
{
    const Timeline::Object* target = message.object;
    if (!known(target))
        return;
    // The sender keeps the path alive only during the delivery.
    const Types::String path = message.path ? *message.path : Types::String();
    // A null path has become the empty string by now, so save and load receive a string either
    // way; the other operations do not use it.
    switch (message.operation) {
    case SaveLoad<Timeline::Object>::Save:
        controller.save(target, path);
        break;
    case SaveLoad<Timeline::Object>::Load:
        controller.load(target, path);
        break;
    case SaveLoad<Timeline::Object>::Prepare:
        controller.prepare(target);
        break;
    case SaveLoad<Timeline::Object>::Ready:
        controller.ready(target);
        break;
    case SaveLoad<Timeline::Object>::Restore:
        controller.restore(target);
        break;
    case SaveLoad<Timeline::Object>::Flush:
        controller.flush(target);
        break;
    case SaveLoad<Timeline::Object>::Close:
        controller.close(target);
        break;
    default:
        break;
    }
}

void Controller::MessageHelper::notify(const UndoRedo<Timeline::Object>& message)
{
    if (!known(message.object))
        return;
    switch (message.operation) {
    case UndoRedo<Timeline::Object>::Undo:
        controller.undo(message.object);
        break;
    case UndoRedo<Timeline::Object>::Redo:
        controller.redo(message.object);
        break;
    case UndoRedo<Timeline::Object>::Clear:
        controller.nodo(message.object);
        break;
    default:
        break;
    }
}

void Controller::MessageHelper::notify(const CopyPaste<Timeline::Object>& message)
{
    if (!known(message.object))
        return;
    switch (message.operation) {
    case CopyPaste<Timeline::Object>::Copy:
        controller.copy(message.object);
        break;
    case CopyPaste<Timeline::Object>::Cut:
        controller.cut(message.object);
        break;
    case CopyPaste<Timeline::Object>::Paste:
        // Only a paste reads the position in the message; copy and cut pass on the timeline alone.
        controller.paste(message.object, message.position);
        break;
    default:
        break;
    }
}

void Controller::MessageHelper::notify(const Transaction<Timeline::Object>& message)
{
    if (!known(message.object))
        return;
    // No open transaction is tracked here: a commit without a start is passed on like any other
    // request.
    switch (message.operation) {
    case Transaction<Timeline::Object>::Start:
        controller.transactionStart(message.object);
        break;
    case Transaction<Timeline::Object>::Commit:
        controller.transactionCommit(message.object);
        break;
    case Transaction<Timeline::Object>::Rollback:
        controller.transactionRollback(message.object);
        break;
    default:
        break;
    }
}

} // namespace State
