#pragma once

#include "Overlay/Preset.h"

#include <QSharedPointer>
#include <QStack>
#include <QUndoCommand>

#include <boost/function.hpp>

#include <map>

// A snapshot of a whole title edit: the preset's own fields (its item list always empty), the scene time, the
// duration shown in the time field, and the items by number, counted from 1 in the preset's list order. A value:
// copies are deep.
struct OverlayState
{
    Overlay::Preset preset;
    qint64 sceneTime = 0; // ms, the edited clip's start
    qint64 duration = 0; // ms
    std::map<int, Overlay::Item> items;
};

// One undo step of a title edit: it switches the shown state from the one below it on the state stack to the one it
// introduced. Redo shows its state and pushes it; undo pops it and shows the state below. The first redo, run by
// QUndoStack::push, only records, since the title editor's load guard is held then.
class OverlayStateCommand : public QUndoCommand
{
public:
    using State = QSharedPointer<OverlayState>;
    using Apply = boost::function<void(const State& from, const State& to)>;

    OverlayStateCommand(QStack<State>& stack, State state, Apply apply);
    ~OverlayStateCommand() override;

    void undo() override;
    void redo() override;

private:
    QStack<State>& m_stack;
    State m_state;
    Apply m_apply;
};
