#include "logic/State/ReorderCommand.h"

namespace State {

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
    for (qint64 id : referenced())
        controller.retainClip(id);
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
    for (qint64 id : referenced())
        controller.retainClip(id);
}

Controller::ReorderCommand::~ReorderCommand()
{
    // The files no record names any more are looked for once, not once for each clip the step let go of.
    FileSweep sweep(controller);
    for (qint64 id : referenced())
        controller.releaseClip(id);
}

QList<qint64> Controller::ReorderCommand::referenced() const
{
    QList<qint64> ids = before.keys() + after.keys();
    for (const Links* links : { &linksBefore, &linksAfter }) {
        for (auto link = links->begin(); link != links->end(); ++link)
            ids << link.key() << link.value().first;
    }
    return ids;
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
