// Media::Controller: owns every media file of the running program and the decoded streams of their tracks.
//
// Owns: its file provider (the files, their tracks' format records, their compositions and ranges) and its two
// decoded stream providers (one track engine per track format, the decoded streams and thumbnails handed to the
// stream records that consumers add for a track format). Observes, never owns, the tasks it starts: file
// openers run as file-opening tasks, track decoders as decoding tasks, made through the creators it is given.
// When a task ends it reads the executor's results on the GUI thread and writes them into the model; finished tasks
// are removed together in one deferred pass.
// Signals: isBusy() and isIdle() as files, track engines or its tasks come and go (evaluated after each task's end
// and each detach).
// Thread: GUI only.
#pragma once

#include "logic/Media/Creators.h"

#include "Korrin/Util/Scheduler.h"
#include "Media/Audio.h"
#include "Media/Video.h"
#include "Task/View.h"

#include <QObject>

#include <map>
#include <vector>

namespace Media {

class Controller : public QObject, public Task::View
{
    Q_OBJECT

public:
    class FileEngine;
    class FileProvider;
    template <class M, class I> class StreamEngine;
    template <class M, class I, class Decoder, bool Previews> class StreamProvider;
    using VideoStreamProvider = StreamProvider<Media::Video, Korrin::Proc::IStreamVideo, Media::VideoDecoder, true>;
    using AudioStreamProvider = StreamProvider<Media::Audio, Korrin::Proc::IStreamAudio, Media::AudioDecoder, false>;

    Controller(
        ICreatorFileOpener* fileOpeners, ICreatorVideoDecoder* videoDecoders, ICreatorAudioDecoder* audioDecoders);
    ~Controller() override;

    // Runs an executor made by one of the creators as a task of its own (file opening or decoding).
    void start(Task::Object::Executor* executor);
    // Drops the executor's task; a run still going is told to stop and its results are never read.
    void cancel(Task::Object::Executor* executor);

    // What the providers ask of one another.
    void startProvidingStreams(const Media::Video* format);
    void startProvidingStreams(const Media::Audio* format);
    void stopProvidingStreams(const Media::Video* format);
    void stopProvidingStreams(const Media::Audio* format);
    void requestRawStream(const Media::Video* format);
    void requestRawStream(const Media::Audio* format);
    void processRawStream(const Media::Video* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw);
    void processRawStream(const Media::Audio* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw);
    // A track that could not be decoded: its file is marked failed.
    void failTrack(const Media::Video* format);
    void failTrack(const Media::Audio* format);
    // New decoders, not yet started.
    Media::VideoDecoder* prepareDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> positions);
    Media::AudioDecoder* prepareDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamAudio> decoded, std::set<long long> positions);
    ICreatorFileOpener* fileOpenerCreator() const { return fileOpeners; }

    // Re-evaluates busy and idle.
    void updateBusyStatus();

signals:
    void isBusy();
    void isIdle();

protected:
    void isFinished(const Task::Object* task) override;
    using Task::View::isFinished;

private:
    void reapFinished();

    FileProvider* fileProvider = nullptr;
    VideoStreamProvider* videoStreams = nullptr;
    AudioStreamProvider* audioStreams = nullptr;
    ICreatorFileOpener* fileOpeners;
    ICreatorVideoDecoder* videoDecoders;
    ICreatorAudioDecoder* audioDecoders;
    Korrin::Util::Scheduler<Controller> reaper;
    std::map<Task::Object::Executor*, const Task::Object*> tasks;
    // The tasks that ended since the reaper last ran: it removes those, where a walk of every task running (thousands
    // while a large project's streams are decoded) came after each turn of ends.
    std::vector<Task::Object::Executor*> endedTasks;
    bool busy = false;
};

} // namespace Media
