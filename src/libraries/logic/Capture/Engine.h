// Capture::Controller::Engine: one voice-over take of one capture record. It applies the record's input volume to
// the device, starts level monitoring, records the device into a new file through a stream processor and stops it.
// The record points at the engine's file path and error text, so both live as long as the engine.
//
// Everything runs on the GUI thread except the processing events, which the stream processor calls on its own
// thread: OnException leaves its text under a lock, and error() takes it over on the GUI thread, so the string the
// record points at is only ever written on the GUI thread.
#pragma once

#include "logic/Capture/Controller.h"

#include "Korrin/AudIO/AudioDeviceInfo.h"
#include "Korrin/AudIO/AudioReader.h"
#include "Korrin/Proc/IStreamProcessor.h"
#include "Types/String.h"

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <optional>

namespace Capture {

class Controller::Engine final : public Korrin::Proc::IProcessingEvents
{
public:
    Engine() = default;
    // Releases the take without the stop sequence: the owner stops a recording engine first.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Clears the error text and sets the device's input volume to the record's.
    void configure(Audio* audio);
    // Starts level monitoring of the record's device; a missing device sets the record's state to 2.
    void prepare(Audio* audio);
    // Records the record's device into a new file; a missing device or a failed start sets the record's state to 2.
    void start(Audio* audio);
    // Ends the take with all the sound the device captured up to now, waiting a few seconds at most for an input
    // that hands it over late: the file is complete when this returns. A take that holds no sound leaves no file and
    // sets the error text (see tookNothing). Stops level monitoring too.
    void stop();
    // The last take ended without a single sample.
    bool tookNothing() const { return emptyTake; }
    // Whether the input of the take went away or gives no sound; if so the error text names the input and says
    // which, and the take is to be stopped.
    bool inputFailed();

    bool isRecording() const { return bool(processor); }
    // The start of the current take's clock; none before the first start and after a stop.
    std::optional<Korrin::Util::SteadyTime> recordingStart() const;
    // The error text, with an error the processing thread reported since the last call taken over first.
    const Types::String& error();
    void setError(const QString& text);

    const Types::String* filePathText() const { return &filePath; }
    const Types::String* errorText() const { return &errorString; }

    void OnException(boost::exception_ptr error) override;
    void OnProgress(int, long long, long long, int, int) override { }
    void OnStart() override { }
    void OnPause() override { }
    void OnResume() override { }
    void OnStop() override { }

private:
    void generateFilePath();
    void startRecording(const boost::intrusive_ptr<Korrin::Proc::IStreamAudio>& stream);
    // The device of the record, or none (logged, state 2 and the error text set).
    std::optional<Korrin::AudIO::AudioDeviceInfo> deviceOf(Audio* audio);
    void releaseTake();
    // Marks the take that ended without sound: its file goes, and the error text says so.
    void dropEmptyTake();

    boost::shared_ptr<Korrin::AudIO::SimpleAudioTiming> timing;
    boost::shared_ptr<Korrin::AudIO::AudioReader> reader;
    boost::intrusive_ptr<Korrin::Proc::IStreamProcessor> processor;
    Types::String filePath;
    Types::String errorString;
    QString deviceName; // of the current take's input
    bool emptyTake = false;

    std::mutex reportedMutex;
    QString reported; // the processing thread's error text, not yet taken over; guarded by reportedMutex
};

// The capture quality the device library uses for a record's quality level: 0 to 7 as they are, anything else 5.
Korrin::AudIO::AudioQuality captureQuality(int quality);

} // namespace Capture
