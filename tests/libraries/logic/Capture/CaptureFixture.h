// The capture controller against a generated input device: a WAV tone the device plays in real time, a recording
// folder of its own, a requester that drives records as the voice-over panel does, and an observer that counts what
// the records announce.
#pragma once

#include "Capture/View.h"
#include "logic/Capture/Controller.h"
#include "logic/Capture/Engine.h"
#include "settings/Settings.h"

#include "Korrin/AudIO/AudioDeviceManager.h"

#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace CaptureTest {

// The file the generated input device plays: 20 s of a 220 Hz mono tone at 48 kHz, 16-bit.
inline std::string toneInput()
{
    QStringList arguments = MediaFixtures::Tone(48000, 1, 20);
    arguments << "-c:a"
              << "pcm_s16le";
    return MediaFixtures::Generate("capture-tone.wav", arguments);
}

// Builds and edits capture records as the voice-over panel does: owns the storage, sends add, change and remove
// requests, and hears the announcements. A record the controller owns must outlive it (the controller clears its
// paths on the way out) or be removed first: tests declare their records before the controller.
class Requester : public Capture::AudioView
{
public:
    Requester()
        : Message::Details::Agent("CaptureRequester")
    { }

    // Adds `record` (idle, on `deviceId`) through the owner.
    void add(Capture::Audio& record) { doAdd(&record, false); }
    void setState(const Capture::Audio& record, Capture::Audio::State state)
    {
        auto chain = audioChange(&record);
        chain.value->state = state;
    }
    void edit(const Capture::Audio& record, const std::function<void(Capture::Audio&)>& how)
    {
        auto chain = audioChange(&record);
        how(*chain.value);
    }
    void remove(const Capture::Audio& record) { doRemove(&record); }

    int started = 0, stopped = 0, errored = 0, changes = 0;

protected:
    void captureStarted() override { ++started; }
    void captureStopped() override { ++stopped; }
    void captureErrored() override { ++errored; }
    void audioChanged(const Capture::Audio* record, const Capture::Audio* old) override { ++changes; }
    using Capture::AudioView::audioChanged;
};

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs the event loop for `ms`.
inline void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class CaptureFixture : public testing::Test
{
protected:
    // The generated input playing `wav`, and an empty recording folder.
    void useInput(const std::string& wav)
    {
        setenv("SPLICERLY_AUDIO_INPUT", wav.c_str(), 1);
        Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
        Settings::setAudioRecordPath(folder.path());
    }
    void useBackend(std::shared_ptr<Korrin::AudIO::IAudioBackend> backend)
    {
        Korrin::AudIO::AudioDeviceManager::UseBackend(std::move(backend));
        Settings::setAudioRecordPath(folder.path());
    }
    void TearDown() override
    {
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
        Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
        unsetenv("SPLICERLY_AUDIO_INPUT");
    }
    // The uid of the only input.
    static std::string onlyInput()
    {
        const auto inputs = Korrin::AudIO::AudioDeviceManager::Instance()->GetInputs();
        return inputs.size() == 1 ? inputs[0].uid : std::string();
    }
    QStringList recordings() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
};

} // namespace CaptureTest
