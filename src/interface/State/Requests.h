#pragma once

// The four state requests about a document, addressed to the document (the message's `object`, which the state
// controller calls the target). They are delivered to the agents of that document, then to those of every document;
// the project-state controller serves them. Operations outside the listed codes are ignored by the receiver.

#include "Message/Types.h"

namespace Types {
class String;
}

namespace State {

template <class T> struct SaveLoad : Message::Types::Message<T>
{
    // Close: the document goes; its content is let go as before a new project, with no step to undo it.
    enum Operation { Save = 0, Load = 1, Prepare = 2, Ready = 3, Restore = 4, Flush = 5, Close = 6 };

    SaveLoad(const T* target = nullptr, int operation = Save, const Types::String* path = nullptr)
        : Message::Types::Message<T> { target }
        , path(path)
        , operation(operation)
    { }

    // Kept alive by the sender during the delivery; null when the operation needs no path.
    const Types::String* path;
    int operation;
};

template <class T> struct UndoRedo : Message::Types::Message<T>
{
    enum Operation { Undo = 0, Redo = 1, Clear = 2 };

    UndoRedo(const T* target = nullptr, int operation = Undo)
        : Message::Types::Message<T> { target }
        , operation(operation)
    { }

    int operation;
};

template <class T> struct CopyPaste : Message::Types::Message<T>
{
    enum Operation { Copy = 0, Cut = 1, Paste = 2 };

    CopyPaste(const T* target = nullptr, int operation = Copy, long long position = 0)
        : Message::Types::Message<T> { target }
        , operation(operation)
        , position(position)
    { }

    int operation;
    long long position; // milliseconds; read by Paste only
};

template <class T> struct Transaction : Message::Types::Message<T>
{
    enum Operation { Start = 0, Commit = 1, Rollback = 2 };

    Transaction(const T* target = nullptr, int operation = Start)
        : Message::Types::Message<T> { target }
        , operation(operation)
    { }

    int operation;
};

} // namespace State
