// Voice-over capture: how long a stop takes until the take's file is complete, what a long take costs the process,
// and how long the count-down takes to draw and send its picture. The takes record the generated input device from a
// tone file the benchmark writes itself; the long take is also recorded from the monitor of a null sink of a sound
// server the benchmark starts itself, through Qt Multimedia as from a real device.
#include "Application.h"
#include "PulseNullSink.h"
#include "ShellFixture.h"

#include "Capture/View.h"
#include "Message/Subscriber.h"
#include "Types/String.h"
#include "logic/Capture/Controller.h"
#include "logic/Capture/CountDownController.h"
#include "settings/Settings.h"

#include "Korrin/AudIO/AudioDeviceManager.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

Application& application()
{
    static int argc = 1;
    static char name[] = "capture_bench";
    static char* argv[] = { name, nullptr };
    static bool prepared = (ShellFixture::prepare(), true);
    static Application app(argc, argv);
    (void)prepared;
    return app;
}

// A 48 kHz stereo 16-bit WAV of a 440 Hz tone, `seconds` long: the generated input delivers the file's format.
QString toneFile(const QTemporaryDir& folder, int seconds)
{
    const QString path = folder.filePath(QStringLiteral("tone-%1.wav").arg(seconds));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = 48000u * static_cast<quint32>(seconds);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 4);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(48000) << quint32(192000) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 4);
    for (quint32 i = 0; i < frames; ++i) {
        const qint16 sample = qint16(12000 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
        out << sample << sample;
    }
    return path;
}

// The generated input playing `input`; its uid.
std::string generatedInput(const QString& input)
{
    setenv("SPLICERLY_AUDIO_INPUT", input.toLocal8Bit().constData(), 1);
    Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
    return Korrin::AudIO::AudioDeviceManager::Instance()->GetInputs().at(0).uid;
}

// The benchmark's own sound server, started on first use; null where it cannot start.
const AudioTestSupport::PulseNullSink* soundServer()
{
    static AudioTestSupport::PulseNullSink server;
    return server.running() ? &server : nullptr;
}

// The monitor of the sound server's null sink, through Qt Multimedia; its uid.
std::string nullSinkMonitor()
{
    unsetenv("SPLICERLY_AUDIO_INPUT");
    Korrin::AudIO::AudioDeviceManager::UseBackend(Korrin::AudIO::MakeQtBackend());
    return AudioTestSupport::PulseNullSink::kMonitor;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Drives a capture record as the voice-over panel does.
class Panel : public Capture::AudioView
{
public:
    Panel()
        : Message::Details::Agent("CaptureBenchPanel")
    { }
    void add(Capture::Audio& record) { doAdd(&record, false); }
    void setState(const Capture::Audio& record, Capture::Audio::State state)
    {
        auto chain = audioChange(&record);
        chain.value->state = state;
    }
    void remove(const Capture::Audio& record) { doRemove(&record); }
};

// A take on the input `deviceId` of the device library's backend: recording from construction, stopped by `stop()`.
struct Take
{
    Take(const std::string& deviceId, const QTemporaryDir& recordings)
    {
        Settings::setAudioRecordPath(recordings.path());
        controller = std::make_unique<Capture::Controller>();
        record.deviceId = deviceId;
        record.quality = 6; // 48 kHz stereo
        panel.add(record);
        panel.setState(record, Capture::Audio::State::Prepared);
        panel.setState(record, Capture::Audio::State::Recording);
    }
    ~Take()
    {
        panel.remove(record);
        controller.reset();
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
        Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
        if (record.filePath)
            QFile::remove(*record.filePath);
    }
    bool recording() const { return record.state == Capture::Audio::State::Recording; }
    void stop() { panel.setState(record, Capture::Audio::State::Idle); }
    // The seconds of sound in the complete file, by the format in its header (its few metadata bytes counted in).
    double recordedSeconds() const
    {
        QFile file(record.filePath ? QString(*record.filePath) : QString());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        QDataStream in(&file);
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 channels = 0;
        quint32 rate = 0;
        in.skipRawData(22);
        in >> channels >> rate;
        return channels && rate ? (file.size() - 44) / (2.0 * channels * rate) : 0.0;
    }

    std::unique_ptr<Capture::Controller> controller;
    Panel panel;
    Capture::Audio record;
};

// From the stop request to its return, when the WAV file is complete and closed.
void StopToCompleteFile(benchmark::State& state)
{
    application();
    QTemporaryDir folder;
    const QString input = toneFile(folder, 10);
    for (auto _ : state) {
        state.PauseTiming();
        Take take(generatedInput(input), folder);
        if (!take.recording()) {
            state.SkipWithError("the take did not start");
            return;
        }
        runFor(500);
        state.ResumeTiming();
        take.stop();
        state.PauseTiming();
        if (take.record.state != Capture::Audio::State::Idle)
            state.SkipWithError("the take did not stop");
        state.ResumeTiming();
    }
}
BENCHMARK(StopToCompleteFile)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The processor time of the whole process over a 60 s take of `deviceId` (the event loop with its 100 ms poll, the
// input's delivering threads, the level and the writing), as a share of one core.
void timeSixtySeconds(benchmark::State& state, const std::function<std::string()>& input)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        Take take(input(), folder);
        if (!take.recording()) {
            state.SkipWithError("the take did not start");
            return;
        }
        QElapsedTimer wall;
        wall.start();
        const double before = processorSeconds();
        runFor(60000);
        const double used = processorSeconds() - before;
        take.stop();
        state.counters["share_of_one_core_percent"] = 100.0 * used / (wall.elapsed() / 1000.0);
        state.counters["recorded_seconds"] = take.recordedSeconds();
    }
}

