// Inputs through Qt Multimedia. Listing, opening and closing run on the audio device thread, where the QAudioInput
// objects live and deliver.
#include "Korrin/AudIO/AudioBackend.h"

#include "Korrin/Util/AudioDeviceThread.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>

#include <glog/logging.h>

#include <memory>

namespace Korrin {
namespace AudIO {

namespace {

using Util::AudioDeviceThread::RunBlocking;

QAudioFormat WantedFormat(const CaptureFormat& wanted)
{
    QAudioFormat format;
    format.setSampleRate(wanted.sampleRate);
    format.setChannelCount(wanted.channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

bool IsS16(const QAudioFormat& format)
{
    return format.sampleSize() == 16 && format.sampleType() == QAudioFormat::SignedInt
        && format.byteOrder() == QAudioFormat::LittleEndian && format.channelCount() > 0 && format.sampleRate() > 0;
}

// Lives on the audio device thread from its creation to its destruction.
class QtCapture final : public IAudioCapture
{
public:
    QtCapture(const QAudioDeviceInfo& device, const QAudioFormat& format, SampleSink samples, LossSink lost)
        : m_format { format.sampleRate(), format.channelCount() }
        , m_samples(std::move(samples))
        , m_lost(std::move(lost))
        , m_input(std::make_unique<QAudioInput>(device, format))
    { }

    ~QtCapture() override
    {
        RunBlocking([this] {
            QObject::disconnect(m_input.get(), nullptr, nullptr, nullptr);
            if (m_io)
                QObject::disconnect(m_io, nullptr, nullptr, nullptr);
            m_input->stop();
            m_input.reset();
        });
    }

    // On the device thread. False when the input does not run.
    bool start()
    {
        m_io = m_input->start();
        if (!m_io || m_input->error() != QAudio::NoError)
            return false;
        QObject::connect(m_io, &QIODevice::readyRead, [this] { deliver(); });
        QObject::connect(m_input.get(), &QAudioInput::stateChanged, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_input->error() != QAudio::NoError && !m_gone) {
                m_gone = true;
                m_lost();
            }
        });
        return true;
    }

    CaptureFormat GetFormat() const override { return m_format; }

private:
    void deliver()
    {
        m_pending += m_io->readAll();
        const int frameBytes = 2 * m_format.channels;
        const int frames = m_pending.size() / frameBytes;
        if (frames == 0)
            return;
        m_samples(reinterpret_cast<const int16_t*>(m_pending.constData()), static_cast<std::size_t>(frames),
            m_format.channels);
        m_pending.remove(0, frames * frameBytes);
    }

    const CaptureFormat m_format;
    const SampleSink m_samples;
    const LossSink m_lost;
    std::unique_ptr<QAudioInput> m_input;
    QIODevice* m_io = nullptr; // owned by the input
    QByteArray m_pending; // bytes of a frame not complete yet
    bool m_gone = false;
};

class QtBackend final : public IAudioBackend
{
public:
    std::vector<AudioDeviceInfo> ListInputs() override
    {
        std::vector<AudioDeviceInfo> devices;
        RunBlocking([&] {
            const QString preferred = QAudioDeviceInfo::defaultInputDevice().deviceName();
            for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
                const QString uid = info.deviceName();
                uint32_t flags = 0;
                if (uid.endsWith(QLatin1String(".monitor")))
                    flags |= AudioDeviceInfo::Loopback;
                if (uid == preferred)
                    flags |= AudioDeviceInfo::DefaultInput;
                AudioDeviceInfo device = MakeDeviceInfo(uid.toStdString(), flags);
                if (flags & AudioDeviceInfo::DefaultInput)
                    devices.insert(devices.begin(), device);
                else
                    devices.push_back(device);
            }
        });
        return devices;
    }

    std::unique_ptr<IAudioCapture> Open(
        const AudioDeviceInfo& device, const CaptureFormat& wanted, SampleSink samples, LossSink lost) override
    {
        std::unique_ptr<QtCapture> capture;
        RunBlocking([&] {
            QAudioDeviceInfo found;
            for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
                if (info.deviceName().toStdString() == device.uid)
                    found = info;
            if (found.isNull()) {
                LOG(ERROR) << "Audio input " << device.uid << " is not there";
                return;
            }
            QAudioFormat format = WantedFormat(wanted);
            if (!found.isFormatSupported(format))
                format = found.nearestFormat(format);
            if (!IsS16(format)) {
                LOG(ERROR) << "Audio input " << device.uid << " does not deliver signed 16-bit samples";
                return;
            }
            capture = std::make_unique<QtCapture>(found, format, std::move(samples), std::move(lost));
            if (!capture->start()) {
                LOG(ERROR) << "Audio input " << device.uid << " could not be opened";
                capture.reset();
            }
        });
        return capture;
    }
};

} // namespace

std::shared_ptr<IAudioBackend> MakeQtBackend()
{
    return std::make_shared<QtBackend>();
}

} // namespace AudIO
} // namespace Korrin
