/*
 * Records one input device into one file at a time. start() builds a chain of reader, recording
 * stream, encoder and muxer, and a stream processor runs it on its own thread. stop() goes the
 * other way: it finishes the input, lets the processor run dry and then drops the parts. A
 * non-null processor is what counts as recording. Errors found on the GUI thread are written to
 * the error text at once, while those of the processing thread wait under a lock until error()
 * collects them.
 */
#include "logic/Capture/Engine.h"

#include "settings/Settings.h"

#include "Korrin/AudIO/AudioDeviceManager.h"
#include "Korrin/AudIO/RecordingStream.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <glog/logging.h>

#include <chrono>

namespace Capture {

namespace {

Korrin::AudIO::AudioDeviceManager& deviceManager()
{
    return *Korrin::AudIO::AudioDeviceManager::Instance();
}

QString savingFailedText()
{
    return QCoreApplication::translate("QObject", "Error was encountered while saving captured audio");
}

// How long a stop waits for the sound an input still holds: one that hands its sound over a second late, in blocks
// of two seconds, has all of it in within this.
constexpr std::chrono::milliseconds kLastSoundWait(5000);

} // namespace

Korrin::AudIO::AudioQuality captureQuality(int quality)
{
    return quality >= 0 && quality <= 7 ? Korrin::AudIO::AudioQuality(quality) : Korrin::AudIO::Q5;
}

Controller::Engine::~Engine()
{
    // The processor goes first, because it draws on the reader and reports to this object.
    processor.reset();
    reader.reset();
    timing.reset();
}

std::optional<Korrin::AudIO::AudioDeviceInfo> Controller::Engine::deviceOf(Audio* audio)
{
    const Korrin::AudIO::AudioDeviceInfo device = deviceManager().FindDeviceByUid(audio->deviceId);
    // A uid that matches no device comes back as an info with an empty uid.
    if (!device.uid.empty())
        return device;
    setError(QCoreApplication::translate("QObject", "Can't find a device"));
    LOG(ERROR) << errorString.toStdString() << " UID: " << audio->deviceId;
    // In a change request this is the requested value, so the failed state goes out with that
    // change.
    audio->state = Audio::State::Failed;
    return std::nullopt;
}

void Controller::Engine::configure(Audio* audio)
{
    // Asking through error() also takes over a report still waiting from the processing thread, so
    // an old failure cannot turn up after the text was cleared.
    if (!error().isEmpty())
        errorString.clear();
    const Korrin::AudIO::AudioDeviceInfo device = deviceManager().FindDeviceByUid(audio->deviceId);
    // A volume of 75 is set as 0.75. A missing device is passed over here without an error;
    // prepare() and start() report it.
    if (!device.uid.empty())
        deviceManager().SetInputMasterVolume(device.id, float(double(audio->volume) / 100.0));
}

void Controller::Engine::prepare(Audio* audio)
{
    const auto device = deviceOf(audio);
    // Monitoring is started only for a device that can be grabbed, and not a second time while it
    // already runs.
    if (device && device->IsGrabber() && !deviceManager().IsGrabbing())
        deviceManager().StartGrabbing();
}

void Controller::Engine::start(Audio* audio)
{
    const auto device = deviceOf(audio);
    if (!device)
        return;
    emptyTake = false;
    // Kept for the error texts of inputFailed(), when the device itself may be gone. The uid
    // stands in for an empty name.
    deviceName = QString::fromStdString(device->name.empty() ? device->uid : device->name);
    generateFilePath();
    timing = boost::make_shared<Korrin::AudIO::SimpleAudioTiming>();
    reader = deviceManager().CreateReader(*device, captureQuality(audio->quality));
    reader->SetTiming(boost::shared_ptr<Korrin::AudIO::IAudioTiming>(timing));
    boost::intrusive_ptr<Korrin::AudIO::RecordingStream> stream(new Korrin::AudIO::RecordingStream(reader));
    stream->Start();
    timing->Start();
    // Only the building of the file chain is handled here. An exception from the steps above goes
    // up to Controller::changeRequested(), which fails the record as well.
    try {
        startRecording(stream);
    } catch (const std::exception& e) {
        setError(savingFailedText());
        audio->state = Audio::State::Failed;
        LOG(ERROR) << boost::diagnostic_information(e);
        // Nothing records: the device is closed and the clock stopped at once.
        stream->Terminate();
        releaseTake();
    }
}

void Controller::Engine::generateFilePath()
{
    filePath = Settings::generateAudioRecordFilePath();
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath() also creates missing parent folders and accepts one that already exists.
    if (!filePath.isEmpty() && !folder.isEmpty())
        QDir().mkpath(folder);
}

void Controller::Engine::startRecording(const boost::intrusive_ptr<Korrin::Proc::IStreamAudio>& stream)
{
    using namespace Korrin;
    const auto output = Core::DataOutputFF::Create(ioPath(Util::QStringToUtf8(filePath)));
    const auto fileFormat = Conf::IFormatFile::Create();
    fileFormat->GetProperty().SetChildT(Conf::IFormatFile::TAG_CONTAINER, Settings::audioRecordFormat());
    const auto muxer = Core::CoreManager::Instance()->GetMuxerFactory()->CreateMuxer(fileFormat, output);
    // The muxer is made before the encoder because it decides whether the codec has to supply a
    // global header.
    const bool globalHeader = muxer->NeedsGlobalHeader();
    // A clone takes over the stream's sample format, so the codec id and header flag can be set
    // without altering the stream's own description.
    const auto codec = stream->GetFormatCodec()->Clone();
    codec->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, Settings::audioRecordCodec());
    codec->GetProperty().SetChildT(Conf::IFormatCodec::TAG_GLOBAL_HEADER, globalHeader);
    const auto encoder = Core::CoreManager::Instance()->GetCodecFactory()->CreateAudioEncoder(stream, *codec);
    const std::vector<boost::intrusive_ptr<Proc::IStream>> streams { encoder };
    processor = Proc::CreateStreamProcessor(streams, muxer);
    // Set before the start, so that an exception raised right away on the processing thread is
    // reported too.
    processor->SetEventsReceiver(this);
    processor->Start();
}

