#include "logic/State/ReorderCommand.h"

namespace State {

template <class F> void Controller::ReorderCommand::forEachLinked(F f) const
{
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
    retainAll();
}

Controller::ReorderCommand::~ReorderCommand()
{
    // The files no record names any more are looked for once, not once for each clip the step let go of.
    FileSweep sweep(controller);
    for (const Timings* timings : { &before, &after })
        controller.releaseClips(*timings);
    forEachLinked([this](qint64 id) { controller.releaseClip(id); });
}

void Controller::ReorderCommand::retainAll()
{
    for (const Timings* timings : { &before, &after })
        controller.retainClips(*timings);
    forEachLinked([this](qint64 id) { controller.retainClip(id); });
}

void Controller::ReorderCommand::undo()
{
    controller.reorder(target, after, before, linksBefore);
}

void Controller::ReorderCommand::redo()
{
    controller.reorder(target, before, after, linksAfter);
}

} // namespace State
