/*
 * Runs executors as tasks and routes calls between the file provider and the video and audio
 * stream providers. start() wraps an executor in a task; when the task ends, isFinished() lets the
 * provider that lists the executor read its results, then queues it for reapFinished(), which
 * removes the task in a later pass. Requests for streams of a track format, and the raw streams
 * that answer them, pass through here from one provider to another. Busy and idle are signalled
 * only when the combined state flips.
 */
#include "logic/Media/Controller.h"

#include "logic/Media/FileProvider.h"
#include "logic/Media/StreamProvider.h"

#include <utility>

namespace Media {

Controller::Controller(
    ICreatorFileOpener* fileOpeners, ICreatorVideoDecoder* videoDecoders, ICreatorAudioDecoder* audioDecoders)
    : Message::Details::Agent("Media::Controller", true)
    , fileOpeners(fileOpeners)
    , videoDecoders(videoDecoders)
    , audioDecoders(audioDecoders)
    , reaper(this, &Controller::reapFinished, 0)
{
    fileProvider = new FileProvider(*this);
    videoStreams = new VideoStreamProvider(*this);
    audioStreams = new AudioStreamProvider(*this);
}

Controller::~Controller()
{
    // The members go null first, so the busy state is not evaluated while the providers tear down.
    FileProvider* files = fileProvider;
    fileProvider = nullptr;
    // The file provider goes first: detaching its files calls stopProvidingStreams(), which needs
    // both stream providers alive.
    delete files;
    VideoStreamProvider* videos = videoStreams;
    videoStreams = nullptr;
    delete videos;
    AudioStreamProvider* audios = audioStreams;
    audioStreams = nullptr;
    delete audios;
    // Tasks not reaped yet go back to the task runner, which deletes them with their executors.
    const auto left = tasks;
    // Walks a copy, since cancel() erases from the map.
    for (const auto& entry : left)
        cancel(entry.first);
}

void Controller::start(Task::Object::Executor* executor)
{
    auto* task = new Task::Object();
    // Anything that is not a file opener counts as decoding.
    task->type = dynamic_cast<Media::FileOpener*>(executor) ? Task::Object::Opening : Task::Object::Decoding;
    task->executor = executor;
    task->progress = 0.0;
    task->isStarted = true;
    // Entered before the task is added, so a cancel() during the start already finds it.
    tasks[executor] = task;
    doAdd(task, false);
}

void Controller::cancel(Task::Object::Executor* executor)
{
    const auto found = tasks.find(executor);
    if (found == tasks.end())
        return;
    const Task::Object* task = found->second;
    // Erased before the removal, so a repeated cancel() for the same executor does nothing.
    tasks.erase(found);
    doRemove(task);
}

void Controller::isFinished(const Task::Object* task)
{
    Task::Object::Executor* executor = task->executor;
    if (auto* opener = dynamic_cast<Media::FileOpener*>(executor)) {
        // An executor cancelled meanwhile is no longer listed, and its results stay unread.
        if (fileProvider->isListed(opener))
            fileProvider->finalize(opener);
    } else if (auto* video = dynamic_cast<Media::VideoDecoder*>(executor)) {
        if (videoStreams->isListed(video))
            videoStreams->finalize(video);
    } else if (auto* audio = dynamic_cast<Media::AudioDecoder*>(executor)) {
        if (audioStreams->isListed(audio))
            audioStreams->finalize(audio);
    }
    endedTasks.push_back(executor);
    reaper.post();
    updateBusyStatus();
}

void Controller::reapFinished()
{
    // The list is emptied up front, so an end reported during this pass starts a new list instead
    // of changing the one being walked.
    for (Task::Object::Executor* executor : std::exchange(endedTasks, {})) {
        const auto found = tasks.find(executor);
        // The executor may have been cancelled since it was queued, and its address may even
        // belong to a newer one still running, so the task must be both present and finished.
        if (found != tasks.end() && found->second->isFinished)
            cancel(executor);
    }
}

void Controller::updateBusyStatus()
{
    if (!fileProvider || !videoStreams || !audioStreams)
        return; // tearing down
    const bool now = fileProvider->hasWork() || videoStreams->hasWork() || audioStreams->hasWork();
    if (now && !busy) {
        busy = true;
        emit isBusy();
    } else if (!now && busy) {
        busy = false;
        emit isIdle();
    }
}

void Controller::startProvidingStreams(const Media::Video* format)
{
    if (videoStreams)
        videoStreams->startProvidingStreams(format);
}

void Controller::startProvidingStreams(const Media::Audio* format)
{
    audioStreams->startProvidingStreams(format);
}

void Controller::stopProvidingStreams(const Media::Video* format)
{
    videoStreams->detach(format);
}

void Controller::stopProvidingStreams(const Media::Audio* format)
{
    audioStreams->detach(format);
}

void Controller::requestRawStream(const Media::Video* format)
{
    fileProvider->requestRawStream(format);
}

void Controller::requestRawStream(const Media::Audio* format)
{
    fileProvider->requestRawStream(format);
}

void Controller::processRawStream(const Media::Video* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
{
    videoStreams->processRawStream(format, std::move(raw));
}

void Controller::processRawStream(const Media::Audio* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
{
    audioStreams->processRawStream(format, std::move(raw));
}

void Controller::failTrack(const Media::Video* format)
{
    if (fileProvider)
        fileProvider->failTrack(format);
}

void Controller::failTrack(const Media::Audio* format)
{
    if (fileProvider)
        fileProvider->failTrack(format);
}

Media::VideoDecoder* Controller::prepareDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> positions)
{
    return videoDecoders->CreateVideoDecoder(std::move(raw), std::move(decoded), std::move(positions));
}

// The audio creator takes only the raw stream; the two unnamed parameters keep this overload
// callable in the same way as the video one.
Media::AudioDecoder* Controller::prepareDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio>, std::set<long long>)
{
    return audioDecoders->CreateAudioDecoder(std::move(raw));
}

} // namespace Media

#include "logic/Media/moc_Controller.cpp"
