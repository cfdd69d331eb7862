// State::Controller::ReorderCommand: the undo command of a change of clip placements and links on one timeline,
// adding and removing clips included. It names clips by remembered id and holds a reference on each id's record, so
// a removed clip's archive lives as long as a command can bring it back. A child of the timeline's pending step.
// It keeps the placements before and after of the clips that left, came or moved, and the links before and after of
// the clips whose link the change made, removed or altered, not those of every clip, so that an edit of a few clips on
// a long timeline keeps and gives back what it changed. Undo and redo apply it to the content at the other end of the
// change, whose other placements and links are those at this end.
#pragma once

#include "logic/State/Controller.h"

#include <QUndoCommand>

namespace State {

class Controller::ReorderCommand : public QUndoCommand
{
public:
    ReorderCommand(Controller& controller, const Timeline::Object* target, StepTimings before, StepTimings after,
        LinkChanges links);
    ~ReorderCommand() override;

    void undo() override;
    void redo() override;

private:
    // Every id named holds one reference each time it is named: in the timings before and after, and in the links.
    // Calls `f` with every id the link changes name, as often as they name it.
    template <class F> void forEachLinked(F f) const;
    void retainAll();

    Controller& controller;
    const Timeline::Object* target;
    StepTimings before;
    StepTimings after;
    LinkChanges links;
};

} // namespace State
