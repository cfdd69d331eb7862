/*
 * Applies a recorded change in either direction through one controller call. Construction retains
 * every id named in the timings and links, and destruction releases the same ids. The counts match
 * only while these fields stay unchanged in between.
 */
#include "logic/State/ReorderCommand.h"

namespace State {

template <class F> void Controller::ReorderCommand::forEachLinked(F f) const
{
    // A link moved from master 5 to 8 on slave 3 yields 3, 5, 8; a new link has no earlier master
    // and yields 3, 8.
    for (const LinkChange& change : links) {
        f(change.slave);
        for (const LinkEnd* end : { &change.before, &change.after }) {
            if (end->master)
                f(end->master);
        }
    }
}

Controller::ReorderCommand::ReorderCommand(
    Controller& controller, const Timeline::Object* target, StepTimings before, StepTimings after, LinkChanges links)
    : QUndoCommand(controller.scheduledCommand(target))
    , controller(controller)
    , target(target)
    , before(std::move(before))
    , after(std::move(after))
    , links(std::move(links))
{
    retainAll();
}

Controller::ReorderCommand::~ReorderCommand()
{
    // The files no record names any more are looked for once, not once for each clip the step let go of.
    FileSweep sweep(controller);
    for (const StepTimings* timings : { &before, &after })
        controller.releaseClips(*timings);
    forEachLinked([this](qint64 id) { controller.releaseClip(id); });
}

void Controller::ReorderCommand::retainAll()
{
    for (const StepTimings* timings : { &before, &after })
        controller.retainClips(*timings);
    forEachLinked([this](qint64 id) { controller.retainClip(id); });
}

void Controller::ReorderCommand::undo()
{
    // The placements being left come first, then those to reach; the member pointer picks the
    // matching end of each link.
    controller.reorder(target, after, before, links, &LinkChange::before);
}

void Controller::ReorderCommand::redo()
{
    controller.reorder(target, before, after, links, &LinkChange::after);
}

} // namespace State
