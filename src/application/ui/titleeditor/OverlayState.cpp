/*
 * Moves one title state on and off a stack held by reference, which therefore has to outlive the
 * commands.
 */
#include "OverlayState.h"

OverlayStateCommand::OverlayStateCommand(QStack<State>& stack, State state, Apply apply)
    : m_stack(stack)
    , m_state(std::move(state))
    , m_apply(std::move(apply))
{ }

OverlayStateCommand::~OverlayStateCommand() = default;

void OverlayStateCommand::redo()
{
    // On an empty stack there is no state to switch from, so the state is only pushed.
    if (m_apply && !m_stack.isEmpty())
        m_apply(m_stack.top(), m_state);
    m_stack.push(m_state);
}

void OverlayStateCommand::undo()
{
    m_stack.pop();
    if (m_apply && !m_stack.isEmpty())
        m_apply(m_state, m_stack.top());
}
