// The Qt Multimedia output. Its objects live on the audio device thread; the player's calls reach them there as
// blocking calls (that thread waits for nobody). The output pulls through a QIODevice whose readData asks the provider.
// What is heard is measured on that thread, after every pull and every notification, and kept in atomics.
#include "AudioSink.h"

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
#include <cstring>
#include <memory>

namespace Korrin {
namespace Player {

namespace {

using Util::AudioDeviceThread::RunBlocking;

constexpr int kBufferMs = 200; // room for a late pull on a loaded machine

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

// Hands the output what the provider gives; lives on the audio device thread.
class PullDevice final : public QIODevice
{
public:
    explicit PullDevice(std::function<void()> pulled)
        : m_pulled(std::move(pulled))
    { }

    std::atomic<IAudioDataProvider*> provider { nullptr };

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 bytes = maxSize / kOutputBytesPerFrame * kOutputBytesPerFrame;
        if (bytes <= 0)
            return 0;
        IAudioDataProvider* source = provider.load();
        if (source)
            source->ReadAudio(reinterpret_cast<uint8_t*>(data), static_cast<std::size_t>(bytes));
        else
            std::memset(data, 0, static_cast<std::size_t>(bytes));
        m_pulled();
        return bytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kOutputRate * kOutputBytesPerFrame + QIODevice::bytesAvailable(); }

private:
    std::function<void()> m_pulled;
};

class QtAudioSink final : public AudioSink
{
public:
    explicit QtAudioSink(const QAudioDeviceInfo& device)
        : m_device(device)
    { }

    ~QtAudioSink() override
    {
        RunBlocking([this] {
            if (m_output)
                m_output->stop();
            m_output.reset();
            m_pull.reset();
        });
    }

    bool Open(IAudioDataProvider* provider) override
    {
        bool opened = false;
        RunBlocking([&] {
            if (!m_output) {
                if (!m_device.isFormatSupported(OutputFormat())) {
                    LOG(ERROR) << "Audio output " << m_device.deviceName().toStdString()
                               << " does not take 48 kHz 16-bit stereo";
                    return;
                }
                m_pull = std::make_unique<PullDevice>([this] { measure(); });
                m_output = std::make_unique<QAudioOutput>(m_device, OutputFormat());
                m_output->setBufferSize(kOutputRate * kOutputBytesPerFrame * kBufferMs / 1000);
                m_output->setNotifyInterval(10);
                QObject::connect(m_output.get(), &QAudioOutput::notify, [this] { measure(); });
                applyVolume();
            }
            m_pull->provider = provider;
            opened = true;
        });
        return opened;
    }

    bool Start() override
    {
        bool started = false;
        RunBlocking([&] {
            if (!m_output)
                return;
            m_active = false;
            m_pull->open(QIODevice::ReadOnly);
            m_output->start(m_pull.get());
            started = m_output->error() == QAudio::NoError && m_output->state() != QAudio::StoppedState;
            if (!started) {
                LOG(ERROR) << "Audio output " << m_device.deviceName().toStdString() << " could not start (error "
                           << m_output->error() << ")";
                m_output->stop();
                m_pull->close();
                return;
            }
            m_baseUs = heardUs();
            m_heard = 0;
            m_stamp = nowUs();
            m_active = true;
        });
        return started;
    }

    void Stop() override
    {
        RunBlocking([this] {
            if (!m_output)
                return;
            if (m_active)
                measure();
            m_active = false;
            m_output->reset(); // drops what is buffered: silence at once
            m_output->stop();
            m_pull->close();
        });
    }

    long long PlayedUs() const override
    {
        const long long heard = m_heard.load();
        if (!m_active.load() || heard == 0)
            return heard;
        // Between two measurements the sound goes on: the server takes the sound in steps of many milliseconds, and
        // a clock that jumped by them would make the player drop frames. The guess is bounded by the buffer. Before
        // the server has taken any sound, nothing is guessed: the output's start-up is not playing.
        const long long since = nowUs() - m_stamp.load();
        return heard + std::min<long long>(std::max<long long>(since, 0), kBufferMs * 1000);
    }

    void SetVolume(int percent) override
    {
        m_volume = percent;
        RunBlocking([this] { applyVolume(); });
    }

private:
    // On the device thread: what has been played of what the output took.
    long long heardUs() const
    {
        const qint64 buffered = std::max<qint64>(0, m_output->bufferSize() - m_output->bytesFree());
        return std::max<long long>(0, m_output->processedUSecs() - BytesToUs(buffered));
    }

    void measure()
    {
        if (!m_output || !m_active)
            return;
        const long long heard = std::max<long long>(m_heard.load(), heardUs() - m_baseUs);
        m_heard = heard;
        m_stamp = nowUs();
    }

    void applyVolume()
    {
        if (m_output)
            m_output->setVolume(QAudio::convertVolume(
                m_volume.load() / 100.0, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
    }

    const QAudioDeviceInfo m_device;
    std::unique_ptr<PullDevice> m_pull; // declared before the output, which reads it until it goes
    std::unique_ptr<QAudioOutput> m_output;
    long long m_baseUs = 0; // device thread only
    std::atomic<bool> m_active { false };
    std::atomic<long long> m_heard { 0 };
    std::atomic<long long> m_stamp { 0 }; // steady µs of the last measurement
    std::atomic<int> m_volume { 100 };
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
