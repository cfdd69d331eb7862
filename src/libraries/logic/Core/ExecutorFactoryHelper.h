// Core::ExecutorFactoryHelper<F, T>: a Task::Object::Executor::Factory<T> whose create() calls a member function of a
// factory object, so one factory class can serve several executor interfaces.
#pragma once

#include "Task/Object.h"

namespace Core {

template <class F, class T> class ExecutorFactoryHelper : public Task::Object::Executor::Factory<T>
{
public:
    typedef T* (F::*Method)();

    ExecutorFactoryHelper(F* factory, Method method)
        : factory(factory)
        , method(method)
    { }

    T* create() override { return (factory->*method)(); }

private:
    F* factory;
    Method method;
};

} // namespace Core
