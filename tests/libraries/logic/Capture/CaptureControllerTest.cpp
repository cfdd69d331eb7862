// The audio capture controller and its engines: the record states over a generated input device, the files they
// leave, the poll, the device list, and the failures that end in state 2.
#include "CaptureFixture.h"
#include "DecoderTestSupport.h"
#include "FakeAudioBackend.h"
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "RecordedFile.h"

#include "Korrin/Util/SteadyTime.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <boost/exception/exception.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

using namespace CaptureTest;
using Capture::Audio;
using State = Capture::Audio::State;

namespace {

// Follows one record through a whole take: Idle, Prepared, Recording and back to Idle. The
// finished file is then decoded and compared with the clock and with the tone that was fed in.
TEST_F(CaptureFixture, ATakeGoesFromMonitoringToRecordingToAFileHoldingTheInput)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = onlyInput();
    ASSERT_FALSE(record.deviceId.empty());
    panel.add(record);
    // The controller supplies both strings when the record is added and sets the pointers back to
    // null when it lets the record go. They are dereferenced below, hence the ASSERT.
    ASSERT_NE(nullptr, record.filePath);
    ASSERT_NE(nullptr, record.errorString);
    auto* manager = Korrin::AudIO::AudioDeviceManager::Instance();

    panel.setState(record, State::Prepared); // 0 -> 3 grabs
    EXPECT_EQ(State::Prepared, record.state);
    EXPECT_TRUE(manager->IsGrabbing());
    EXPECT_TRUE(waitFor([&] { return record.peakValue > 0.1; })) << "the poll shows the tone's level";

    // The exact moments at which the take's clock starts and stops can't be seen from here, so
    // each is enclosed between a reading before the request and one after it.
    const Korrin::Util::SteadyTime requested = Korrin::Util::SteadyTime::Now();
    panel.setState(record, State::Recording); // 3 -> 1 makes the file
    const Korrin::Util::SteadyTime started = Korrin::Util::SteadyTime::Now();
    ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
    EXPECT_EQ(1, panel.started);
    // Describes the path while the take is running; it is compared again after the stop to show
    // that completing the file doesn't rename it.
    const QFileInfo file(*record.filePath);
    EXPECT_EQ(QDir(folder.path()).absolutePath(), file.absolutePath());
    EXPECT_TRUE(file.fileName().startsWith("Rec-1-")) << file.fileName().toStdString();
    EXPECT_TRUE(file.fileName().endsWith(".wav"));
    EXPECT_TRUE(record.errorString->isEmpty());

    EXPECT_TRUE(waitFor([&] { return record.duration >= 1500; })) << "the poll writes the elapsed time";
    const Korrin::Util::SteadyTime stopAsked = Korrin::Util::SteadyTime::Now();
    panel.setState(record, State::Idle); // 1 -> 0 completes the file
    const Korrin::Util::SteadyTime stopped = Korrin::Util::SteadyTime::Now();
    EXPECT_EQ(State::Idle, record.state);
    EXPECT_EQ(1, panel.stopped);
    EXPECT_EQ(0, panel.errored);
    EXPECT_FALSE(manager->IsGrabbing());
    EXPECT_EQ(file.absoluteFilePath(), QFileInfo(*record.filePath).absoluteFilePath()) << "the path stays";

    expectCompleteWav(*record.filePath);
    const Decoded sound = decode(*record.filePath);
    EXPECT_EQ(48000, sound.sampleRate) << "the generated device delivers its file's own format";
    EXPECT_EQ(1, sound.channels);
    const double seconds = double(sound.frames) / sound.sampleRate;
    // The take holds the time from its clock's start, somewhere within the start request (which also opens the device
    // and the file), to the stop. It may miss the generated device's last step, or more on a busy machine where the
    // device's thread is behind the clock when the take stops.
    EXPECT_LE(seconds, (stopped - requested).Milliseconds() / 1000.0 + 0.1);
    // The shortest possible take runs from `started` to `stopAsked`, the longest from `requested`
    // to `stopped`. With requested at 0, started at 200, stopAsked at 1800 and stopped at 1900 ms,
    // the file may hold between 1.35 and 2.0 seconds.
    EXPECT_GE(seconds, (stopAsked - started).Milliseconds() / 1000.0 - 0.25);
    // A tone crosses zero twice per period, so half the crossings per second is its frequency: 660
    // crossings in 1.5 seconds make 220 Hz.
    EXPECT_NEAR(220.0, sound.crossings / 2.0 / seconds, 15.0) << "the input's tone";
    EXPECT_NEAR(0.5, sound.peak, 0.1);
}

