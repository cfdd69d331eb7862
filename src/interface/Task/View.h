#pragma once

#include "Model/ViewBase.h"
#include "Task/Object.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Task::Object>;

namespace Task {

namespace Details {

class ObjectViewBase : protected Message::View<Object>
{
    SPLICERLY_VIEW_BASE(task, Object)
};

} // namespace Details

// Reports which fields of a task changed. The three flags fire only when they turn on.
class View : public Details::ObjectViewBase
{
protected:
    // Replaces the framework's forwarding: taskChanged with three arguments is never called for a task view.
    void changed(const Object* record, const Object* old, const Object* now) override
    {
        if (old->type != now->type)
            typeChanged(record);
        if (old->executor != now->executor)
            executorChanged(record);
        if (old->progress != now->progress) // a NaN counts as a change
            progressChanged(record);
        if (!old->isStarted && now->isStarted)
            isStarted(record);
        if (!old->isCancelled && now->isCancelled)
            isCancelled(record);
        if (!old->isFinished && now->isFinished)
            isFinished(record);
    }
    using Details::ObjectViewBase::changed;

    virtual void typeChanged(const Object* record) { typeChanged(); }
    virtual void executorChanged(const Object* record) { executorChanged(); }
    virtual void progressChanged(const Object* record) { progressChanged(); }
    virtual void isStarted(const Object* record) { isStarted(); }
    virtual void isCancelled(const Object* record) { isCancelled(); }
    virtual void isFinished(const Object* record) { isFinished(); }
    virtual void typeChanged() { }
    virtual void executorChanged() { }
    virtual void progressChanged() { }
    virtual void isStarted() { }
    virtual void isCancelled() { }
    virtual void isFinished() { }
};

} // namespace Task
