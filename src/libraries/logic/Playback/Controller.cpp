/*
 * Drives one player core per playback object through a stage machine. Hooks for changed objects,
 * the consumers and finished tasks only adjust an engine's flags or stage; tryStateChange then
 * takes the next step, either directly or on the scheduler's next pass. Work on the core goes out
 * as a task, and while an engine has one in runningTasks its stage stands still until isFinished
 * picks the matching finish method. Three flags steer the way back down the stages: upToDate,
 * streamsHanded and observing, with renderersBound deciding whether the core itself is replaced.
 */
#include "logic/Playback/Controller.h"

#include "logic/Playback/Consumers.h"
#include "logic/Playback/Engine.h"

#include <glog/logging.h>

#include <vector>

namespace Playback {

namespace {

using State = Playback::Object::State;

bool isStep(State state)
{
    return state == State::StepForward || state == State::StepBack;
}

} // namespace

Controller::Controller(Task::Object::Executor::Factory<Creator>* creators,
    Task::Object::Executor::Factory<Updater>* updaters, Task::Object::Executor::Factory<Destroyer>* destroyers)
    : Message::Details::Agent("Playback::Controller", true)
    , scheduler(this, &Controller::scheduled, 0)
    , creators(creators)
    , updaters(updaters)
    , destroyers(destroyers)
{
    Message::View<Playback::Object>::ownAllNewObjects(true);
    // The consumers take a reference to this controller, so they are made in the body, when the
    // engine maps and the scheduler already exist.
    videoRenderConsumer = new VideoRenderConsumer(*this);
    audioRenderConsumer = new AudioRenderConsumer(*this);
    videoStreamConsumer = new VideoStreamConsumer(*this);
    audioStreamConsumer = new AudioStreamConsumer(*this);
}

Controller::~Controller()
{
    // The consumers look engines up through the controller, so they are deleted here, while the
    // maps are still alive, and not left to outlast them.
    delete videoStreamConsumer;
    delete audioStreamConsumer;
    delete videoRenderConsumer;
    delete audioRenderConsumer;
    if (!liveEngines.empty()) {
        // The application waits for isIdle() before it gets here. Engines still alive are cut off from their
        // renderers; their players keep them, so they are left rather than freed under running threads.
        LOG(WARNING) << agentName() << ": " << liveEngines.size() << " playback engines still alive at exit";
        for (const auto& entry : liveEngines)
            entry.first->shutDown();
    }
}

Controller::Engine* Controller::engineOf(const Playback::Object* playback) const
{
    const auto found = engines.find(playback);
    return found == engines.end() ? nullptr : found->second;
}

// Marks collect in a set, so several changes before the next pass cost one run of the stage
// machine for the engine.
void Controller::markDirty(Engine* engine)
{
    dirtyEngines.insert(engine);
    scheduler.post();
}

// Hooks

void Controller::playbackAdded(const Playback::Object* playback)
{
    if (liveEngines.empty())
        updateBusyState();
    auto* engine = new Engine(*this, playback);
    engines[playback] = engine;
    liveEngines[engine] = playback;
    // This is the controller's own reference; cleanUp gives it back once the engine is back at
    // NoPlayer without a playback.
    engine->AddRef();
    markDirty(engine);
}

void Controller::playbackRemoved(const Playback::Object* playback)
{
    Engine* engine = engineOf(playback);
    if (!engine)
        return;
    // The object leaves the maps at once, but the engine stays in liveEngines with a null
    // playback. rendererChanged lowers all the flags, so the stage machine walks it down through
    // release and destruction to cleanUp. Code that runs for an engine must therefore cope with a
    // null playback.
    engines.erase(playback);
    liveEngines[engine] = nullptr;
    engine->playback = nullptr;
    rendererChanged(engine);
}

void Controller::playbackChanged(
    const Playback::Object* playback, const Playback::Object* old, const Playback::Object* now)
{
    if (now->state == State::Playing && old->state != State::Playing) {
        // The others are collected first and stopped afterwards, so that whatever the state
        // changes set off cannot disturb the loop over engines.
        std::vector<const Playback::Object*> playing;
        for (const auto& entry : engines) {
            if (entry.first != playback && entry.first->state == State::Playing)
                playing.push_back(entry.first);
        }
        for (const Playback::Object* other : playing)
            playbackChange(other).value->state = State::Stopped;
    }
    Playback::View::playbackChanged(playback, old, now);
}

void Controller::videoChanged(const Playback::Object* playback)
{
    if (Engine* engine = engineOf(playback))
        mediaChanged(engine);
}

void Controller::audioChanged(const Playback::Object* playback)
{
    if (Engine* engine = engineOf(playback))
        mediaChanged(engine);
}

void Controller::positionChanged(const Playback::Object* playback)
{
    if (Engine* engine = engineOf(playback))
        positionChanged(engine);
}

void Controller::stateChanged(const Playback::Object* playback)
{
    if (Engine* engine = engineOf(playback))
        stateChanged(engine);
}

// Each flag undoes one stage. For a playing engine, streamsHanded forces a release out of
// StreamsOccupied, upToDate leads on from StreamsReleased to StreamsObserved, and observing drops
// the records there and falls back to PlayerCreated, from where the new media are requested. The
// core survives this, because renderersBound stays set.
void Controller::mediaChanged(Engine* engine)
{
    engine->upToDate = false;
    engine->streamsHanded = false;
    engine->observing = false;
    markDirty(engine);
}

void Controller::positionChanged(Engine* engine)
{
    updateEndBound(engine);
    // The marker is only following the player here; taking this for a seek would send the player
    // back to the position it has just reported.
    if (engine->movingMarker)
        return;
    engine->upToDate = false;
    markDirty(engine);
}

void Controller::stateChanged(Engine* engine)
{
    const Playback::Object* playback = engine->playback;
    // A step needs a position to step from; without a marker it is not carried out.
    if (playback && isStep(playback->state) && playback->position)
        engine->upToDate = false;
    if (playback && playback->state != State::Playing)
        haltPlayer(engine);
    else if (engine->halted)
        engine->upToDate = false; // played again before the release: the halted player starts anew from the marker
    markDirty(engine);
}

void Controller::haltPlayer(Engine* engine)
{
    // A running task decides first. Creation and destruction have no playing to halt and fail the
    // cast, and an updater that has already let go of its streams has nothing left to stop. Only
    // without a task is the player asked directly, and then only while it occupies streams.
    const auto running = runningTasks.find(engine);
    if (running != runningTasks.end()) {
        auto* updater = dynamic_cast<Updater*>(running->second->executor);
        if (!updater || updater->isStreamsReleased())
            return;
        updater->stopPlaying();
    } else if (engine->stage == StreamsOccupied && engine->player) {
        engine->player->RequestStop();
    } else {
        return;
    }
    // Remembered so that a return to Playing before the release counts as a new start:
    // stateChanged then lowers upToDate, and the stage machine sends a play update instead of
    // taking the halted player for a running one.
    engine->halted = true;
}

void Controller::rendererChanged(Engine* engine)
{
    engine->renderersBound = false;
    // The real renderers are detached now, since the tasks that release and destroy the core come
    // later.
    engine->installRenderers(nullptr, nullptr);
    engine->upToDate = false;
    engine->streamsHanded = false;
    engine->observing = false;
    markDirty(engine);
}

// Tasks

void Controller::scheduled()
{
    // Both sets are emptied before they are worked through, so marks and tasks added meanwhile
    // wait for the next pass. The clear() is needed because a moved-from set has no guaranteed
    // content.
    const std::unordered_set<const Task::Object*> tasks = std::move(finishedTasks);
    finishedTasks.clear();
    for (const Task::Object* task : tasks)
        Message::View<Task::Object>::doRemove(task);
    const std::unordered_set<Engine*> dirty = std::move(dirtyEngines);
    dirtyEngines.clear();
    for (Engine* engine : dirty) {
        // Only the pointer is compared: an engine that has been cleaned up since it was marked
        // must not be dereferenced.
        if (liveEngines.count(engine) != 0)
            tryStateChange(engine);
    }
    if (!tasks.empty())
        updateBusyState();
}

void Controller::isFinished(const Task::Object* task)
{
    const auto found = taskEngines.find(task);
    if (found == taskEngines.end())
        return;
    Engine* engine = found->second;
    taskEngines.erase(found);
    // The entry has to go before the finish methods run, since they call tryStateChange, which
    // turns back as long as the engine has a running task.
    runningTasks.erase(engine);
    // Removal waits for scheduled(), as the task and its executor are still read below.
    finishedTasks.insert(task);
    scheduler.post();
    Task::Object::Executor* executor = task->executor;
    if (!executor)
        return;
    if (auto* creator = dynamic_cast<Creator*>(executor))
        finishCreateTask(engine, creator);
    else if (dynamic_cast<Destroyer*>(executor))
        finishDestroyTask(engine);
    else if (auto* updater = dynamic_cast<Updater*>(executor)) {
        // The updater's result chooses the stage, not the mode it was started with: without
        // streams the engine becomes StreamsReleased, otherwise StreamsOccupied.
        if (updater->isStreamsReleased())
            finishReleasingTask(engine);
        else
            finishOccupyingTask(engine);
    }
}

void Controller::startTask(Engine* engine, Task::Object::Executor* executor)
{
    engine->halted = false; // every task that reaches the player stops it first, which ends a halt
    auto* task = new Task::Object();
    task->type = Task::Object::Playing;
    task->executor = executor;
    task->progress = 0.0;
    task->isStarted = true;
    // Both maps are filled before the task is announced, so isFinished can find the engine however
    // early it is called.
    runningTasks[engine] = task;
    taskEngines[task] = engine;
    Message::View<Task::Object>::doAdd(task, false);
}

void Controller::startCreateTask(Engine* engine)
{
    Creator* creator = creators->create();
    // The engine stands in for both renderers, so the core never gets the real ones, which
    // installRenderers can then swap without it.
    creator->init(engine, engine);
    startTask(engine, creator);
}

// Needs a non-null playback, which both callers check. It serves the first hand-over as well as
// seeks, steps and stills; the playback's state picks the mode.
void Controller::startUpdateTask(Engine* engine, bool fresh)
{
    const Playback::Object* playback = engine->playback;
    if (!playback->isBusy)
        playbackChange(playback).value->isBusy = true;
    long long from = 0;
    long long to = 0;
    // compositionEnd succeeds only if the marker exists, so it may be dereferenced after it. With
    // a range of 0 to 5000 and the marker at 5000, the marker goes to 0.
    if (playback->state == State::Playing && compositionEnd(playback, &from, &to) && playback->position->position == to)
        moveMarker(engine, playback->position, from, false); // playing from the end starts again
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio;
    if (playback->video)
        video = videoStreamConsumer->useStream(engine);
    if (playback->audio)
        audio = audioStreamConsumer->useStream(engine);
    // Read after the rewind above, so that the player starts from the new marker position.
    const long long position = playback->position ? playback->position->position : 0;
    if (engine->stage == StreamsOccupied) {
        video = nullptr; // the player keeps the streams it plays
        audio = nullptr;
    }
    Updater* updater = updaters->create();
    updater->setState(engine, engine->player.get(), position, nullptr);
    updater->setStreams(video, audio, fresh);
    switch (playback->state) {
    case State::Playing:
        updater->initPlay();
        break;
    case State::StepForward:
        updater->initNext();
        break;
    case State::StepBack:
        updater->initPrev();
        break;
    default:
        updater->initStop();
        break;
    }
    startTask(engine, updater);
}

// Also runs for an engine whose playback is gone; the position is then 0 and no busy state is
// written.
void Controller::startReleaseTask(Engine* engine)
{
    const Playback::Object* playback = engine->playback;
    if (playback && !playback->isBusy)
        playbackChange(playback).value->isBusy = true;
    engine->blockVideoRenderer(); // what the player shows while it stops stays off the screen
    Updater* updater = updaters->create();
    updater->setState(
        engine, engine->player.get(), playback && playback->position ? playback->position->position : 0, engine);
    updater->initRelease();
    startTask(engine, updater);
}

void Controller::startDestroyTask(Engine* engine)
{
    // The local reference keeps the core alive across init(), while the engine already gives up
    // its own.
    const boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player = std::move(engine->player);
    engine->player = nullptr;
    Destroyer* destroyer = destroyers->create();
    destroyer->init(player.get());
    startTask(engine, destroyer);
}

// If the renderers changed or the playback was removed during creation, renderersBound is already
// false, and the next step destroys the new core again.
void Controller::finishCreateTask(Engine* engine, Creator* creator)
{
    engine->player = creator->playerCore();
    engine->stage = PlayerCreated;
    tryStateChange(engine);
}

void Controller::finishDestroyTask(Engine* engine)
{
    // From here an engine with a playback gets a new core with the renderers known now, and one
    // without is cleaned up. It may be gone when tryStateChange returns, so nothing may use it
    // afterwards.
    engine->stage = NoPlayer;
    tryStateChange(engine);
}

void Controller::finishOccupyingTask(Engine* engine)
{
    // The update was started for playing. A stop or a step requested while it ran is kept, and carried out by the
    // stage machine below: the player is released, and a step runs from where the player stands.
    const Playback::Object* playback = engine->playback;
    if (playback && playback->isBusy)
        playbackChange(playback).value->isBusy = false;
    engine->stage = StreamsOccupied;
    playerChanged(engine);
    tryStateChange(engine);
}

void Controller::finishReleasingTask(Engine* engine)
{
    engine->stage = StreamsReleased;
    engine->unblockVideoRenderer();
    videoStreamConsumer->releaseStream(engine);
    audioStreamConsumer->releaseStream(engine);
    const Playback::Object* playback = engine->playback;
    // isBusy stays set on this path, because the next update starts without a pause. The marker is
    // brought to the player first, since the step's update takes its start position from the
    // marker.
    if (!engine->upToDate && playback && isStep(playback->state)) {
        // A further step or a seek came while this one ran: it is carried out at once, from the player's position.
        followPlayer(engine);
        tryStateChange(engine);
        return;
    }
    playerChanged(engine);
    if (playback) {
        auto chain = playbackChange(playback);
        chain.value->isBusy = false;
        // A step is a single move: once carried out, the transport goes back to Stopped.
        if (isStep(playback->state))
            chain.value->state = State::Stopped;
        else if (!playback->video && !playback->audio)
            chain.value->state = State::None;
    }
    tryStateChange(engine);
}

// The player

void Controller::playerChanged(Engine* engine)
{
    updateEndBound(engine);
    const Playback::Object* playback = engine->playback;
    if (engine->stage == StreamsOccupied && engine->playerStatus() == Korrin::Player::IPlayerControl::EndReached) {
        if (playback) {
            long long from = 0;
            long long to = 0;
            if (compositionEnd(playback, &from, &to) && playback->position->position != to)
                moveMarker(engine, playback->position, to, false);
            playbackChange(playback).value->state = State::Stopped;
        }
        engine->stage = EndReached;
        markDirty(engine);
        return;
    }
    // With a task running or a seek pending, the player's position is out of date and would
    // overwrite the marker the user has just set.
    if ((engine->stage == StreamsReleased || engine->stage == StreamsOccupied) && playback && playback->position
        && runningTasks.count(engine) == 0 && engine->upToDate)
        followPlayer(engine);
}

void Controller::followPlayer(Engine* engine)
{
    const Playback::Object* playback = engine->playback;
    if (!playback || !playback->position)
        return;
    // The player counts in thousandths of the marker's unit: 2500400 becomes 2500. A marker at
    // 2480 then moves to 2500, while one at 2520 stays, unless a step back is running.
    const long long position = engine->playerPosition() / 1000;
    const long long marker = playback->position->position;
    if (position > marker || (playback->state == State::StepBack && position != marker))
        moveMarker(engine, playback->position, position, true);
}

void Controller::moveMarker(Engine* engine, const Composition::Marker* marker, long long position, bool own)
{
    if (own)
        engine->movingMarker = true;
    {
        auto chain = markerChange(marker);
        chain.value->position = position;
        chain.value->user = false;
    }
    if (own)
        engine->movingMarker = false;
}

// The outputs are written only on success; callers set them to 0 beforehand.
bool Controller::compositionEnd(const Playback::Object* playback, long long* from, long long* to)
{
    if (!playback || !playback->position || !playback->position->parent || !playback->position->parent->range)
        return false;
    *from = playback->position->parent->range->from;
    *to = playback->position->parent->range->to;
    return true;
}

void Controller::updateEndBound(Engine* engine)
{
    long long from = 0;
    long long to = 0;
    // The bound is in the player's unit, so an end of 5000 is handed over as 5000000; 0 stands for
    // no known end.
    engine->setEndBound(compositionEnd(engine->playback, &from, &to) ? to * 1000 : 0);
}

// The stage machine

void Controller::tryStateChange(Engine* engine)
{
    dirtyEngines.erase(engine);
    if (runningTasks.count(engine) != 0)
        return; // the task's end comes back here
    updateEndBound(engine);
    const Playback::Object* playback = engine->playback;
    switch (engine->stage) {
    case NoPlayer:
        if (!playback) {
            if (engine->player)
                startDestroyTask(engine);
            else
                cleanUp(engine);
            return;
        }
        createPlayer(engine);
        return;
    case PlayerCreated:
        if (!engine->renderersBound) {
            startDestroyTask(engine);
            return;
        }
        if (playback)
            observeStreams(engine);
        return;
    case StreamsObserved:
        // The records belong to former media or renderers, so they are dropped and the engine goes
        // back one stage to request anew or to be destroyed.
        if (!engine->observing) {
            videoStreamConsumer->forget(engine);
            audioStreamConsumer->forget(engine);
            engine->clearRenderers();
            engine->stage = PlayerCreated;
            tryStateChange(engine);
            return;
        }
        handOverStreams(engine);
        return;
    case StreamsReleased:
        if (!engine->upToDate || (playback && playback->state == State::Playing)) {
            engine->stage = StreamsObserved;
            tryStateChange(engine);
        }
        return;
    case EndReached:
        startReleaseTask(engine);
        return;
    case StreamsOccupied:
        // Only a playing engine with valid streams may stay here. A stop, a step, new media, new
        // renderers or a removed playback all lead to the release below.
        if (engine->streamsHanded && playback && playback->state == State::Playing) {
            if (!engine->upToDate) {
                startUpdateTask(engine, false); // a seek while playing: the player keeps its streams
                engine->upToDate = true;
            }
            return;
        }
        startReleaseTask(engine);
        return;
    default:
        return;
    }
}

void Controller::createPlayer(Engine* engine)
{
    Korrin::Player::IVideoRenderer* video = videoRenderConsumer->rendererOf(engine);
    Korrin::Player::IAudioRenderer* audio = audioRenderConsumer->rendererOf(engine);
    // One renderer is enough, so a project can play with sound only or picture only.
    if (!video && !audio)
        return; // a renderer arriving later brings the engine back
    engine->renderersBound = true;
    engine->installRenderers(video, audio);
    startCreateTask(engine);
}

void Controller::observeStreams(Engine* engine)
{
    const Playback::Object* playback = engine->playback;
    if (playback->video)
        videoStreamConsumer->observe(engine, playback->video);
    // Without any medium the engine rests in PlayerCreated until mediaChanged marks it dirty.
    if (!playback->video && !playback->audio)
        return;
    if (playback->audio)
        audioStreamConsumer->observe(engine, playback->audio);
    engine->stage = StreamsObserved;
    engine->observing = true;
}

void Controller::handOverStreams(Engine* engine)
{
    const Playback::Object* playback = engine->playback;
    if (!playback)
        return;
    // A missing medium does not count as waiting. With video available and audio not, nothing is
    // started and isWaiting becomes true; the consumer marks the engine dirty when the audio
    // arrives.
    const bool waiting = (playback->video && !videoStreamConsumer->isStreamAvailable(engine))
        || (playback->audio && !audioStreamConsumer->isStreamAvailable(engine));
    if (!waiting) {
        // True for the first hand-over since streamsHanded was lowered, for example by new media;
        // a later seek or step with the same streams gives false.
        const bool fresh = !engine->streamsHanded;
        engine->upToDate = true;
        engine->streamsHanded = true;
        startUpdateTask(engine, fresh);
    }
    if (playback->isWaiting != waiting)
        playbackChange(playback).value->isWaiting = waiting;
}

void Controller::cleanUp(Engine* engine)
{
    dirtyEngines.erase(engine);
    liveEngines.erase(engine);
    videoStreamConsumer->forget(engine);
    audioStreamConsumer->forget(engine);
    videoRenderConsumer->forget(engine);
    audioRenderConsumer->forget(engine);
    // Drops the reference taken in playbackAdded and comes after all lookups by this pointer, as
    // the engine may be destroyed here.
    engine->Release();
    if (liveEngines.empty())
        updateBusyState();
}

// Signals only on a change between busy and idle. The flag is switched before the signal, so a
// slot that leads back here does not send it twice.
void Controller::updateBusyState()
{
    const bool now = !finishedTasks.empty() || !liveEngines.empty();
    if (!busy && now) {
        busy = true;
        emit isBusy();
    } else if (busy && !now) {
        busy = false;
        emit isIdle();
    }
}

} // namespace Playback

#include "logic/Playback/moc_Controller.cpp"