// A device that takes every format it is asked for, fed from a thread of its own a square wave of 400 Hz at 8 kHz,
// continuous from one delivery to the next: `latency` late, in blocks of `block`.
class FedDevice
{
public:
    explicit FedDevice(std::chrono::milliseconds latency = std::chrono::milliseconds(0),
        std::chrono::milliseconds block = std::chrono::milliseconds(5))
        : backend(std::make_shared<AudioTestSupport::FakeAudioBackend>())
    {
        backend->setDevices({ Korrin::AudIO::MakeDeviceInfo("fake.mic", 1) });
        // Started in the constructor's body, when `backend` and `done` are ready for use; the
        // thread reads both from its first step on.
        feeder = std::thread([this, latency, block] {
            const auto begun = std::chrono::steady_clock::now();
            long long sent = 0; // frames
            for (int step = 0; !done; ++step) {
                // Sleeps until a time counted from the start rather than for a length of time, so
                // late wake-ups don't add up.
                std::this_thread::sleep_until(begun + latency + block * step);
                if (step == 0)
                    continue; // nothing captured before the first block is full
                // The total that should have been sent by this step, not the size of one block, so
                // rounding can't build up either. A block of 800 ms makes 6400 frames due at step
                // 1 and 12800 at step 2.
                const long long due = 8000LL * block.count() * step / 1000;
                std::vector<int16_t> chunk;
                // `sent` counts across deliveries, which keeps the wave continuous. Twenty frames
                // form one period, ten high and ten low, and 8000 / 20 gives the 400 Hz.
                for (; sent < due; ++sent)
                    chunk.push_back(sent % 20 < 10 ? 8000 : -8000);
                backend->deliver("fake.mic", chunk);
            }
        });
    }
    // The thread has to be joined, since destroying a running std::thread ends the program. It
    // sees `done` only at the top of its loop, so this may wait for the current sleep and one last
    // delivery.
    ~FedDevice()
    {
        done = true;
        feeder.join();
    }
    // Shared, because the test passes it on to useBackend() while the feeder goes on delivering to
    // it.
    const std::shared_ptr<AudioTestSupport::FakeAudioBackend> backend;

private:
    // Written by the test's thread and read by the feeder, hence atomic.
    std::atomic<bool> done { false };
    std::thread feeder;
};

// A take holds the whole time from its start to the stop, from an input that hands its sound over in small steps at
// once as from one that hands it over late and in large blocks: the stop waits for what the input still holds.
TEST_F(CaptureFixture, ATakeKeepsItsLastSecondsFromALateInput)
{
    using std::chrono::milliseconds;
    struct Case
    {
        const char* name;
        milliseconds latency, block;
    };
    for (const Case c : { Case { "prompt", milliseconds(0), milliseconds(20) },
             Case { "late, in blocks", milliseconds(600), milliseconds(800) } }) {
        SCOPED_TRACE(c.name);
        // Declared before the controller and therefore destroyed after it, so the input keeps
        // delivering for as long as the controller exists.
        FedDevice device(c.latency, c.block);
        useBackend(device.backend);
        Audio record;
        Capture::Controller controller;
        Requester panel;
        record.deviceId = "fake.mic";
        record.quality = 0; // 8 kHz mono, the device's own
        panel.add(record);
        const Korrin::Util::SteadyTime requested = Korrin::Util::SteadyTime::Now();
        panel.setState(record, State::Recording);
        const Korrin::Util::SteadyTime started = Korrin::Util::SteadyTime::Now();
        ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
        // In the late case the blocks arrive about 1400, 2200 and 3000 ms after the device starts
        // and reach up to 800, 1600 and 2400 ms of sound. At 2100 ms only the first has come, so
        // the file can be complete only if the stop waits for more.
        runFor(2100);
        const Korrin::Util::SteadyTime stopAsked = Korrin::Util::SteadyTime::Now();
        panel.setState(record, State::Idle);
        EXPECT_EQ(State::Idle, record.state);
        EXPECT_EQ(0, panel.errored);

        expectCompleteWav(*record.filePath);
        const Decoded sound = decode(*record.filePath);
        ASSERT_EQ(8000, sound.sampleRate);
        const double seconds = double(sound.frames) / sound.sampleRate;
        EXPECT_GE(seconds, (stopAsked - started).Milliseconds() / 1000.0 - 0.01) << "nothing of the end is lost";
        // Measured to the moment the stop was asked for, not to its return: the time spent waiting
        // for the late blocks must not end up in the file.
        EXPECT_LE(seconds, (stopAsked - requested).Milliseconds() / 1000.0 + 0.05) << "nothing after the stop";
        EXPECT_NEAR(400.0, sound.crossings / 2.0 / seconds, 4.0) << "the input's sound, continuous";
        // The square wave is never zero, so silence put in to fill a gap would show as frames that
        // aren't audible.
        EXPECT_EQ(sound.frames, sound.audible);
        panel.remove(record);
    }
}

