// Capture::Controller: the model side of voice-over recording.
//
// Owns: every capture record from its add request on (the record's storage stays its creator's), and one capture
// engine per record. A change request moves a record between idle (0), monitoring (3), recording (1) and failed (2):
// the engine starts level monitoring, starts a take into a new file, or stops it, before the change is announced.
// Every 100 ms it writes the elapsed time of each take and the volume and peak of each record's device back into the
// records. Answers: AudioDeviceListRequest about any object, with one AudioDeviceListNotification about none; a
// change of the device list reported by the audio device library is answered the same way, on the GUI thread.
// Failures of the device library or the recording never reach the requester: the record ends in state 2 with the
// engine's error text. A take whose input goes away or gives no sound for a few seconds is ended by the poll with a
// text that names the input: it keeps what the input gave (state 0) or, without any sound, ends in state 2. GUI thread
// only.
#pragma once

#include "Capture/Messages.h"
#include "Capture/View.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"

#include "Korrin/AudIO/AudioDeviceManager.h"

#include <boost/enable_shared_from_this.hpp>

#include <QMap>
#include <QObject>

namespace Capture {

class Controller : public QObject,
                   public AudioView,
                   public Message::Subscriber<AudioDeviceListRequest>,
                   public Message::Publisher<AudioDeviceListNotification>
{
    Q_OBJECT

public:
    class Engine;

    Controller();
    // Takes still running are stopped, so their files are complete; then the device library is shut down.
    ~Controller() override;

    void notify(const AudioDeviceListRequest& request) override;

    // The engine of an owned record; null for any other.
    Engine* engineOf(const Audio* record) const { return engines.value(record, nullptr); }
    // The 100 ms poll, as the timer runs it.
    void poll();

protected:
    void timerEvent(QTimerEvent* event) override;
    void addRequested(Audio* record) override;
    void changeRequested(Audio* record, Audio* value) override;
    void removeRequested(Audio* record) override;

private:
    // configure, prepare, start and stop as a change from `old` to the value's state asks; see changeRequested.
    void runTransition(Engine& engine, Audio::State old, Audio* value);
    static void deleteEngine(Engine* engine);

    QMap<const Audio*, Engine*> engines;
};

// Hears of changes of the input device list on the device library's thread, and has the controller publish the
// device-list request on the GUI thread. The device manager holds the only reference to it.
class AudioSystemEventHandler : public Korrin::AudIO::AudioDeviceManager::EventHandler,
                                public Message::Publisher<AudioDeviceListRequest>,
                                public boost::enable_shared_from_this<AudioSystemEventHandler>
{
public:
    explicit AudioSystemEventHandler(Controller* controller);
    // Queues the publication of the device-list request about no object on the controller's thread; it is dropped
    // when the controller is gone by then.
    void OnAudioDevicesChanged(const std::vector<Korrin::AudIO::AudioDeviceInfo>& devices) override;

private:
    Controller* const controller;
};

// The uids in `devices`' order, every one without the loopback flag (2) before every one with it.
std::deque<std::string> sortedDeviceIds(const std::vector<Korrin::AudIO::AudioDeviceInfo>& devices);
// The poll's reading of a device volume (0..1) as percent: the product in single precision, rounded half up.
int volumePercent(float volume);
// The poll's reading of a device peak: at most 1.0, and 0.0 for zero, negative and not-a-number values.
double peakLevel(float peak);

} // namespace Capture
