// Inputs through Qt Multimedia. Listing runs on the audio device thread; each input lives and delivers on a thread of
// its own. No caller waits for the sound server without a bound.
#include "Korrin/AudIO/AudioBackend.h"

#include "Korrin/Core/ThreadName.h"
#include "Korrin/Util/AudioDeviceThread.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QEventLoop>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Korrin {
namespace AudIO {

namespace {

using Util::AudioDeviceThread::RunBounded;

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

// How long an opening waits for its input's device and format to be found, then for the input to start, and how long
// a closing waits for its input to stop. A sound server may hold the
// start of an input that has no sound yet until sound comes: the opening goes on without it, and the reader sees an
// input that gives no sound.
constexpr std::chrono::milliseconds kFindWait(3000);
constexpr std::chrono::milliseconds kStartWait(500);
constexpr std::chrono::milliseconds kCloseWait(1000);
// How long a listing waits for the audio device thread, which an output may hold up.
constexpr std::chrono::milliseconds kListWait(2000);

// What an input's thread and its capture share.
struct InputSession
{
    InputSession(SampleSink samples, LossSink lost)
        : samples(std::move(samples))
        , lost(std::move(lost))
    { }

    enum class Start { Pending, Running, Failed };

    const SampleSink samples;
    const LossSink lost;
    std::mutex mutex; // the fields below; held through every call of the sinks
    std::condition_variable changed;
    CaptureFormat format; // set once the input is made
    Start start = Start::Pending;
    bool closed = false; // the capture is gone: no sink runs any more
    bool gone = false; // the loss was told
    bool starting = false; // the sound server holds the thread in the input's start
    bool finished = false; // the thread is done with the input
    QObject* context = nullptr; // on the input's thread while its loop runs
    QEventLoop* loop = nullptr;
};

// Runs one input on a thread of its own, from finding the device to closing it: a start that the sound server holds
// up holds up nothing else.
void RunInput(const std::shared_ptr<InputSession>& session, const std::string& uid, const CaptureFormat& wanted)
{
    Core::NameThisThread("audio-input");
    QEventLoop loop; // the thread's event dispatcher, for the input's timers
    QObject context;
    const auto finish = [&](InputSession::Start start) {
        {
            const std::lock_guard<std::mutex> lock(session->mutex);
            if (session->start == InputSession::Start::Pending)
                session->start = start;
            session->context = nullptr;
            session->loop = nullptr;
            session->finished = true;
        }
        session->changed.notify_all();
    };

    QAudioDeviceInfo found;
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        if (info.deviceName().toStdString() == uid)
            found = info;
    if (found.isNull()) {
        LOG(ERROR) << "Audio input " << uid << " is not there";
        return finish(InputSession::Start::Failed);
    }
    QAudioFormat format = WantedFormat(wanted);
    if (!found.isFormatSupported(format))
        format = found.nearestFormat(format);
    if (!IsS16(format)) {
        LOG(ERROR) << "Audio input " << uid << " does not deliver signed 16-bit samples";
        return finish(InputSession::Start::Failed);
    }
    const CaptureFormat delivered { format.sampleRate(), format.channelCount() };
    QAudioInput input(found, format);
    {
        const std::lock_guard<std::mutex> lock(session->mutex);
        session->format = delivered;
        session->context = &context;
        session->loop = &loop;
        if (session->closed)
            return finish(InputSession::Start::Failed);
        session->starting = true;
    }
    session->changed.notify_all();

    QIODevice* io = input.start(); // may wait as long as the sound server holds it
    const bool running = io && input.error() == QAudio::NoError;
    bool closed = false;
    {
        const std::lock_guard<std::mutex> lock(session->mutex);
        closed = session->closed;
        session->starting = false;
        const bool late = session->start != InputSession::Start::Pending; // the opening stopped waiting
        session->start = running ? InputSession::Start::Running : InputSession::Start::Failed;
        if (!running && !closed && late && !session->gone) {
            session->gone = true;
            session->lost(); // the input the opening handed over never ran
        }
    }
    session->changed.notify_all();
    if (!running)
        LOG(ERROR) << "Audio input " << uid << " could not be opened";

    if (running && !closed) {
        QByteArray pending; // bytes of a frame not complete yet
        const int frameBytes = 2 * delivered.channels;
        QObject::connect(io, &QIODevice::readyRead, &context, [&] {
            pending += io->readAll();
            const int frames = pending.size() / frameBytes;
            if (frames == 0)
                return;
            {
                const std::lock_guard<std::mutex> lock(session->mutex);
                if (!session->closed)
                    session->samples(reinterpret_cast<const int16_t*>(pending.constData()),
                        static_cast<std::size_t>(frames), delivered.channels);
            }
            pending.remove(0, frames * frameBytes);
        });
        QObject::connect(&input, &QAudioInput::stateChanged, &context, [&](QAudio::State state) {
            if (state != QAudio::StoppedState || input.error() == QAudio::NoError)
                return;
            const std::lock_guard<std::mutex> lock(session->mutex);
            if (!session->closed && !session->gone) {
                session->gone = true;
                session->lost();
            }
        });
        loop.exec(); // until the capture goes
    }
    QObject::disconnect(&input, nullptr, nullptr, nullptr);
    if (io)
        QObject::disconnect(io, nullptr, nullptr, nullptr);
    input.stop();
    finish(running ? InputSession::Start::Running : InputSession::Start::Failed);
}

// An input running on its own thread.
class QtCapture final : public IAudioCapture
{
public:
    QtCapture(std::shared_ptr<InputSession> session, std::thread thread)
        : m_session(std::move(session))
        , m_thread(std::move(thread))
    { }