// A take that ends before the input handed over any sound makes no file that would become a clip of no length, and
// says so where the panel shows the record's error.
TEST_F(CaptureFixture, ATakeWithoutSoundLeavesNoFileAndSaysSo)
{
    auto backend = std::make_shared<AudioTestSupport::FakeAudioBackend>();
    backend->setDevices({ Korrin::AudIO::MakeDeviceInfo("fake.mic", 1) });
    useBackend(backend);
    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = "fake.mic";
    panel.add(record);
    panel.setState(record, State::Recording);
    ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
    backend->lose("fake.mic"); // it goes before its first sound
    // Idle is asked for, but the record ends in Failed because there is nothing to keep.
    panel.setState(record, State::Idle);
    EXPECT_EQ(State::Failed, record.state);
    EXPECT_EQ("Nothing was recorded: the take holds no sound", record.errorString->toStdString());
    // Leaving Recording counts as a stop even when the take fails, so the panel hears both hooks.
    EXPECT_EQ(1, panel.stopped);
    EXPECT_EQ(1, panel.errored);
    EXPECT_TRUE(recordings().isEmpty()) << recordings().join(' ').toStdString();
    EXPECT_FALSE(controller.engineOf(&record)->isRecording());

    // The next take starts afresh.
    panel.setState(record, State::Recording);
    EXPECT_EQ(State::Recording, record.state);
    EXPECT_TRUE(record.errorString->isEmpty());
    // This time sound arrives before the input is lost, so the same request to stop ends in Idle
    // and leaves one file.
    backend->deliver("fake.mic", std::vector<int16_t>(2000, 1000));
    backend->lose("fake.mic");
    panel.setState(record, State::Idle);
    EXPECT_EQ(State::Idle, record.state);
    EXPECT_EQ(1, recordings().size());
    panel.remove(record);
}

