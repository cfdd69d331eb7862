/*
 * Checks a stack of QUndoStacks in which the top one alone answers undo and redo. The tests push
 * commands into the inner stacks directly and watch how their indices move, and a signal spy
 * records the index reported at each change. The handler stack doesn't own what is pushed: the
 * inner stacks are locals here, and one is destroyed while still registered.
 */
#include "Korrin/Util/UndoHandlerStack.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

using namespace Korrin::Util;

namespace {

// The QUndoStack that gets the command owns it. The base class's undo and redo do nothing, so only
// the stack's index shows what happened.
QUndoCommand* step(const char* text)
{
    return new QUndoCommand(QString::fromLatin1(text));
}

QList<int> indices(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& arguments : spy)
        result << arguments.at(0).toInt();
    return result;
}

TEST(UndoHandlerStack, EmptyCanNeitherUndoNorRedo)
{
    UndoHandlerStack handlers;
    EXPECT_TRUE(handlers.empty());
    EXPECT_FALSE(handlers.canUndo());
    EXPECT_FALSE(handlers.canRedo());
    // With no top stack these three must do nothing.
    handlers.undo();
    handlers.redo();
    handlers.pop();
    EXPECT_TRUE(handlers.empty());
}

TEST(UndoHandlerStack, TheTopStackUndoesAndRedoes)
{
    UndoHandlerStack handlers;
    QUndoStack below;
    below.push(step("below"));
    QUndoStack top;
    handlers.push(&below);
    handlers.push(&top);
    EXPECT_FALSE(handlers.empty());
    EXPECT_FALSE(handlers.canUndo()); // the top has nothing, whatever lies below

    top.push(step("one"));
    top.push(step("two"));
    EXPECT_TRUE(handlers.canUndo());
    handlers.undo();
    EXPECT_EQ(top.index(), 1);
    EXPECT_EQ(below.index(), 1);
    EXPECT_TRUE(handlers.canRedo());
    handlers.redo();
    EXPECT_EQ(top.index(), 2);

    handlers.pop();
    EXPECT_TRUE(handlers.canUndo()); // back to the one below
    handlers.undo();
    EXPECT_EQ(below.index(), 0);
}

TEST(UndoHandlerStack, IndexChangesOnPushPopAndEveryChangeOfTheTopOnly)
{
    UndoHandlerStack handlers;
    QSignalSpy spy(&handlers, &UndoHandlerStack::indexChanged);
    QUndoStack first;
    QUndoStack second;
    handlers.push(&first);
    EXPECT_EQ(indices(spy), QList<int> { 0 });
    first.push(step("a"));
    EXPECT_EQ(indices(spy), (QList<int> { 0, 1 }));
    handlers.push(&second);
    first.push(step("b")); // no longer the top: not heard
    second.push(step("c"));
    handlers.undo();
    // The last three entries are those of second: 0 when pushed, 1 after "c" and 0 after the undo.
    EXPECT_EQ(indices(spy), (QList<int> { 0, 1, 0, 1, 0 }));
    handlers.pop();
    EXPECT_EQ(indices(spy).last(), 2); // the first stack's index
    handlers.pop();
    // -1 says that no stack is left, as 0 is a real index.
    EXPECT_EQ(indices(spy).last(), -1);
    EXPECT_TRUE(handlers.empty());
}

TEST(UndoHandlerStack, ADestroyedStackLeavesByItself)
{
    UndoHandlerStack handlers;
    QUndoStack below;
    auto top = std::make_unique<QUndoStack>();
    handlers.push(&below);
    handlers.push(top.get());
    handlers.push(top.get()); // registered once
    QSignalSpy spy(&handlers, &UndoHandlerStack::indexChanged);
    // below becomes the top again and its index, 0, is reported once. A second entry for top would
    // need one more pop further down.
    top.reset();
    EXPECT_EQ(indices(spy), QList<int> { 0 });
    handlers.pop();
    EXPECT_TRUE(handlers.empty());
}

} // namespace
