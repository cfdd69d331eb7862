// The Qt Multimedia output. Its objects live on the audio device thread; the player's calls reach them there and wait
// for them up to a bound (that thread waits for nobody, but the sound server's client may hold it up). The output pulls
// through a QIODevice whose readData asks the provider. What is played is measured on that thread, after every pull
// and every notification, and kept in atomics: what the output handed to the sound system less what its stream still
// holds there. The latency of the device behind the stream comes from the sound server itself (SinkLatency), which Qt
// does not ask.
#include "AudioSink.h"
#include "SinkLatency.h"

#include "Korrin/Util/AudioDeviceThread.h"
#include "Korrin/Util/SteadyTime.h"

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QIODevice>

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace Korrin {
namespace Player {

namespace {

using Util::AudioDeviceThread::RunBounded;

constexpr int kBufferMs = 200; // room for a late pull on a loaded machine
// How long a caller waits for the device thread: the sound server's client may hold it up.
constexpr std::chrono::milliseconds kDeviceWait(2000);

QAudioFormat OutputFormat()
{
    QAudioFormat format;
    format.setSampleRate(kOutputRate);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

long long nowUs()
{
    return (Util::SteadyTime::Now() - Util::SteadyTime()).Microseconds();
}

long long BytesToUs(qint64 bytes)
{
    return bytes * 1000000 / (kOutputRate * kOutputBytesPerFrame);
}

// The provider an output pulls from. An opening hands it over on the audio device thread; the end of a sink whose
// device thread is held up takes it away for good on the sink's own thread: a pull holds the lock, so none reaches the
// provider once the end has returned, and an opening left on the device thread that runs after it hands over
// nothing.
class Feed
{
public:
    void give(IAudioDataProvider* provider)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ended)
            m_provider = provider;
    }

    void end()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_provider = nullptr;
    }

    void read(char* data, std::size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_provider)
            m_provider->ReadAudio(reinterpret_cast<uint8_t*>(data), bytes);
        else
            std::memset(data, 0, bytes);
    }

private:
    std::mutex m_mutex; // the fields below; held through every pull
    IAudioDataProvider* m_provider = nullptr;
    bool m_ended = false;
};

// Hands the output what the feed gives; lives on the audio device thread.
class PullDevice final : public QIODevice
{
public:
    PullDevice(Feed& feed, std::function<void()> pulled)
        : m_feed(feed)
        , m_pulled(std::move(pulled))
    { }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 bytes = maxSize / kOutputBytesPerFrame * kOutputBytesPerFrame;
        if (bytes <= 0)
            return 0;
        m_feed.read(data, static_cast<std::size_t>(bytes));
        m_pulled();
        return bytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kOutputRate * kOutputBytesPerFrame + QIODevice::bytesAvailable(); }

private:
    Feed& m_feed;
    std::function<void()> m_pulled;
};

// The output's objects and what is measured of them. The calls that reach them on the device thread own it: a call
// that its caller stopped waiting for still finds it there. The objects are touched on the device thread only; the
// caller's threads touch the feed, the atomics and the device's description.
struct Output
{
    explicit Output(const QAudioDeviceInfo& info)
        : device(info)
    { }

    // On the device thread: what has been played of what the output took.
    long long heardUs() const
    {
        const qint64 buffered = std::max<qint64>(0, output->bufferSize() - output->bytesFree());
        return std::max<long long>(0, output->processedUSecs() - BytesToUs(buffered));
    }

    void measure()
    {
        if (!output || !active)
            return;
        const long long now = std::max<long long>(heard.load(), heardUs() - baseUs);
        heard = now;
        stamp = nowUs();
    }