// A take whose input gives no sound, falls silent or goes away ends by itself at the poll, with a text that names the
// input; what came before is kept as the take's file. Stop answers at once on an input that gives nothing.
TEST_F(CaptureFixture, ATakeWhoseInputFallsSilentOrGoesEndsWithWhatCameAndSaysWhy)
{
    using Korrin::Util::SteadyTime;
    // `soundMs` decides the outcome: with some sound the take ends in Idle and its file stays,
    // without any it ends in Failed and no file is left. `text` is expected in both cases, so a
    // kept take can carry a message too.
    struct Case
    {
        const char* name;
        int soundMs; // then nothing
        bool lose, userStops;
        State state;
        const char* text;
        long long minMs, maxMs; // from the last sound to the take's end
    };
    // Taken from the library so that the limits below follow its value. Silence is noticed only
    // after this bound, while a lost device has to be noticed within a second.
    const long long bound = Korrin::AudIO::AudioReader::kSilenceBound.count();
    for (const Case c : { Case { "no sound at all", 0, false, false, State::Failed, "Device fake.mic gives no sound",
                              bound - 10, bound + 1500 },
             Case { "falls silent", 600, false, false, State::Idle, "Device fake.mic gives no sound", bound - 10,
                 bound + 1500 },
             Case { "goes away", 600, true, false, State::Idle, "Device fake.mic has been disconnected", 0, 1000 },
             Case { "stopped while it gives nothing", 0, false, true, State::Failed,
                 "Nothing was recorded: the take holds no sound", 0, 500 } }) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_shared<AudioTestSupport::FakeAudioBackend>();
        backend->setDevices({ Korrin::AudIO::MakeDeviceInfo("fake.mic", 1) });
        useBackend(backend);
        Audio record;
        Capture::Controller controller;
        Requester panel;
        record.deviceId = "fake.mic";
        record.quality = 0; // 8 kHz mono
        panel.add(record);
        panel.setState(record, State::Recording);
        ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
        // 160 samples are 20 ms at 8 kHz mono. For 600 ms this makes 30 deliveries and 4800
        // frames, the `soundMs * 8` that the file is checked for below.
        for (int ms = 0; ms < c.soundMs; ms += 20) {
            runFor(20);
            backend->deliver("fake.mic", std::vector<int16_t>(160, 4000));
        }
        if (c.lose)
            backend->lose("fake.mic");
        // Read just after the last delivery, or after the start if there was none. The silence
        // began slightly earlier, which is why the lower limits lie 10 ms under the bound.
        const SteadyTime quiet = SteadyTime::Now();
        if (c.userStops) {
            // Has to be shorter than the silence bound, or the poll would end the take first and
            // leave its own text instead of the one for an empty take.
            runFor(1000);
            const SteadyTime asked = SteadyTime::Now();
            panel.setState(record, State::Idle);
            EXPECT_LT((SteadyTime::Now() - asked).Milliseconds(), c.maxMs) << "Stop answers";
        } else {
            // Nobody asks for a stop here; the controller's own poll has to change the state. The
            // timeout must stay above the largest `maxMs`.
            EXPECT_TRUE(waitFor([&] { return record.state != State::Recording; }, 10000));
            const long long ended = (SteadyTime::Now() - quiet).Milliseconds();
            EXPECT_GE(ended, c.minMs);
            EXPECT_LT(ended, c.maxMs);
        }
        EXPECT_EQ(c.state, record.state);
        EXPECT_EQ(c.text, record.errorString->toStdString());
        EXPECT_EQ(1, panel.stopped);
        EXPECT_FALSE(controller.engineOf(&record)->isRecording());
        if (c.state == State::Idle) {
            EXPECT_EQ(0, panel.errored) << "the take is kept: it becomes a clip";
            expectCompleteWav(*record.filePath);
            EXPECT_EQ(c.soundMs * 8, decode(*record.filePath).frames) << "all that came";
        } else {
            EXPECT_EQ(1, panel.errored);
            EXPECT_FALSE(QFile::exists(*record.filePath)) << "no file without sound";
        }
        panel.remove(record);
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
    }
}

// Levels 9 and -1 don't exist and record like level 5, at 44100 Hz in stereo. Levels 0 and 7 are
// the two ends of the valid range.
TEST_F(CaptureFixture, QualityLevelsChooseTheFileFormat)
{
    FedDevice device;
    useBackend(device.backend);
    Capture::Controller controller;
    Requester panel;
    struct Case
    {
        int quality;
        int rate;
        int channels;
    };
    for (const Case c : { Case { 9, 44100, 2 }, Case { -1, 44100, 2 }, Case { 0, 8000, 1 }, Case { 7, 96000, 2 } }) {
        SCOPED_TRACE(c.quality);
        Audio record;
        record.deviceId = "fake.mic";
        record.quality = c.quality;
        panel.add(record);
        panel.setState(record, State::Recording);
        ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
        // Long enough for some blocks to arrive. Without sound the take would fail and leave no
        // file to decode.
        runFor(300);
        panel.setState(record, State::Idle);
        const Decoded sound = decode(*record.filePath);
        EXPECT_EQ(c.rate, sound.sampleRate);
        EXPECT_EQ(c.channels, sound.channels);
        EXPECT_GT(sound.frames, 0);
        // The record lives for one round of the loop but the controller and the panel live on, so
        // it has to be removed before it goes out of scope.
        panel.remove(record);
    }
    // The takes follow each other closely, so this also checks that none of them reuses a file
    // name.
    EXPECT_EQ(4, recordings().size()) << "one new file per take";
}

TEST_F(CaptureFixture, TheRecordVolumeReachesTheDeviceAndComesBackFromThePoll)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    auto* manager = Korrin::AudIO::AudioDeviceManager::Instance();
    record.deviceId = onlyInput();
    // Set before the record is added, so the check below shows that adding alone passes the volume
    // on: 37 percent becomes 0.37.
    record.volume = 37;
    panel.add(record);
    const auto device = manager->FindDeviceByUid(record.deviceId);
    EXPECT_FLOAT_EQ(0.37f, manager->GetInputMasterVolume(device.id));

    panel.edit(record, [](Audio& value) { value.volume = 80; });
    EXPECT_FLOAT_EQ(0.80f, manager->GetInputMasterVolume(device.id));

    // Changes the level behind the record's back, as another program would. The poll reads it and
    // rounds to the nearest percent, so 0.505 gives 51 where cutting off would give 50.
    manager->SetInputMasterVolume(device.id, 0.505f);
    controller.poll();
    EXPECT_EQ(51, record.volume);
}