// The order matters: the clock stops, the reader finishes with what the input still holds, and the
// processor writes that to the end. Only then are the parts released.
void Controller::Engine::stop()
{
    if (timing)
        timing->Stop();
    if (reader)
        reader->Finish(kLastSoundWait);
    // The run ends by itself once its stream has given out what the reader kept: a request to stop would end the
    // file with what the encoder had taken, without the sound still queued before it.
    if (processor)
        processor->WaitForStop();
    // Asked after the wait, when the processor has finished with the file, and before the reader
    // that knows the count is released.
    if (reader && reader->KeptFrames() == 0)
        dropEmptyTake();
    timing.reset();
    processor.reset();
    reader.reset();
    if (deviceManager().IsGrabbing())
        deviceManager().StopGrabbing();
}

void Controller::Engine::dropEmptyTake()
{
    emptyTake = true;
    // A file without sound would become a clip of no length.
    if (!filePath.isEmpty() && QFile::exists(filePath) && !QFile::remove(filePath))
        LOG(WARNING) << "The empty recording " << filePath.toStdString() << " could not be removed";
    LOG(INFO) << "The take holds no sound: nothing is added";
    // An earlier reason is kept: after a disconnected device the text still names that device.
    if (error().isEmpty())
        setError(QCoreApplication::translate("QObject", "Nothing was recorded: the take holds no sound"));
}

// Drops a take whose start failed, without the waiting that stop() does. Resetting the processor
// matters, because startRecording() may throw after it was assigned and isRecording() would stay
// true.
void Controller::Engine::releaseTake()
{
    if (timing)
        timing->Stop();
    if (reader)
        reader->Stop();
    timing.reset();
    processor.reset();
    reader.reset();
}

bool Controller::Engine::inputFailed()
{
    using Fault = Korrin::AudIO::AudioReader::InputFault;
    const Fault fault = reader ? reader->CheckInput() : Fault::None;
    if (fault == Fault::None)
        return false;
    const char* text = fault == Fault::Lost ? "Device %1 has been disconnected" : "Device %1 gives no sound";
    // The name is put in after the translation, so a translated text can place %1 where its
    // grammar needs it.
    setError(QCoreApplication::translate("QObject", text).arg(deviceName));
    LOG(ERROR) << errorString.toStdString() << "; the take ends with what it holds";
    return true;
}

std::optional<Korrin::Util::SteadyTime> Controller::Engine::recordingStart() const
{
    if (!timing || !timing->IsStarted())
        return std::nullopt;
    return timing->GetStartTime();
}

const Types::String& Controller::Engine::error()
{
    const std::lock_guard<std::mutex> lock(reportedMutex);
    // A waiting report is moved over once and then cleared. Otherwise it would overwrite each
    // later text again.
    if (!reported.isEmpty()) {
        errorString = reported;
        reported.clear();
    }
    return errorString;
}

void Controller::Engine::setError(const QString& text)
{
    {
        const std::lock_guard<std::mutex> lock(reportedMutex);
        // Drops a report not yet collected, so that the next error() does not replace the newer
        // text with it.
        reported.clear();
    }
    errorString = text;
}

void Controller::Engine::OnException(boost::exception_ptr error)
{
    LOG(ERROR) << "Erorr in conversion while saving captured audio" << boost::diagnostic_information(error);
    // Runs on the processing thread and therefore leaves errorString alone. The controller's next
    // poll picks the text up through error() and stops the take.
    const std::lock_guard<std::mutex> lock(reportedMutex);
    reported = savingFailedText();
}

} // namespace Capture
