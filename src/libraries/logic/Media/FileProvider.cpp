/*
 * Keeps a record of each owned media file and carries it from request to removal. addRequested()
 * attaches a file and starts an opener; when that ends, finalize() fills in tracks, composition
 * and range through a change of the file and attaches again, which announces the tracks to the
 * stream providers. A request for a raw stream starts an opener for a single track, whose result
 * finalize() hands on for decoding. detach() takes it all down: composition, tracks, running
 * openers, then the record. The maps from format to track lead from a stream provider's format
 * back to its file.
 */
#include "logic/Media/FileProvider.h"

#include <glog/logging.h>

namespace Media {

namespace {

// Stream lengths count microseconds; the model counts milliseconds, truncated toward zero.
long long toModelTime(Korrin::avTime time)
{
    // Integer division: 1999999 becomes 1999, and -1500 becomes -1.
    return time / 1000;
}

} // namespace

Controller::FileProvider::FileProvider(Controller& controller)
    : Message::Details::Agent("Media::Controller", false)
    , BaseProvider(controller)
{
    Message::View<Media::File>::ownAllNewObjects(true);
}

Controller::FileProvider::~FileProvider()
{
    const std::map<const Media::File*, Media::File*> known = Message::View<Media::File>::knownObjects();
    for (const auto& entry : known) {
        if (!entry.second)
            continue;
        if (const auto engine = objects.find(entry.first); engine != objects.end())
            detach(engine->second);
        Message::View<Media::File>::forget(entry.first);
        delete entry.second;
    }
}

template <class Format> void Controller::FileProvider::own(Format* format)
{
    // An object not observed yet is added; one already observed gets a change with an equal copy,
    // so attaching it again does not add it twice.
    Message::View<Format>& view = *this;
    if (!view.isObserved(format)) {
        view.doAdd(format, true);
    } else {
        Format copy(*format);
        view.doChange(format, &copy);
    }
}

// Runs for a new file with key and value the same object, and again from finalize() with value the
// pending copy of the change. The key stays the identity in the maps and in the tracks' back
// pointers, while path, tracks and composition are taken from value. The second call finds the
// engine made by the first.
Controller::FileEngine* Controller::FileProvider::attach(const Media::File* key, Media::File* value)
{
    FileEngine* engine = nullptr;
    if (const auto found = objects.find(key); found != objects.end()) {
        engine = found->second;
    } else {
        engine = new FileEngine();
        engine->file = key;
        engines[engine] = key;
        objects[key] = engine;
    }
    // The sender's string need not outlive its request: the file points at the engine's copy from now on.
    engine->path = value->path ? Types::String(*value->path) : Types::String();
    // The pointer holds only until detach() deletes the engine.
    value->path = &engine->path;

    for (const Media::File::Track::Video* track : value->videoTracks) {
        auto* owned = const_cast<Media::File::Track::Video*>(track);
        owned->file = key;
        engine->videoTracks[track->index] = owned;
        Media::Video* format = owned;
        own(format);
        videoTracks[format] = track;
        // Last in the loop: a raw stream request for this format looks it up in videoTracks and
        // would be dropped without the entry.
        controller.startProvidingStreams(format);
    }
    for (const Media::File::Track::Audio* track : value->audioTracks) {
        auto* owned = const_cast<Media::File::Track::Audio*>(track);
        owned->file = key;
        engine->audioTracks[track->index] = owned;
        Media::Audio* format = owned;
        own(format);
        audioTracks[format] = track;
        controller.startProvidingStreams(format);
    }

    Message::View<Composition::Object>& compositions = *this;
    Message::View<Composition::Range>& ranges = *this;
    const Composition::Object* composition = value->composition;
    if (composition && compositions.isObserved(composition))
        composition = compositions.ownerPointer(composition);
    // A file that is still to be opened may have no composition; the attach from finalize() brings
    // one.
    if (!composition)
        return engine;
    auto* ownedComposition = const_cast<Composition::Object*>(composition);
    engine->composition = ownedComposition;
    const Composition::Range* range = ownedComposition->range;
    if (range && ranges.isObserved(range))
        range = ranges.ownerPointer(range);
    if (range) {
        engine->range = const_cast<Composition::Range*>(range);
        // The range is added before the composition that points at it, so observers of the
        // composition find it known.
        if (!ranges.isObserved(range))
            ranges.doAdd(engine->range, true);
    }
    own(ownedComposition);
    return engine;
}

// Releases things in the order of their references: the composition points at the track formats,
// so it goes before them, and the engine goes last because the maps and running executors refer to
// it.
void Controller::FileProvider::detach(FileEngine* engine)
{
    Message::View<Composition::Object>& compositions = *this;
    Message::View<Composition::Range>& ranges = *this;
    if (engine->composition) {
        if (compositions.isOwned(engine->composition))
            compositions.doRemove(engine->composition);
        if (engine->range && ranges.isOwned(engine->range))
            ranges.doRemove(engine->range);
        // Both removals come before either delete, because the composition and its range point at
        // each other.
        delete engine->composition;
        delete engine->range;
        engine->composition = nullptr;
        engine->range = nullptr;
    }
    Message::View<Media::Video>& videos = *this;
    for (const auto& entry : engine->videoTracks) {
        const Media::Video* format = entry.second;
        controller.stopProvidingStreams(format);
        videoTracks.erase(format);
        if (videos.isOwned(format))
            videos.doRemove(format);
        // Deleted through the track pointer, not the format pointer, which is only its base part.
        delete entry.second;
    }
    engine->videoTracks.clear();
    Message::View<Media::Audio>& audios = *this;
    for (const auto& entry : engine->audioTracks) {
        const Media::Audio* format = entry.second;
        controller.stopProvidingStreams(format);
        audioTracks.erase(format);
        if (audios.isOwned(format))
            audios.doRemove(format);
        delete entry.second;
    }
    engine->audioTracks.clear();
    // Clears engine->file and cancels the running openers, which must happen while the engine
    // exists, since the executor maps point at it. The cancelling uses the base finalize(), so no
    // results are read.
    if (engine->file)
        detachEngine(engine->file);
    engines.erase(engine);
    delete engine;
    controller.updateBusyStatus();
}

void Controller::FileProvider::openWhole(FileEngine* engine)
{
    run(engine, controller.fileOpenerCreator()->CreateFileOpener(engine->path, -1));
}

void Controller::FileProvider::addRequested(Media::File* file)
{
    FileEngine* engine = attach(file, file);
    // A file that comes without isOpening is attached with whatever tracks it brings, and no
    // opener is started for the whole file.
    if (file->path && file->isOpening)
        openWhole(engine);
    Message::View<Media::File>::addRequested(file);
}

void Controller::FileProvider::changeRequested(Media::File*, Media::File*)
{
    // A copy of a file shares its path, tracks and composition with the owned one; nothing sends such requests.
    LOG(WARNING) << agentName() << ": a change request for a media file is ignored";
}

void Controller::FileProvider::removeRequested(Media::File* file)
{
    const auto engine = objects.find(file);
    if (file->path) {
        // The reset is committed at the end of this block, while the tracks, composition and path
        // string still exist; detach() deletes them next.
        auto chain = fileChange(file);
        chain.value->toDefaults();
    }
    if (engine != objects.end())
        detach(engine->second); // a running opener is cancelled: its end never reaches the file
    Message::View<Media::File>::removeRequested(file);
    delete file;
}

Composition::Object* Controller::FileProvider::compositionFromFile(const Media::File* file, long long length)
{
    auto* composition = new Composition::Object();
    for (const Media::File::Track::Video* track : file->videoTracks) {
        const Media::Video* format = track;
        composition->videos.insert(format);
        // The first track wins: with two audio tracks, both enter audios and the first becomes
        // audio.
        if (!composition->video)
            composition->video = format;
    }
    for (const Media::File::Track::Audio* track : file->audioTracks) {
        const Media::Audio* format = track;
        composition->audios.insert(format);
        if (!composition->audio)
            composition->audio = format;
    }
    auto* range = new Composition::Range();
    range->parent = composition;
    range->from = 0;
    // In milliseconds; finalize() compares later openings of the file with this value.
    range->to = length;
    range->level = 0;
    composition->ranges.insert(range);
    composition->range = range;
    return composition;
}

void Controller::FileProvider::finalize(Media::FileOpener* opener)
{
    const auto listed = executors.find(opener);
    if (listed == executors.end())
        return;
    // Read before the base call erases the entry. The opener itself outlives that call, as the
    // controller removes its task in a later pass, so its results can still be read below.
    FileEngine* engine = listed->second;
    const Media::File* file = engine->file;
    BaseProvider::finalize(opener);
    if (!file)
        return;

    const Media::Video* decodeVideo = nullptr; // a track opened again, handed on once the file's change is done
    const Media::Audio* decodeAudio = nullptr;
    const boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw = opener->streamRaw();
    // An opened file opened again must still be the file it was; its track goes on to be decoded.
    const auto sameFile = [&] {
        // A raw stream of 12345678 microseconds becomes 12345 and must equal the end of the file's
        // range.
        if (!engine->range || toModelTime(raw->GetDuration()) != engine->range->to)
            return false;
        const int index = opener->streamRawTrackIndex();
        if (const auto video = engine->videoTracks.find(index); video != engine->videoTracks.end())
            decodeVideo = video->second;
        if (const auto audio = engine->audioTracks.find(index); audio != engine->audioTracks.end())
            decodeAudio = audio->second;
        return true;
    };
    // A track opened again for one more decoded stream changes nothing of a file that is not opening: its observers
    // hear nothing. A large project opens a track again for each of its clips.
    const bool unchanged = raw && file->isOpened && !file->isOpening && sameFile();
    if (!unchanged) {
        auto chain = fileChange(file); // commits at the end of this scope
        Media::File* copy = chain.value;
        copy->isOpening = false;
        // On a first opening the raw stream is only the sign of success; it is not handed on for
        // decoding here.
        bool failed = !raw;
        if (raw && !file->isOpened) {
            // Results fill only a file that is still opening and has no tracks, so a late result
            // cannot replace tracks already attached.
            if (file->isOpening && file->videoTracks.empty() && file->audioTracks.empty()) {
                copy->isOpened = true;
                for (const Media::File::Track::Video& track : opener->videoTracks()) {
                    auto* made = new Media::File::Track::Video(track);
                    made->file = file;
                    copy->videoTracks.push_back(made);
                }
                for (const Media::File::Track::Audio& track : opener->audioTracks()) {
                    auto* made = new Media::File::Track::Audio(track);
                    made->file = file;
                    copy->audioTracks.push_back(made);
                }
                copy->composition = compositionFromFile(copy, opener->fileLength());
                copy->format = opener->fileFormat();
                copy->size = opener->fileSize();
                // Needs the tracks and composition in place, since it takes over both and
                // announces them before the change commits.
                attach(file, copy);
            }
        } else if (raw) {
            failed = !sameFile();
        }
        if (failed) {
            copy->isOpened = false;
            copy->isFailed = true;
            // With a raw stream present, failing means that sameFile() refused it; without one,
            // the opener gives the reason.
            copy->failure = raw ? Media::OpenFailure { Media::OpenFailure::Changed } : opener->failure();
            LOG(WARNING) << agentName() << ": can not open " << engine->path.toStdString() << " (reason "
                         << int(copy->failure.reason) << ")";
        }
    }
    // After the commit: a decoding that fails at once changes the file itself.
    if (decodeVideo)
        controller.processRawStream(decodeVideo, raw);
    if (decodeAudio)
        controller.processRawStream(decodeAudio, raw);
}

void Controller::FileProvider::reopenTrack(const Media::File::Track* track)
{
    const auto engine = track ? objects.find(track->file) : objects.end();
    // A format without a track, or a track whose file has been detached, ends here quietly.
    if (engine == objects.end())
        return;
    run(engine->second, controller.fileOpenerCreator()->CreateFileOpener(engine->second->path, track->index));
}

void Controller::FileProvider::requestRawStream(const Media::Video* format)
{
    const auto track = videoTracks.find(format);
    reopenTrack(track == videoTracks.end() ? nullptr : track->second);
}

void Controller::FileProvider::requestRawStream(const Media::Audio* format)
{
    const auto track = audioTracks.find(format);
    reopenTrack(track == audioTracks.end() ? nullptr : track->second);
}

void Controller::FileProvider::fail(const Media::File::Track* track)
{
    const auto engine = track ? objects.find(track->file) : objects.end();
    // A file already marked failed stays as it is, so several bad tracks give one change and one
    // log line.
    if (engine == objects.end() || track->file->isFailed)
        return;
    LOG(WARNING) << agentName() << ": can not decode " << engine->second->path.toStdString();
    auto chain = fileChange(track->file); // its observers may remove the file: nothing is read after the commit
    chain.value->isOpened = false;
    chain.value->isFailed = true;
    chain.value->failure = Media::OpenFailure { Media::OpenFailure::Damaged };
}

void Controller::FileProvider::failTrack(const Media::Video* format)
{
    const auto track = videoTracks.find(format);
    fail(track == videoTracks.end() ? nullptr : track->second);
}

void Controller::FileProvider::failTrack(const Media::Audio* format)
{
    const auto track = audioTracks.find(format);
    fail(track == audioTracks.end() ? nullptr : track->second);
}

} // namespace Media