TEST(CaptureReadings, VolumesAndPeaksAsThePollWritesThem)
{
    struct VolumeCase
    {
        float device;
        int percent;
    };
    for (const VolumeCase c : { VolumeCase { 0.504f, 50 }, { 0.505f, 51 }, { 1.0f, 100 }, { 0.0f, 0 }, { 0.37f, 37 } })
        EXPECT_EQ(c.percent, Capture::volumePercent(c.device)) << c.device;
    struct PeakCase
    {
        float device;
        double level;
    };
    // Levels are limited to the range from 0 to 1, and NaN counts as silence. 0.25 has an exact
    // float value, so it can be compared without a tolerance.
    for (const PeakCase c : { PeakCase { 1.7f, 1.0 }, { -0.2f, 0.0 }, { std::numeric_limits<float>::quiet_NaN(), 0.0 },
             { 0.0f, 0.0 }, { 0.25f, 0.25 } })
        EXPECT_EQ(c.level, Capture::peakLevel(c.device)) << c.device;
}

// 0 to 7 pass through unchanged. -1 and 8 are the nearest values outside on either side.
TEST(CaptureReadings, QualityLevelsOutsideTheLibrarysRecordAtFive)
{
    for (int q = 0; q <= 7; ++q)
        EXPECT_EQ(q, Capture::captureQuality(q));
    for (int q : { -1, 8, 9, 1000 })
        EXPECT_EQ(Korrin::AudIO::Q5, Capture::captureQuality(q)) << q;
}

TEST(CaptureReadings, LoopbackSourcesAreListedLast)
{
    using Korrin::AudIO::AudioDeviceInfo;
    // The two monitors are the entries whose flags include 2; one comes first and one sits between
    // the microphones, so an unsorted list would fail. Only the grouping is checked, not the order
    // within a group.
    std::vector<AudioDeviceInfo> devices;
    for (const auto& [uid, flags] : std::vector<std::pair<std::string, uint32_t>> {
             { "monitor.a", 2 }, { "mic.a", 1 }, { "monitor.b", 3 }, { "mic.b", 0 }, { "mic.c", 0 } })
        devices.push_back(Korrin::AudIO::MakeDeviceInfo(uid, flags));
    const std::deque<std::string> ids = Capture::sortedDeviceIds(devices);
    ASSERT_EQ(5u, ids.size());
    // rfind() with position 0 can match only at the start of the string, which makes it a test for
    // the prefix.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0u, ids[i].rfind("mic.", 0)) << ids[i];
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(0u, ids[i].rfind("monitor.", 0)) << ids[i];
}

TEST_F(CaptureFixture, WithoutRecordsThePollAnnouncesNothing)
{
    useInput(toneInput());
    Capture::Controller controller;
    Requester observer;
    controller.poll();
    // Gives the controller's own polls time to run as well, after the one called by hand.
    runFor(300);
    EXPECT_EQ(0, observer.changes);
}

TEST_F(CaptureFixture, EveryPollWritesEachListedRecordOnce)
{
    useInput(toneInput());
    Audio listed, unlisted;
    Capture::Controller controller;
    Requester panel;
    listed.deviceId = onlyInput();
    unlisted.deviceId = "gone";
    unlisted.volume = 64;
    panel.add(listed);
    panel.add(unlisted);
    // Drops what adding the two records was counted as. No event loop runs from here to the check,
    // so the poll below is the only source of changes.
    panel.changes = 0;
    controller.poll();
    EXPECT_EQ(1, panel.changes) << "the idle record on a listed device; nothing for the other";
    EXPECT_EQ(64, unlisted.volume);
}

