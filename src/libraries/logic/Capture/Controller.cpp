/*
 * Carries out requests on voice-over records and keeps the records current while a take runs. An
 * add request creates an engine for the record and lends the record pointers to the engine's
 * texts; a change request drives the engine first and then passes the value on, with the state the
 * engine really reached. A 100 ms timer runs poll(), which ends failed takes and writes duration,
 * volume and peak back. Records and engines meet in one map keyed by the record, and a record's
 * borrowed pointers must be cleared before its engine is deleted.
 */
#include "logic/Capture/Controller.h"

#include "logic/Capture/Engine.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Capture {

namespace {

Korrin::AudIO::AudioDeviceManager& manager()
{
    return *Korrin::AudIO::AudioDeviceManager::Instance();
}

} // namespace

std::deque<std::string> sortedDeviceIds(const std::vector<Korrin::AudIO::AudioDeviceInfo>& devices)
{
    // Each flag is read once, so the order stays consistent however the list changes meanwhile.
    std::vector<std::pair<bool, std::string>> entries;
    entries.reserve(devices.size());
    for (const Korrin::AudIO::AudioDeviceInfo& device : devices)
        entries.emplace_back((device.flags & Korrin::AudIO::AudioDeviceInfo::Loopback) != 0, device.uid);
    std::sort(entries.begin(), entries.end(),
        [](const std::pair<bool, std::string>& a, const std::pair<bool, std::string>& b) {
            return !a.first && b.first;
        });
    std::deque<std::string> ids;
    // The entries are local to this call, so their strings can be moved out instead of copied.
    for (auto& entry : entries)
        ids.push_back(std::move(entry.second));
    return ids;
}

int volumePercent(float volume)
{
    const float product = volume * 100.0f;
    // The cast cuts off the fraction, so adding 0.5 first rounds: 0.125 gives 12.5, then 13.0,
    // then 13; 0.256 gives about 25.6, then 26.1, then 26.
    return int(double(product) + 0.5);
}

double peakLevel(float peak)
{
    const float bounded = peak > 1.0f ? 1.0f : peak;
    // A NaN makes both comparisons false: it passes the upper bound unchanged and ends as 0.0
    // here. A peak of 1.7 has already become 1.0.
    return bounded > 0.0f ? double(bounded) : 0.0;
}

AudioSystemEventHandler::AudioSystemEventHandler(Controller* controller)
    : Message::Details::Agent("AudioSystemEventHandler", true)
    , controller(controller)
{ }

// The list handed in is not used, because notify() asks the manager for the inputs when it
// answers. The shared pointer in the lambda keeps this handler alive until the queued call is done
// with.
void AudioSystemEventHandler::OnAudioDevicesChanged(const std::vector<Korrin::AudIO::AudioDeviceInfo>&)
{
    // The message framework and every receiver of the list live on the GUI thread: the request is published there.
    // The controller shuts the device library down before it goes, so it outlives every call of this one.
    QMetaObject::invokeMethod(
        controller, [self = shared_from_this()] { self->publish(AudioDeviceListRequest(nullptr)); },
        Qt::QueuedConnection);
}

Controller::Controller()
    : Message::Details::Agent("Capture::Controller", true)
{
    // The handler must be held by a shared pointer from the start, since its callback uses
    // shared_from_this().
    manager().AddHandler(boost::make_shared<AudioSystemEventHandler>(this));
    Message::Subscriber<AudioDeviceListRequest>::subscribe(nullptr);
    Message::View<Audio>::ownAllNewObjects(true);
    // A coarse timer is enough: poll() computes the duration from the take's clock, so late ticks
    // add no error.
    startTimer(100, Qt::CoarseTimer);
}

Controller::~Controller()
{
    // A take still running is stopped first, so its file is complete; the records it leaves behind no longer point
    // into the engine.
    const std::map<const Audio*, Audio*> owned = knownObjects();
    for (const auto& entry : owned) {
        // Without a writable record there are no pointers to clear.
        if (!entry.second)
            continue;
        entry.second->filePath = nullptr;
        entry.second->errorString = nullptr;
    }
    for (Engine* engine : engines)
        deleteEngine(engine);
    engines.clear();
    // Comes last, because stopping an engine still asks the device manager about monitoring and
    // deleting one lets go of its reader.
    Korrin::AudIO::AudioDeviceManager::Uninitialize();
}

void Controller::deleteEngine(Engine* engine)
{
    // The engine's destructor does not run the stop sequence, so a running take is ended here.
    // This can block for some seconds while the input hands over its last sound.
    if (engine->isRecording())
        engine->stop();
    delete engine;
}

void Controller::addRequested(Audio* record)
{
    Message::View<Audio>::addRequested(record);
    auto* engine = new Engine();
    // Both pointers lead to members of the engine, so later changes of the texts show through them
    // without a new assignment. They hold only as long as the engine does.
    record->filePath = engine->filePathText();
    record->errorString = engine->errorText();
    engines.insert(record, engine);
    try {
        engine->configure(record);
    } catch (...) {
        // The record stays as it was added; the next change request configures the device again.
        LOG(ERROR) << "The input volume of a new recording could not be set: "
                   << boost::current_exception_diagnostic_information();
    }
}

