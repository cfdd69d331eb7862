#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QUndoStack;

namespace Korrin {
namespace Util {

// The undo stacks that editors register while they edit (the title editor over the player picture) and remove
// afterwards. While one is registered, undo and redo of the application go to the last registered one (the top).
// A registered stack that is destroyed leaves the list by itself. GUI thread only.
class UndoHandlerStack : public QObject
{
    Q_OBJECT
public:
    explicit UndoHandlerStack(QObject* parent = nullptr);

    // Registers a stack as the new top; a null stack or one already registered is ignored.
    void push(QUndoStack* stack);
    // Removes the top; nothing when empty.
    void pop();

    bool empty() const;
    // Of the top; false when empty.
    bool canUndo() const;
    bool canRedo() const;
    // On the top; nothing when empty.
    void undo();
    void redo();

signals:
    // On push and pop (the new top's index, -1 when empty) and on every index change of the top.
    void indexChanged(int index);

private slots:
    void topIndexChanged(int index);
    void stackDestroyed(QObject* stack);

private:
    QUndoStack* top() const;
    void followTop(QUndoStack* previous);

    QList<QPointer<QUndoStack>> m_stacks;
};

} // namespace Util
} // namespace Korrin
