// Media::BaseProvider: the bookkeeping that the file provider and the decoded stream providers share: which engine
// serves which object, and which executors run for which engine. An engine type names its object in its first
// member; `clearObject(engine)` (found next to the engine) empties it when the engine is detached.
// GUI thread only.
#pragma once

#include "logic/Media/Controller.h"

#include <map>
#include <set>

namespace Media {

template <class Engine, class T, class Executor> class BaseProvider
{
public:
    explicit BaseProvider(Controller& controller)
        : controller(controller)
    { }
    virtual ~BaseProvider() = default;

    // The executor has ended (or was cancelled): it leaves the maps.
    void finalize(Executor* executor)
    {
        const auto found = executors.find(executor);
        if (found == executors.end())
            return;
        Engine* engine = found->second;
        executors.erase(found);
        const auto running = engineExecutors.find(engine);
        if (running != engineExecutors.end()) {
            running->second.erase(executor);
            if (running->second.empty())
                engineExecutors.erase(running);
        }
    }

    // The object's engine stops serving it; every executor still running for it is cancelled. The engine stays in
    // the engine map until its owner deletes it.
    void detachEngine(const T* object)
    {
        const auto found = objects.find(object);
        if (found == objects.end())
            return;
        Engine* engine = found->second;
        clearObject(*engine);
        engines[engine] = nullptr;
        objects.erase(found);
        cancel(engine);
    }

    void cancel(Engine* engine)
    {
        const auto running = engineExecutors.find(engine);
        if (running == engineExecutors.end())
            return;
        const std::set<Executor*> copy = running->second;
        for (Executor* executor : copy) {
            controller.cancel(executor);
            finalize(executor);
        }
    }

    bool isListed(Executor* executor) const { return executors.count(executor) != 0; }
    // A running executor or any attached object keeps the controller busy.
    bool hasWork() const { return !executors.empty() || !objects.empty(); }

protected:
    // Records the executor for the engine and starts it as a task.
    void run(Engine* engine, Executor* executor)
    {
        executors[executor] = engine;
        engineExecutors[engine].insert(executor);
        controller.start(executor);
    }

    Controller& controller;
    std::map<Engine*, const T*> engines; // null once detached while the engine still lives
    std::map<const T*, Engine*> objects;
    std::map<Executor*, Engine*> executors;
    std::map<Engine*, std::set<Executor*>> engineExecutors;
};

} // namespace Media