// Here `record` still holds the old state and `value` the requested one. The engine may turn the
// requested state into Failed, so it has to run before the value is passed on.
void Controller::changeRequested(Audio* record, Audio* value)
{
    Engine* engine = engineOf(record);
    if (engine) {
        try {
            runTransition(*engine, record->state, value);
        } catch (const std::exception& e) {
            LOG(ERROR) << boost::diagnostic_information(e);
            // The text stays until the next change request, whose configure() clears it.
            engine->setError(QString::fromUtf8(e.what()));
            value->state = Audio::State::Failed;
        } catch (...) {
            LOG(ERROR) << boost::current_exception_diagnostic_information();
            engine->setError(
                QCoreApplication::translate("QObject", "Error was encountered while saving captured audio"));
            value->state = Audio::State::Failed;
        }
    }
    // Reached after a failure too, and for a record without an engine, so the request is carried
    // through in each case.
    Message::View<Audio>::changeRequested(record, value);
}

// Compares the old state with the requested one. Prepared to Recording runs configure() and
// start(); Recording to Idle ends monitoring and then stops the take; Recording to Recording only
// applies the volume.
void Controller::runTransition(Engine& engine, Audio::State old, Audio* value)
{
    using State = Audio::State;
    engine.configure(value);
    if (old != State::Prepared && value->state == State::Prepared)
        engine.prepare(value);
    if (old != State::Idle && value->state == State::Idle && manager().IsGrabbing())
        manager().StopGrabbing();
    if (old == State::Recording) {
        if (value->state != State::Recording) {
            engine.stop();
            if (engine.tookNothing())
                value->state = State::Failed; // no clip is made of it, and the panel shows why
        }
    } else if (value->state == State::Recording) {
        // A missing device does not throw here: start() sets the value's state to Failed itself.
        engine.start(value);
    }
}

void Controller::removeRequested(Audio* record)
{
    // Taken out of the map first, so engineOf() no longer finds an engine that is about to go. The
    // result is null for an unknown record, which the test below and the delete both allow.
    Engine* engine = engines.take(record);
    if (engine && engine->isRecording())
        engine->stop();
    // Cleared before the removal is passed on, because the record outlives the engine its pointers
    // lead into.
    record->filePath = nullptr;
    record->errorString = nullptr;
    Message::View<Audio>::removeRequested(record);
    delete engine;
}

void Controller::notify(const AudioDeviceListRequest&)
{
    // Read once, so the names and the sorted ids describe the same set of devices.
    const std::vector<Korrin::AudIO::AudioDeviceInfo> devices = manager().GetInputs();
    std::map<std::string, std::string> names;
    for (const Korrin::AudIO::AudioDeviceInfo& device : devices)
        names[device.uid] = device.name;
    Message::Publisher<AudioDeviceListNotification>::publish(
        AudioDeviceListNotification(nullptr, std::move(names), sortedDeviceIds(devices)));
}

void Controller::timerEvent(QTimerEvent*)
{
    poll();
}

void Controller::poll()
{
    // With no records there is nothing to update, and the device library is not asked.
    if (knownObjects().empty())
        return;
    // Works on a copy, because observers of the changes made below may add or remove records
    // during the loop.
    const std::map<const Audio*, Audio*> records = knownObjects();
    std::map<std::string, const Audio*> byDevice;
    for (const auto& entry : records) {
        const Audio* record = entry.first;
        if (!audioIsObserved(record))
            continue; // removed by an observer of an earlier record's change
        // Noted before the state is tested, so a record that only monitors its device gets volume
        // and peak as well.
        byDevice[record->deviceId] = record;
        if (record->state != Audio::State::Recording)
            continue;
        Engine* engine = engineOf(record);
        if (!engine)
            continue;
        // This call also takes over an error left by the processing thread, which is how such an
        // error comes to end the take.
        if (!engine->error().isEmpty()) {
            engine->stop();
            audioChange(record).value->state = Audio::State::Failed;
        } else if (engine->inputFailed()) {
            // The take keeps what the input gave before; the error text stays to say why it ended.
            engine->stop();
            audioChange(record).value->state = engine->tookNothing() ? Audio::State::Failed : Audio::State::Idle;
        } else if (const auto started = engine->recordingStart()) {
            // Measured from the start each time rather than summed up: a take begun 2.5 seconds
            // ago gets 2500.
            audioChange(record).value->duration = (Korrin::Util::SteadyTime::Now() - *started).Milliseconds();
        }
    }
    for (const Korrin::AudIO::AudioDeviceInfo& device : manager().GetInputs()) {
        const auto found = byDevice.find(device.uid);
        // Tested again, since the changes announced in the first loop may have removed the record.
        if (found == byDevice.end() || !audioIsObserved(found->second))
            continue;
        const auto chain = audioChange(found->second);
        chain.value->volume = volumePercent(manager().GetInputMasterVolume(device.id));
        chain.value->peakValue = peakLevel(manager().GetInputPeakValue(device.id));
    }
}

} // namespace Capture

#include "logic/Capture/moc_Controller.cpp"
