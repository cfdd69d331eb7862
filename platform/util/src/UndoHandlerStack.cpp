/*
 * Presents several QUndoStack objects as one undo target: undo, redo and their queries go to the
 * stack on top. A push, a pop or the destruction of the top stack goes through followTop(), which
 * moves the index connection and emits indexChanged. Entries are guarded pointers, and nothing
 * here deletes a stack.
 */
#include "Korrin/Util/UndoHandlerStack.h"

#include <QUndoStack>

#include <algorithm>

namespace Korrin {
namespace Util {

UndoHandlerStack::UndoHandlerStack(QObject* parent)
    : QObject(parent)
{ }

void UndoHandlerStack::push(QUndoStack* stack)
{
    // A null or already listed stack is ignored, so a repeated push does not move it to the top.
    if (!stack || m_stacks.contains(stack))
        return;
    QUndoStack* previous = top();
    m_stacks.append(stack);
    connect(stack, &QObject::destroyed, this, &UndoHandlerStack::stackDestroyed);
    followTop(previous);
}

void UndoHandlerStack::pop()
{
    if (m_stacks.isEmpty())
        return;
    // Read before the removal, because followTop() needs the old top to disconnect it.
    QUndoStack* previous = top();
    if (previous)
        disconnect(previous, &QObject::destroyed, this, &UndoHandlerStack::stackDestroyed);
    m_stacks.removeLast();
    followTop(previous);
}

bool UndoHandlerStack::empty() const
{
    return m_stacks.isEmpty();
}

bool UndoHandlerStack::canUndo() const
{
    const QUndoStack* stack = top();
    return stack && stack->canUndo();
}

bool UndoHandlerStack::canRedo() const
{
    const QUndoStack* stack = top();
    return stack && stack->canRedo();
}

void UndoHandlerStack::undo()
{
    if (QUndoStack* stack = top())
        stack->undo();
}

void UndoHandlerStack::redo()
{
    if (QUndoStack* stack = top())
        stack->redo();
}

void UndoHandlerStack::topIndexChanged(int index)
{
    // Passes on an index only if it comes from the current top.
    if (sender() == top())
        emit indexChanged(index);
}

void UndoHandlerStack::stackDestroyed(QObject*)
{
    // A guarded pointer reads null from the start of its object's destruction: the dying stack is the null entry.
    const bool wasTop = !m_stacks.isEmpty() && m_stacks.last().isNull();
    m_stacks.erase(std::remove_if(m_stacks.begin(), m_stacks.end(),
                       [](const QPointer<QUndoStack>& each) { return each.isNull(); }),
        m_stacks.end());
    // Losing a lower stack leaves the top unchanged, so nothing is announced.
    if (wasTop)
        followTop(nullptr);
}

QUndoStack* UndoHandlerStack::top() const
{
    return m_stacks.isEmpty() ? nullptr : m_stacks.last().data();
}

// Listens to the new top only, and announces its index: the controls that follow undo and redo re-read them.
void UndoHandlerStack::followTop(QUndoStack* previous)
{
    if (previous)
        disconnect(previous, &QUndoStack::indexChanged, this, &UndoHandlerStack::topIndexChanged);
    QUndoStack* now = top();
    if (now)
        connect(now, &QUndoStack::indexChanged, this, &UndoHandlerStack::topIndexChanged, Qt::UniqueConnection);
    // With no stack left the index is -1.
    emit indexChanged(now ? now->index() : -1);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_UndoHandlerStack.cpp"