    void applyVolume()
    {
        if (output)
            output->setVolume(QAudio::convertVolume(
                volume.load() / 100.0, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
    }

    void close()
    {
        if (output)
            output->stop();
        output.reset();
        pull.reset();
    }

    const QAudioDeviceInfo device;
    Feed feed;
    std::unique_ptr<PullDevice> pull; // declared before the output, which reads it until it goes
    std::unique_ptr<QAudioOutput> output;
    long long baseUs = 0; // device thread only
    std::atomic<bool> active { false };
    std::atomic<long long> heard { 0 };
    std::atomic<long long> stamp { 0 }; // steady µs of the last measurement
    std::atomic<int> volume { 100 };
};

class QtAudioSink final : public AudioSink
{
public:
    explicit QtAudioSink(const QAudioDeviceInfo& device)
        : m_output(std::make_shared<Output>(device))
        , m_latency(device.deviceName().toStdString())
    { }

    ~QtAudioSink() override
    {
        const std::shared_ptr<Output> output = m_output;
        if (!RunBounded([output] { output->close(); }, kDeviceWait)) {
            // The device thread is held up: the output closes when it gets there, after what this sink's callers left
            // there, and pulls nothing from the provider of this sink, which may go once this returns.
            LOG(ERROR) << "Audio output " << output->device.deviceName().toStdString() << " did not close in time";
            output->feed.end();
        }
    }

    bool Open(IAudioDataProvider* provider) override
    {
        const auto opened = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<Output> output = m_output;
        const bool answered = RunBounded(
            [output, provider, opened] {
                if (!output->output) {
                    if (!output->device.isFormatSupported(OutputFormat())) {
                        LOG(ERROR) << "Audio output " << output->device.deviceName().toStdString()
                                   << " does not take 48 kHz 16-bit stereo";
                        return;
                    }
                    Output* measured = output.get(); // the pull device goes before the output it measures
                    output->pull = std::make_unique<PullDevice>(output->feed, [measured] { measured->measure(); });
                    output->output = std::make_unique<QAudioOutput>(output->device, OutputFormat());
                    output->output->setBufferSize(kOutputRate * kOutputBytesPerFrame * kBufferMs / 1000);
                    output->output->setNotifyInterval(10);
                    QObject::connect(output->output.get(), &QAudioOutput::notify, [measured] { measured->measure(); });
                    output->applyVolume();
                }
                output->feed.give(provider);
                *opened = true;
            },
            kDeviceWait);
        if (!answered)
            notAnswering("open");
        return answered && *opened;
    }

    bool Start() override
    {
        const auto started = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<Output> output = m_output;
        const bool answered = RunBounded(
            [output, started] {
                QAudioOutput* device = output->output.get();
                if (!device)
                    return;
                output->active = false;
                output->pull->open(QIODevice::ReadOnly);
                device->start(output->pull.get());
                if (device->error() != QAudio::NoError || device->state() == QAudio::StoppedState) {
                    LOG(ERROR) << "Audio output " << output->device.deviceName().toStdString()
                               << " could not start (error " << device->error() << ")";
                    device->stop();
                    output->pull->close();
                    return;
                }
                output->baseUs = output->heardUs();
                output->heard = 0;
                output->stamp = nowUs();
                output->active = true;
                *started = true;
            },
            kDeviceWait);
        if (!answered)
            notAnswering("start");
        if (answered && *started)
            m_latency.SetAsking(true);
        return answered && *started;
    }

    void Stop() override
    {
        m_latency.SetAsking(false);
        const std::shared_ptr<Output> output = m_output;
        const bool answered = RunBounded(
            [output] {
                if (!output->output)
                    return;
                if (output->active)
                    output->measure();
                output->active = false;
                output->output->reset(); // drops what is buffered: silence at once
                output->output->stop();
                output->pull->close();
            },
            kDeviceWait);
        if (!answered)
            notAnswering("stop");
    }

    long long PlayedUs() const override
    {
        const long long heard = m_output->heard.load();
        if (!m_output->active.load() || heard == 0)
            return heard;
        // Between two measurements the sound goes on: the server takes the sound in steps of many milliseconds, and
        // a clock that jumped by them would make the player drop frames. The guess is bounded by the buffer. Before
        // the server has taken any sound, nothing is guessed: the output's start-up is not playing.
        const long long since = nowUs() - m_output->stamp.load();
        return heard + std::min<long long>(std::max<long long>(since, 0), kBufferMs * 1000);
    }

    long long LatencyUs() const override { return m_latency.Us(); }

    void SetVolume(int percent) override
    {
        m_output->volume = percent;
        const std::shared_ptr<Output> output = m_output;
        if (!RunBounded([output] { output->applyVolume(); }, kDeviceWait))
            notAnswering("take the volume");
    }

private:
    void notAnswering(const char* what) const
    {
        LOG(ERROR) << "Audio output " << m_output->device.deviceName().toStdString() << " did not " << what
                   << " within " << kDeviceWait.count() << " ms";
    }

    const std::shared_ptr<Output> m_output;
    SinkLatency m_latency;
};

} // namespace

std::unique_ptr<AudioSink> MakeQtSink()
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull())
        return nullptr;
    return std::make_unique<QtAudioSink>(device);
}

} // namespace Player
} // namespace Korrin
