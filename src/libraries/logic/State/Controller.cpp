/*
 * Every timeline has an engine here with its undo stack, save state and the records that mirror
 * this state. Edits attach their commands to the step from scheduledCommand;
 * commitScheduledCommands pushes that step when the event loop comes round, or earlier when an
 * undo, redo or the end of a transaction asks for it. updateState then works out the engine's
 * state, and syncSlaveStates copies it into the records that differ. When a timeline goes, its
 * engine leaves the map at once but is deleted later.
 */
#include "logic/State/Controller.h"

#include "logic/State/Engine.h"
#include "logic/State/LoadEngine.h"
#include "logic/State/MessageHelper.h"

#include <QFileInfo>
#include <QTimer>
#include <QUndoStack>

#include <glog/logging.h>

namespace State {

namespace {

// Has to compare the same fields that copyState copies: one missing here could change without the
// records being told.
bool sameState(const State::Object<Timeline::Object>& a, const State::Object<Timeline::Object>& b)
{
    return a.target == b.target && a.savePath == b.savePath && a.autoSavePath == b.autoSavePath
        && a.canUndo == b.canUndo && a.canRedo == b.canRedo && a.canPaste == b.canPaste && a.isSaved == b.isSaved
        && a.isAutoSaved == b.isAutoSaved && a.saveFailure == b.saveFailure
        && a.autoSaveFailurePath == b.autoSaveFailurePath && a.autoSaveFailure == b.autoSaveFailure;
}

void copyState(State::Object<Timeline::Object>& to, const State::Object<Timeline::Object>& from)
{
    to.target = from.target;
    to.savePath = from.savePath;
    to.autoSavePath = from.autoSavePath;
    to.canUndo = from.canUndo;
    to.canRedo = from.canRedo;
    to.canPaste = from.canPaste;
    to.isSaved = from.isSaved;
    to.isAutoSaved = from.isAutoSaved;
    to.saveFailure = from.saveFailure;
    to.autoSaveFailurePath = from.autoSaveFailurePath;
    to.autoSaveFailure = from.autoSaveFailure;
}

} // namespace

Controller::Controller()
    : Message::Details::Agent("State::Controller", true)
    , receiver(new MessageHelper(*this))
    , scheduler(this, &Controller::commitScheduledCommands, 0)
    , clock([] { return QDateTime::currentDateTimeUtc(); })
{
    TimelineView::observeAllNewObjects(true);
    StateView::ownAllNewObjects(true);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("autosaveTimer"));
    // The tick itself waits for a turn of the event loop: a tick that fell due during a long edit would otherwise
    // take its snapshot before the window reads the input and paints what waited behind the edit.
    auto* turn = new QTimer(this);
    turn->setSingleShot(true);
    // Starting a timer that is already running restarts it, so ticks that come close together lead
    // to one call of periodic.
    turn->setInterval(0);
    connect(timer, &QTimer::timeout, turn, qOverload<>(&QTimer::start));
    connect(turn, &QTimer::timeout, this, &Controller::periodic);
    timer->start(100);
}

Controller::~Controller()
{
    // Loads still waiting for answers are discarded before anything they would swap into goes.
    while (!loads.isEmpty()) {
        LoadEngine* load = loads.first();
        load->abandon();
        delete load;
    }
    // Being a local, the sweep ends after the engines, their undo stacks and the receiver have
    // been deleted.
    FileSweep sweep(*this);
    qDeleteAll(dying);
    dying.clear();
    qDeleteAll(engines);
    engines.clear();
    delete receiver;
}

Controller::Engine* Controller::engine(const Timeline::Object* timeline) const
{
    // Null and unknown timelines both give null, and the lookup adds no entry; the callers test
    // for it and do nothing.
    return timeline ? engines.value(timeline, nullptr) : nullptr;
}

QUndoStack* Controller::undoStack(const Timeline::Object* timeline) const
{
    const Engine* found = engine(timeline);
    return found ? found->stack : nullptr;
}

void Controller::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

void Controller::timelineAdded(const Timeline::Object* timeline)
{
    auto* created = new Engine(timeline);
    // In the map before observing begins, so that anything the observers report can already find
    // its engine.
    engines.insert(timeline, created);
    videoObserve(timeline);
    audioObserve(timeline);

    // An autosave left behind by an earlier run: next to the most recent project, else the projects folder's own.
    for (const QString& candidate : { savePath2autoSavePath(lastProject), savePath2autoSavePath({}) }) {
        // isFile turns down a missing path as well as a folder. The first hit ends the search, so
        // an autosave beside the last project hides one in the projects folder.
        if (candidate.endsWith("autosave.zvrj") && QFileInfo(candidate).isFile()) {
            created->autoSavePath = candidate;
            updateState(timeline);
            break;
        }
    }
}

void Controller::timelineRemoved(const Timeline::Object* timeline)
{
    videoForget(timeline);
    audioForget(timeline);
    // From here on engine() gives null for this timeline, so late calls about it have no effect.
    Engine* gone = engines.take(timeline);
    if (!gone)
        return;
    // The records belong to others and stay; they just lose their target.
    for (const State::Object<Timeline::Object>* record : gone->slaves) {
        auto chain = StateView::change(record);
        chain.value->target = nullptr;
    }
    // The engine's commands may still release remembered clips: the controller deletes it if it goes first.
    dying.append(gone);
    connect(gone, &QObject::destroyed, this, [this, gone] { dying.removeOne(gone); });
    gone->deleteLater();
}

