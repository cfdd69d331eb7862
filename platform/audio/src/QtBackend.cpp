// Inputs through Qt Multimedia. Listing, opening and closing run on the audio device thread, where the QAudioInput
// objects live and deliver.
#include "Korrin/AudIO/AudioBackend.h"

#include "Korrin/Util/AudioDeviceThread.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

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

// Qt Multimedia's name for the devices of the audio library itself; the sound server's come under another name.
const QString kAudioLibrary = QStringLiteral("alsa");

// The sound server's own descriptions of its sources by source name, as its command-line client lists them; empty
// when the client is not there or does not answer.
std::map<std::string, std::string> SourceDescriptions()
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // the field names, not their translations
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sources") }, QIODevice::ReadOnly);
    if (!client.waitForFinished(3000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        client.kill();
        client.waitForFinished(1000);
        return {};
    }
    std::map<std::string, std::string> descriptions;
    std::string name;
    for (const QByteArray& raw : client.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Name: ")))
            name = line.mid(6).toStdString();
        else if (line.startsWith(QLatin1String("Description: ")) && !name.empty())
            descriptions[name] = line.mid(13).toStdString();
    }
    return descriptions;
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
        std::vector<std::string> served; // the sound server's sources
        RunBlocking([&] {
            QList<QAudioDeviceInfo> inputs = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
            // Where a sound server runs, its sources are the capture devices; what the audio library lists beside
            // them are its plugins ("lavrate", "speex", ...), which capture nothing of their own.
            const auto byServer = [](const QAudioDeviceInfo& info) { return info.realm() != kAudioLibrary; };
            if (std::any_of(inputs.begin(), inputs.end(), byServer))
                inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                 [&](const QAudioDeviceInfo& info) { return !byServer(info); }),
                    inputs.end());
            const QString preferred = QAudioDeviceInfo::defaultInputDevice().deviceName();
            for (const QAudioDeviceInfo& info : inputs) {
                const QString uid = info.deviceName();
                uint32_t flags = 0;
                if (uid.endsWith(QLatin1String(".monitor")))
                    flags |= AudioDeviceInfo::Loopback;
                if (uid == preferred)
                    flags |= AudioDeviceInfo::DefaultInput;
                AudioDeviceInfo device = MakeDeviceInfo(uid.toStdString(), flags);
                if (byServer(info))
                    served.push_back(device.uid);
                if (flags & AudioDeviceInfo::DefaultInput)
                    devices.insert(devices.begin(), device);
                else
                    devices.push_back(device);
            }
        });
        // Asked off the device thread: the server's client may take a while.
        for (AudioDeviceInfo& device : devices)
            if (std::find(served.begin(), served.end(), device.uid) != served.end())
                device.name = describe(device.uid, device.name);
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

private:
    // The sound server's description of source `uid`, else `fallback`. The server is asked again only for a source
    // it has not described yet: the list is polled every few seconds.
    std::string describe(const std::string& uid, const std::string& fallback)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_descriptions.count(uid)) {
            for (auto& [name, description] : SourceDescriptions())
                m_descriptions[name] = description;
            m_descriptions.emplace(uid, std::string()); // not described: not asked again
        }
        const std::string& description = m_descriptions.at(uid);
        return description.empty() ? fallback : description;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_descriptions;
};

} // namespace

std::shared_ptr<IAudioBackend> MakeQtBackend()
{
    return std::make_shared<QtBackend>();
}

} // namespace AudIO
} // namespace Korrin
