// One export: the output formats decided from the project's formats and the preset, the composed streams asked of
// the composition at exactly those formats, and, once both are published, the processing graph (the letterbox of the
// project's picture into a preset frame of another shape, frame download, frame rate, file format, file output, muxer,
// one encoder per stream, stream processor) built and started. The processor's events come on its own threads; they
// reach the GUI thread queued and leave as the signals below, so a receiver on the GUI thread gets them directly and in
// order. After stop() no signal follows. GUI thread otherwise.
#pragma once

#include "logic/StreamViews.h"

#include "Composition/View.h"
#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/IStreamProcessor.h"
#include "Korrin/Proc/ProcessingError.h"
#include "Korrin/Util/Scheduler.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Export {

class PresetProvider;

class Transcoder : public QObject,
                   protected Stream::View<Media::Video, Korrin::Proc::IStreamVideo>,
                   protected Stream::View<Media::Audio, Korrin::Proc::IStreamAudio>,
                   protected Composition::View,
                   public Korrin::Proc::IProcessingEvents
{
    Q_OBJECT
public:
    // The export request.
    struct Data
    {
        const Composition::Object* composition = nullptr;
        QString outputPath; // the movie file to write
        PresetProvider* presetProvider = nullptr; // not owned; its current preset is the export's
    };

    using VideoRecord = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
    using AudioRecord = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;

    explicit Transcoder(QObject* parent = nullptr);
    // Stops a running export, takes the output formats out of the composition and gives the stream records back.
    ~Transcoder() override;

    // Checks the request and asks the composition for the streams; false, with the text in `error`, for a request
    // without composition, without its video or audio format, or without a preset the catalogue knows.
    bool initialize(const Data& data, QString& error);
    // Ends the export: when it returns the output file is closed and no signal follows.
    void stop();

    // Whether the stream of the kind was taken by a provider and so takes part in the export.
    bool videoNeeded() const;
    bool audioNeeded() const;
    // Whether the output file was opened for writing (created or emptied).
    bool outputOpened() const { return m_outputOpened; }
    const Media::Video& videoFormat() const { return m_videoFormat; }
    const Media::Audio& audioFormat() const { return m_audioFormat; }

signals:
    void started();
    void progressChanged(int percent, int remaining);
    void stopped(); // after the file is complete, and after failed()
    void failed(QString message);

    // The processor's events, on its threads; relayed to the GUI thread.
    void processorStarted();
    void processorProgress(int percent, int remaining);
    void processorStopped();
    void processorFailed(Korrin::Proc::ProcessingError error);

protected:
    void changed(const VideoRecord* record, const VideoRecord* old, const VideoRecord* now) override;
    void changed(const AudioRecord* record, const AudioRecord* old, const AudioRecord* now) override;
    void compositionRemoved(const Composition::Object* composition) override;
    using Composition::View::compositionRemoved;

    void OnException(boost::exception_ptr error) override;
    void OnProgress(
        int percent, long long processedMs, long long totalMs, int elapsedSeconds, int remainingSeconds) override;
    void OnStart() override;
    void OnPause() override;
    void OnResume() override;
    void OnStop() override;

private:
    bool configureVideo();
    bool configureAudio();
    void tryToStart();
    void launch(bool withVideo, bool withAudio);
    // The composed picture, when it is smaller than the preset's frame, in the middle of that frame on black.
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> letterboxIntoFrame(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream) const;
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> configureFramerate(
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream) const;
    void report(const Korrin::Proc::ProcessingError& error);
    void relayStarted();
    void relayProgress(int percent, int remaining);
    void relayStopped();

    VideoRecord m_videoStream;
    AudioRecord m_audioStream;
    Media::Video m_videoFormat; // the composed picture
    Korrin::Conf::FrameInfo m_frame; // the preset's frame, which the composed picture fills or is letterboxed into
    Media::Audio m_audioFormat;
    std::unique_ptr<Korrin::Util::Scheduler<Transcoder>> m_scheduler;
    boost::intrusive_ptr<Korrin::Proc::IStreamProcessor> m_processor;
    QString m_outputPath;
    PresetProvider* m_presetProvider = nullptr;
    const Composition::Object* m_composition = nullptr;
    bool m_launched = false; // the graph was built, or its building failed: nothing starts again
    bool m_halted = false; // stopped or ended: no signal goes out any more
    bool m_outputOpened = false;
};

} // namespace Export

Q_DECLARE_METATYPE(Korrin::Proc::ProcessingError)