TEST_F(CaptureFixture, AMissingDeviceFailsWithoutAFile)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    LogCapture errors(google::GLOG_ERROR);
    record.deviceId = "no such device";
    panel.add(record);
    // Both ways of opening the device have to fail alike. The return to Idle after each clears the
    // text and isn't itself an error, so `errored` ends at 2.
    for (const State wanted : { State::Prepared, State::Recording }) {
        panel.setState(record, wanted);
        EXPECT_EQ(State::Failed, record.state);
        EXPECT_EQ("Can't find a device", record.errorString->toStdString());
        panel.setState(record, State::Idle);
        EXPECT_TRUE(record.errorString->isEmpty()) << "the next change clears the text";
    }
    EXPECT_EQ(2, panel.errored);
    EXPECT_EQ(0, panel.started);
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_TRUE(record.filePath->isEmpty()) << "no name was made";
    const auto lines = errors.Lines();
    // The user sees a general text, while the log line also names the UID that wasn't found.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Can't find a device UID: no such device"));
}

TEST_F(CaptureFixture, AnUnwritableFolderFailsTheStart)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    // Directories can't be created under /proc, not even by root, so the start fails whatever
    // rights the test runs with.
    Settings::setAudioRecordPath("/proc/splicerly-no-recordings");
    LogCapture errors(google::GLOG_ERROR);
    record.deviceId = onlyInput();
    panel.add(record);
    panel.setState(record, State::Recording);
    EXPECT_EQ(State::Failed, record.state);
    EXPECT_EQ("Error was encountered while saving captured audio", record.errorString->toStdString());
    EXPECT_EQ(1, panel.errored);
    EXPECT_EQ(0, panel.started) << "a failed start is reported as errored only";
    EXPECT_FALSE(errors.Lines().empty());
    // A failed start must leave the engine as if nothing had begun: not recording and without a
    // start time.
    EXPECT_FALSE(controller.engineOf(&record)->isRecording());
    EXPECT_FALSE(controller.engineOf(&record)->recordingStart()) << "the clock is released at once";
}

TEST_F(CaptureFixture, AProcessingErrorDuringATakeFailsItAtTheNextPollOnce)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = onlyInput();
    panel.add(record);
    panel.setState(record, State::Recording);
    ASSERT_EQ(State::Recording, record.state);
    EXPECT_TRUE(waitFor([&] { return record.duration >= 300; }));

    // Begins only once the take is running, so the first captured line is the one about the
    // failure.
    LogCapture errors(google::GLOG_ERROR);
    // The error is reported from a thread of its own, the way processing would do it. That call
    // must only leave a note for the poll; the record is changed later, on the test's thread.
    std::thread processing(
        [&] { controller.engineOf(&record)->OnException(boost::copy_exception(std::runtime_error("disk full"))); });
    processing.join();
    EXPECT_EQ(State::Recording, record.state) << "nothing changes before the poll";
    // The failing poll has to leave the duration at the last value shown, so it is kept for
    // comparison.
    const long long kept = record.duration;
    controller.poll();
    EXPECT_EQ(State::Failed, record.state);
    EXPECT_EQ(kept, record.duration);
    EXPECT_EQ("Error was encountered while saving captured audio", record.errorString->toStdString());
    // A second poll finds the take already over and must not report it again, so both counters
    // stay at 1.
    controller.poll();
    EXPECT_EQ(1, panel.stopped);
    EXPECT_EQ(1, panel.errored);
    EXPECT_FALSE(controller.engineOf(&record)->isRecording());
    const auto lines = errors.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].find("Erorr in conversion while saving captured audio"));
    EXPECT_NE(std::string::npos, lines[0].find("disk full"));
}

// Lists its device normally and throws only on Open, so the search for the device succeeds and the
// failure comes from opening it.
class ThrowingBackend : public Korrin::AudIO::IAudioBackend
{
public:
    std::vector<Korrin::AudIO::AudioDeviceInfo> ListInputs() override
    {
        return { Korrin::AudIO::MakeDeviceInfo("throwing.input", 1) };
    }
    std::unique_ptr<Korrin::AudIO::IAudioCapture> Open(const Korrin::AudIO::AudioDeviceInfo&,
        const Korrin::AudIO::CaptureFormat&, Korrin::AudIO::SampleSink, Korrin::AudIO::LossSink) override
    {
        throw std::runtime_error("the sound server went away");
    }
};

TEST_F(CaptureFixture, AThrowingDeviceLibraryEndsInStateTwo)
{
    useBackend(std::make_shared<ThrowingBackend>());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = "throwing.input";
    panel.add(record);
    panel.setState(record, State::Recording);
    EXPECT_EQ(State::Failed, record.state);
    // The text of the exception is shown as it is, unlike the fixed texts for a missing device or
    // a failed save.
    EXPECT_EQ("the sound server went away", record.errorString->toStdString());
    EXPECT_EQ(1, panel.errored);
}

