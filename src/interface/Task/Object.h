#pragma once

#include "Types/Archived.h"

namespace Task {

// One background job: its kind, its executor, its progress and its start, cancel and finish flags. The task
// controller owns the record and deletes the executor with it; the part that needs the work adds the record with type
// and executor set and starts it by turning isStarted on. The executor runs on a pool thread and reaches the owner
// only through its reporter; the record itself stays on the GUI thread. A run-time record: archives hold an empty
// body, only the log shows fields.
class Object : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Object, "Task")

public:
    class Base
    {
    public:
        virtual ~Base() = default;
    };

    // Thrown by a reporter to unwind the executor of a cancelled task; the task runner catches it.
    class Cancelled
    {
    };

    class Reporter : public Base
    {
    public:
        // Progress from 0.0 to 1.0; throws Cancelled once the task has been cancelled.
        virtual void report(double progress) = 0;
    };

    class Executor : public Base
    {
    public:
        template <class T> class Factory
        {
        public:
            virtual ~Factory() = default;
            // A new executor, owned by the caller.
            virtual T* create() = 0;
        };

        virtual void execute() = 0;
        // An executor that reports progress overrides this one.
        virtual void execute(Reporter* reporter) { execute(); }
    };

    enum Type { Decoding = 0, Opening = 1, Playing = 2 }; // chooses the thread pool

    int type = Playing;
    Executor* executor = nullptr; // not owned by the record
    double progress = 0.0; // 0.0 to 1.0
    bool isStarted = false;
    bool isCancelled = false;
    bool isFinished = false; // the executor has returned
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "type", type);
        archive.formatter().write(Serialize::Name { "executor", &executor });
        archive.formatter().write(static_cast<const void*>(executor));
        Types::Archived::field(archive, "progress", progress);
        Types::Archived::field(archive, "isStarted", isStarted);
        Types::Archived::field(archive, "isCancelled", isCancelled);
        Types::Archived::field(archive, "isFinished", isFinished);
    }
}

} // namespace Task
