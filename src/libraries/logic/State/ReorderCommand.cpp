#include "logic/State/ReorderCommand.h"

namespace State {

template <class F> void Controller::ReorderCommand::forEachReferenced(F f) const
{
    for (const Timings* timings : { &before, &after }) {
        for (auto id = timings->keyBegin(); id != timings->keyEnd(); ++id)
            f(*id);
    }
    for (const Links* links : { &linksBefore, &linksAfter }) {
        for (auto link = links->begin(); link != links->end(); ++link) {
            f(link.key());
            f(link.value().first);
        }
    }
}

Controller::ReorderCommand::ReorderCommand(Controller& controller, const Timeline::Object* target, Timings before,
    Timings after, Links linksBefore, Links linksAfter)
    : QUndoCommand(controller.scheduledCommand(target))
    , controller(controller)
    , target(target)
    , before(std::move(before))
    , after(std::move(after))
    , linksBefore(std::move(linksBefore))
    , linksAfter(std::move(linksAfter))
{
    forEachReferenced([&controller](qint64 id) { controller.retainClip(id); });
}

Controller::ReorderCommand::ReorderCommand(
    Controller& controller, const Timeline::Object* target, Timings before, Timings after)
    : QUndoCommand(controller.scheduledCommand(target))
    , controller(controller)
    , target(target)
    , before(std::move(before))
    , after(std::move(after))
    , movesOnly(true)
{
    forEachReferenced([&controller](qint64 id) { controller.retainClip(id); });
}

Controller::ReorderCommand::~ReorderCommand()
{
    // The files no record names any more are looked for once, not once for each clip the step let go of.
    FileSweep sweep(controller);
    forEachReferenced([this](qint64 id) { controller.releaseClip(id); });
}

void Controller::ReorderCommand::undo()
{
    if (movesOnly)
        controller.move(target, before);
    else
        controller.reorder(target, after, before, linksBefore);
}

void Controller::ReorderCommand::redo()
{
    if (movesOnly)
        controller.move(target, after);
    else
        controller.reorder(target, before, after, linksAfter);
}

} // namespace State