void Controller::addRequested(State::Object<Timeline::Object>* record)
{
    if (Engine* found = engine(record->target)) {
        // Filled in before the record is passed on, so it starts out with the current state and
        // not with defaults.
        copyState(*record, found->state);
        found->slaves.insert(record);
    }
    StateView::addRequested(record);
}

void Controller::removeRequested(State::Object<Timeline::Object>* record)
{
    // Taken out first, since syncSlaveStates would otherwise go on changing a record that has been
    // removed.
    if (Engine* found = engine(record->target))
        found->slaves.remove(record);
    StateView::removeRequested(record);
}

void Controller::changeRequested(State::Object<Timeline::Object>*, State::Object<Timeline::Object>*)
{
    // Only this controller writes state records.
}

void Controller::updateState(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    found->state.canUndo = found->stack->canUndo();
    found->state.canRedo = found->stack->canRedo();
    found->state.canPaste = !found->clipboard.clips.isEmpty();
    // An empty path, or a failure flag that is not set, is shown as null. isSaved and isAutoSaved
    // are not worked out here and keep their values.
    found->state.savePath = found->savePath.isEmpty() ? nullptr : &found->savePath;
    found->state.autoSavePath = found->autoSavePath.isEmpty() ? nullptr : &found->autoSavePath;
    found->state.saveFailure = found->saveFailed ? &found->saveFailure : nullptr;
    found->state.autoSaveFailurePath = found->autoSaveFailing ? &found->autoSaveFailurePath : nullptr;
    found->state.autoSaveFailure = found->autoSaveFailing ? &found->autoSaveFailure : nullptr;
    syncSlaveStates(timeline);
}

void Controller::syncSlaveStates(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    for (const State::Object<Timeline::Object>* record : found->slaves) {
        // Records already up to date are skipped, so calling this without a real difference sends
        // no change.
        if (sameState(*record, found->state))
            continue;
        auto chain = StateView::change(record);
        copyState(*chain.value, found->state);
    }
}

// All commands created before the step is pushed share it: three clips changed by one handler
// become three children and a single undo. The pointer is good for parenting at once, not for
// keeping, as the undo stack owns the step after the push.
QUndoCommand* Controller::scheduledCommand(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return nullptr;
    if (!found->pending) {
        found->pending = new QUndoCommand;
        // Posted just once per step. If the wake-up falls into a transaction the step stays
        // pending, and transactionCommit pushes it.
        scheduler.post();
    }
    return found->pending;
}

void Controller::commitScheduledCommands()
{
    for (Engine* each : engines) {
        // This covers every timeline, not one: an undo in one timeline also commits the steps
        // waiting in the others.
        if (each->inTransaction || !each->pending)
            continue;
        Guard guarded(guard);
        FileSweep sweep(*this); // the push drops the steps that were undone
        QUndoCommand* step = each->pending;
        // Cleared before the push, because the stack then owns the step, and a command created
        // meanwhile must start a new one.
        each->pending = nullptr;
        // The push runs the step's redo, which the guard turns into nothing: the changes have already happened.
        each->stack->push(step);
        updateState(each->target);
    }
}

void Controller::markAsDirty(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    if (found->inTransaction)
        found->dirtyDuringTransaction = true;
    else
        changeSaveState(timeline, found->savePath, false, false);
}

void Controller::transactionStart(const Timeline::Object* timeline)
{
    if (Engine* found = engine(timeline)) {
        // A flag and not a counter: the first commit or rollback ends the transaction, however
        // many starts came before it.
        found->inTransaction = true;
        found->dirtyDuringTransaction = false;
    }
}

void Controller::transactionCommit(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    // Has to be first. While it is set, markAsDirty would merely note the change again and
    // commitScheduledCommands would pass over this engine.
    found->inTransaction = false;
    if (found->dirtyDuringTransaction)
        markAsDirty(timeline);
    commitScheduledCommands();
}

void Controller::transactionRollback(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    // The step has not been on the stack, so it is undone directly; QUndoCommand undoes its
    // children in reverse order.
    if (QUndoCommand* step = found->pending) {
        FileSweep sweep(*this);
        // Each child undoes its change under the guard; the hooks only note the transaction as dirty.
        step->undo();
        found->pending = nullptr;
        delete step;
    }
    // Cleared last, so that the undo above still counts as part of the transaction. The dirty note
    // it leaves is reset by the next transactionStart.
    found->inTransaction = false;
}

void Controller::undo(const Timeline::Object* timeline)
{
    // An edit made just before may still be pending; pushed now, it is the step that gets undone
    // and not the one before it.
    commitScheduledCommands();
    if (QUndoStack* stack = undoStack(timeline)) {
        stack->undo();
        updateState(timeline);
    }
}

void Controller::redo(const Timeline::Object* timeline)
{
    // Pushing a pending edit discards the undone steps, so a redo right after a new edit finds
    // nothing to do.
    commitScheduledCommands();
    if (QUndoStack* stack = undoStack(timeline)) {
        stack->redo();
        updateState(timeline);
    }
}

void Controller::nodo(const Timeline::Object* timeline)
{
    // The pending step is pushed first so that it is cleared along with the rest.
    commitScheduledCommands();
    if (QUndoStack* stack = undoStack(timeline)) {
        FileSweep sweep(*this);
        stack->clear();
        updateState(timeline);
    }
}

void Controller::flushUndoStack(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    FileSweep sweep(*this);
    found->stack->clear();
    // Unlike nodo, this drops the pending step without pushing it. The edits themselves stay in
    // the timeline, and a wake-up already posted finds nothing to commit.
    delete found->pending;
    found->pending = nullptr;
}

} // namespace State

#include "logic/State/moc_Controller.cpp"