// From the generated input playing a 48 kHz stereo tone.
void SixtySecondTake(benchmark::State& state)
{
    application();
    QTemporaryDir tones;
    const QString tone = toneFile(tones, 65);
    timeSixtySeconds(state, [&] { return generatedInput(tone); });
}
BENCHMARK(SixtySecondTake)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// From the null sink's monitor (48 kHz stereo silence) of the benchmark's own sound server; the server's own work is
// not counted.
void SixtySecondTakeOfANullSinkMonitor(benchmark::State& state)
{
    application();
    if (!soundServer()) {
        state.SkipWithError("no sound server of our own");
        return;
    }
    timeSixtySeconds(state, nullSinkMonitor);
}
BENCHMARK(SixtySecondTakeOfANullSinkMonitor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Stands for the output device: takes each overlay picture.
class OverlayReceiver : public Message::Subscriber<Device::DisplayOverlayImageRequest>
{
public:
    OverlayReceiver()
        : Message::Details::Agent("CaptureBenchOverlay")
    {
        subscribe(nullptr);
    }
    void notify(const Device::DisplayOverlayImageRequest& request) override { received += request.image ? 1 : 0; }
    int received = 0;
};

class CountDownPanel : public Capture::Details::CountDownViewBase
{
public:
    CountDownPanel()
        : Message::Details::Agent("CaptureBenchCountDown")
    { }
    void add(Capture::CountDown& record) { doAdd(&record, true); }
    void set(const Capture::CountDown& record, int value)
    {
        auto chain = countDownChange(&record);
        chain.value->value = value;
    }
    void remove(const Capture::CountDown& record) { doRemove(&record); }
};

// One step of the count-down: the record's change, the number drawn on the pad, the picture delivered.
void CountDownPicture(benchmark::State& state)
{
    application();
    OverlayReceiver device;
    Capture::CountDownController controller;
    CountDownPanel panel;
    Capture::CountDown record;
    record.value = 3;
    panel.add(record);
    int value = 3;
    for (auto _ : state) {
        value = value == 1 ? 3 : value - 1;
        panel.set(record, value);
    }
    if (device.received == 0)
        state.SkipWithError("no picture arrived");
    panel.remove(record);
}
BENCHMARK(CountDownPicture)->Unit(benchmark::kMillisecond);

} // namespace
