// Voice-over capture: how long a stop takes until the take's file is complete, what a long take costs the process,
// and how long the count-down takes to draw and send its picture. The takes record the generated input device from a
// tone file the benchmark writes itself.
#include "Application.h"
#include "ShellFixture.h"

#include "Capture/View.h"
#include "Message/Subscriber.h"
#include "Types/String.h"
#include "logic/Capture/Controller.h"
#include "logic/Capture/CountDownController.h"
#include "util/Settings.h"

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

// A 48 kHz mono 16-bit WAV of a 440 Hz tone, `seconds` long.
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
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(48000) << quint32(96000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
    return path;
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

// A take on the generated input: recording from construction, stopped by `stop()`.
struct Take
{
    Take(const QString& input, const QTemporaryDir& recordings)
    {
        setenv("SPLICERLY_AUDIO_INPUT", input.toLocal8Bit().constData(), 1);
        Korrin::AudIO::AudioDeviceManager::UseBackend(nullptr);
        Settings::setAudioRecordPath(recordings.path());
        controller = std::make_unique<Capture::Controller>();
        record.deviceId = Korrin::AudIO::AudioDeviceManager::Instance()->GetInputs().at(0).uid;
        panel.add(record);
        panel.setState(record, Capture::Audio::State::Prepared);
        panel.setState(record, Capture::Audio::State::Recording);
    }
    ~Take()
    {
        panel.remove(record);
        controller.reset();
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
        if (record.filePath)
            QFile::remove(*record.filePath);
    }
    bool recording() const { return record.state == Capture::Audio::State::Recording; }
    void stop() { panel.setState(record, Capture::Audio::State::Idle); }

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
        Take take(input, folder);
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

// The processor time of the whole process over a 60 s take (the event loop with its 100 ms poll, the generated
// input's reading thread and the writing), as a share of one core.
void SixtySecondTake(benchmark::State& state)
{
    application();
    QTemporaryDir folder;
    const QString input = toneFile(folder, 65);
    for (auto _ : state) {
        Take take(input, folder);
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
    }
}
BENCHMARK(SixtySecondTake)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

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