    ~QtCapture() override { Close(m_session, m_thread, kCloseWait); }

    CaptureFormat GetFormat() const override
    {
        const std::lock_guard<std::mutex> lock(m_session->mutex);
        return m_session->format;
    }

    // Ends the session: no sink runs once this returns. The thread is joined when it ends within `bound`, otherwise
    // it is left to end by itself when the sound server lets it; one held in the input's start is left at once.
    static void Close(
        const std::shared_ptr<InputSession>& session, std::thread& thread, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(session->mutex);
        session->closed = true;
        if (session->context) {
            QEventLoop* loop = session->loop;
            QMetaObject::invokeMethod(
                session->context, [loop] { loop->quit(); }, Qt::QueuedConnection);
        }
        if (session->changed.wait_for(
                lock, session->starting ? std::chrono::milliseconds(0) : bound, [&] { return session->finished; })) {
            lock.unlock();
            thread.join();
        } else {
            LOG(WARNING) << "An audio input did not close in time; it closes when the sound server lets it";
            lock.unlock();
            thread.detach();
        }
    }

private:
    const std::shared_ptr<InputSession> m_session;
    std::thread m_thread;
};

class QtBackend final : public IAudioBackend
{
public:
    std::vector<AudioDeviceInfo> ListInputs() override
    {
        struct Listing
        {
            std::vector<AudioDeviceInfo> devices;
            std::vector<std::string> served; // the sound server's sources
        };
        const auto listing = std::make_shared<Listing>();
        const bool answered = RunBounded(
            [listing] {
                std::vector<AudioDeviceInfo>& devices = listing->devices;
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
                        listing->served.push_back(device.uid);
                    if (flags & AudioDeviceInfo::DefaultInput)
                        devices.insert(devices.begin(), device);
                    else
                        devices.push_back(device);
                }
            },
            kListWait);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!answered) {
            LOG(WARNING) << "The audio device thread did not list the inputs within " << kListWait.count()
                         << " ms; the last list stands";
            return m_listed;
        }
        // Asked off the device thread: the server's client may take a while.
        for (AudioDeviceInfo& device : listing->devices)
            if (std::find(listing->served.begin(), listing->served.end(), device.uid) != listing->served.end())
                device.name = describe(device.uid, device.name);
        m_listed = listing->devices;
        return m_listed;
    }

    std::unique_ptr<IAudioCapture> Open(
        const AudioDeviceInfo& device, const CaptureFormat& wanted, SampleSink samples, LossSink lost) override
    {
        auto session = std::make_shared<InputSession>(std::move(samples), std::move(lost));
        std::thread thread([session, uid = device.uid, wanted] { RunInput(session, uid, wanted); });
        std::unique_lock<std::mutex> lock(session->mutex);
        const auto decided = [&] { return session->start != InputSession::Start::Pending; };
        // First the device and its format, which a loaded machine may take a while to find, then its start.
        if (session->changed.wait_for(lock, kFindWait, [&] { return decided() || session->format.sampleRate > 0; }))
            session->changed.wait_for(lock, kStartWait, decided);
        if (session->start == InputSession::Start::Pending && session->format.sampleRate > 0) {
            // Started or not, it is the input asked for: what it does not deliver, the reader sees as silence.
            session->start = InputSession::Start::Running;
            LOG(WARNING) << "Audio input " << device.uid << " has not started within " << kStartWait.count()
                         << " ms; it is used as soon as it starts";
        }
        const bool running = session->start == InputSession::Start::Running;
        lock.unlock();
        if (running)
            return std::make_unique<QtCapture>(std::move(session), std::move(thread));
        if (session->start == InputSession::Start::Pending)
            LOG(ERROR) << "Audio input " << device.uid << " was not found within " << kFindWait.count() << " ms";
        QtCapture::Close(session, thread, std::chrono::milliseconds(0));
        return nullptr;
    }

private:
    // The sound server's description of source `uid`, else `fallback`; under the lock. The server is asked again only
    // for a source it has not described yet: the list is polled every few seconds.
    std::string describe(const std::string& uid, const std::string& fallback)
    {
        if (!m_descriptions.count(uid)) {
            for (auto& [name, description] : SourceDescriptions())
                m_descriptions[name] = description;
            m_descriptions.emplace(uid, std::string()); // not described: not asked again
        }
        const std::string& description = m_descriptions.at(uid);
        return description.empty() ? fallback : description;
    }

    std::mutex m_mutex; // the fields below
    std::map<std::string, std::string> m_descriptions;
    std::vector<AudioDeviceInfo> m_listed; // as last listed
};

} // namespace

std::shared_ptr<IAudioBackend> MakeQtBackend()
{
    return std::make_shared<QtBackend>();
}

} // namespace AudIO
} // namespace Korrin