TEST_F(CaptureFixture, RemovingARecordingRecordCompletesItsFile)
{
    useInput(toneInput());
    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = onlyInput();
    panel.add(record);
    panel.setState(record, State::Recording);
    ASSERT_EQ(State::Recording, record.state);
    // A copy of the string, because removing the record sets its `filePath` to null.
    const QString path = *record.filePath;
    runFor(500);
    panel.remove(record);
    EXPECT_EQ(nullptr, record.filePath);
    EXPECT_EQ(nullptr, record.errorString);
    EXPECT_EQ(nullptr, controller.engineOf(&record));
    expectCompleteWav(path);
}

TEST_F(CaptureFixture, DestroyingTheControllerCompletesARunningTake)
{
    useInput(toneInput());
    Audio record;
    // Declared outside the block, like the record, since both are needed after the controller is
    // gone.
    QString path;
    {
        Capture::Controller controller;
        Requester panel;
        record.deviceId = onlyInput();
        panel.add(record);
        panel.setState(record, State::Recording);
        ASSERT_EQ(State::Recording, record.state);
        path = *record.filePath;
        // Nobody stops or removes the record: the end of the block destroys the panel and then the
        // controller, which has to complete the file and clear the record's pointers by itself.
        runFor(500);
    }
    EXPECT_EQ(nullptr, record.filePath);
    expectCompleteWav(path);
}

// Hears the device list and the thread it arrives on.
class ListListener : public Message::Subscriber<Capture::AudioDeviceListNotification>
{
public:
    ListListener()
        : Message::Details::Agent("ListListener")
    {
        // Null subscribes to the messages about any object. An answer that is itself about null is
        // delivered twice this way, which the counts below allow for.
        subscribe(nullptr);
    }
    void notify(const Capture::AudioDeviceListNotification& list) override
    {
        ++lists;
        // Once false it stays false, so a single delivery on another thread is enough to fail the
        // check.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        ids = list.deviceIds;
        names = list.deviceNames;
        about = list.object;
    }
    int lists = 0;
    bool onGuiThread = true;
    std::deque<std::string> ids;
    std::map<std::string, std::string> names;
    // Starts at a record no message refers to, so that an answer about null can be told from no
    // answer at all.
    const Capture::Audio* about = &unset;
    static inline const Capture::Audio unset {};
};

// The using-declaration makes publish() callable from the test, which sends its requests directly.
class Asker : public Message::Publisher<Capture::AudioDeviceListRequest>
{
public:
    Asker()
        : Message::Details::Agent("Asker")
    { }
    using Message::Publisher<Capture::AudioDeviceListRequest>::publish;
};

TEST_F(CaptureFixture, TheDeviceListAnswersEveryRequestAboutNull)
{
    useInput(toneInput());
    Audio any;
    Capture::Controller controller;
    ListListener listener;
    Asker asker;
    asker.publish(Capture::AudioDeviceListRequest(&any));
    EXPECT_EQ(2, listener.lists) << "one answer about null, which the any-object channel delivers twice";
    EXPECT_EQ(nullptr, listener.about);
    ASSERT_EQ(1u, listener.ids.size());
    EXPECT_EQ(1u, listener.names.count(listener.ids[0]));
    asker.publish(Capture::AudioDeviceListRequest(nullptr));
    // Two from the first request plus four from this one: the controller hears it twice and
    // answers each time, and each answer arrives twice.
    EXPECT_EQ(6, listener.lists) << "a request about null reaches the controller twice, and each answer twice";
}

TEST_F(CaptureFixture, ADeviceChangeReachesTheControllerOnTheGuiThreadAfterTheLoopRuns)
{
    useInput(toneInput());
    Capture::Controller controller;
    ListListener listener;
    auto handler = boost::make_shared<Capture::AudioSystemEventHandler>(&controller);
    std::thread library([&] { handler->OnAudioDevicesChanged({}); });
    // Joined before any event loop runs, so the check for zero below can't race with the delivery.
    // The list may arrive only once waitFor() lets the loop run.
    library.join();
    EXPECT_EQ(0, listener.lists) << "nothing runs on the library's thread";
    EXPECT_TRUE(waitFor([&] { return listener.lists > 0; }));
    EXPECT_TRUE(listener.onGuiThread);
}

} // namespace
