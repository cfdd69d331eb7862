// Timeline::Controller: adding media files. A requested file is handed to the media side and waits in the pending
// list; once no pending file is still opening, one pass turns every pending file of a timeline into clips in one
// change of that timeline.
#include "logic/Timeline/ClipEngine.h"
#include "logic/Timeline/EditRules.h"
#include "logic/Timeline/FileEngine.h"
#include "logic/Timeline/RangeRelations.h"

#include <glog/logging.h>

#include <QFileInfo>

namespace Timeline {

namespace {

constexpr long long STILL_IMAGE_DURATION = 4000;

// Where a pass puts the next clip of a track: after the clip it placed there last, else at the requested position,
// else (a negative position) at the end of the track.
long long basePosition(
    EditRules& rules, TrackType track, const std::map<TrackType, long long>& trackEnd, long long requested)
{
    if (const auto end = trackEnd.find(track); end != trackEnd.end())
        return end->second;
    if (requested >= 0)
        return requested;
    return rules.trackEnd(track);
}

} // namespace

const Media::File* Controller::addPendingFile(const Object* timeline, const Types::String* path, long long position)
{
    auto* file = new Media::File();
    file->path = path; // the media side copies the text while it takes the file over
    file->isOpening = true;
    pendingFiles.append(file);
    fileEngine->addFile(file, timeline);
    filePositions.insert(file, position);
    return file;
}

void Controller::notify(const FileAddRequest& request)
{
    if (owns(request.timeline))
        addPendingFile(request.timeline, request.path, request.position);
}

void Controller::notify(const ClipAddRequest& request)
{
    if (!owns(request.timeline))
        return;
    const Media::File* file = addPendingFile(request.timeline, request.path, request.position);
    fileTracks.insert(file, { request.track, request.level });
    if (request.select)
        filesToSelect.append(file);
}

void Controller::notify(const FileAddCancelRequest&)
{
    for (const Media::File* file : pendingFiles)
        fileEngine->release(file);
    pendingFiles.clear();
    filePositions.clear();
    fileTracks.clear();
}

void Controller::dropPendingFilesOf(const Object* timeline)
{
    for (const Media::File* file : QList<const Media::File*>(pendingFiles)) {
        if (fileEngine->timelineOf(file) != timeline)
            continue;
        pendingFiles.removeAll(file);
        filePositions.remove(file);
        fileTracks.remove(file);
        filesToSelect.removeAll(file);
    }
}

void Controller::scheduledClipAdd()
{
    if (pendingFiles.isEmpty())
        return;
    for (const Media::File* file : pendingFiles) {
        if (!file->isOpened)
            return;
    }
    const Object* batch = fileEngine->timelineOf(pendingFiles.first());
    if (!owns(batch))
        return;
    std::vector<const Clip*> made;
    QList<const Media::File*> waiting; // files of other timelines go with a later pass
    {
        // The ranges of the clips made for every file are connected in one change of each relation.
        const RangeRelations::Batch connections(*rangeRelations);
        auto chain = timelineChange(batch);
        Object& copy = *chain.value;
        EditRules rules(&copy);
        std::map<TrackType, long long> trackEnd;
        for (const Media::File* file : pendingFiles) {
            if (fileEngine->timelineOf(file) != batch) {
                waiting.append(file);
                continue;
            }
            const Media::File::Track::Video* video = file->videoTracks.empty() ? nullptr : file->videoTracks.front();
            const Media::File::Track::Audio* audio = file->audioTracks.empty() ? nullptr : file->audioTracks.front();
            const bool fixed = fileTracks.contains(file);
            const FixedPlace place = fileTracks.value(file);
            if (fixed && !video && place.track == VideoAudioTrack) {
                LOG(WARNING) << agentName() << ": a file without video cannot go on the video clips' own audio track";
                continue;
            }
            const Types::String name(file->path ? QFileInfo(*file->path).fileName() : QString());
            const long long requested = filePositions.value(file, -1);
            auto makeClip = [&](TrackType type, long long source, bool still, TrackType track, int level,
                                long long start, long long length) {
                auto* clip = new Clip();
                clip->timeline = batch;
                clip->type = type;
                clip->file = file;
                clip->name = &name;
                clip->sourceDuration = source;
                clip->unlimitedDuration = still;
                ClipTiming timing;
                timing.track = track;
                timing.trackLevel = level;
                timing.timestamp = start;
                timing.sourceDuration = timing.duration = length;
                copy.clips[clip] = timing;
                takeClip(batch, clip, timing);
                made.push_back(clip);
                return clip;
            };
            std::vector<Clip*> clips;
            Clip* videoClip = nullptr;
            long long videoStart = 0;
            if (video) {
                const TrackType track = place.track;
                const long long length
                    = !video->isImage ? video->length : (audio ? audio->length : STILL_IMAGE_DURATION);
                // A position inside a clip, or at a clip's start, moves past that clip.
                videoStart = rules.startAfter(track, basePosition(rules, track, trackEnd, requested));
                videoClip = makeClip(VideoTrack, length, video->isImage, track, place.level, videoStart, length);
                trackEnd[track] = videoStart + length;
                clips.push_back(videoClip);
            }
            if (audio) {
                const TrackType track = fixed ? place.track : (videoClip ? VideoAudioTrack : FreeAudioTrack);
                const int level = fixed ? place.level : 0;
                const long long start
                    = track == VideoAudioTrack ? videoStart : basePosition(rules, track, trackEnd, requested);
                // A recording plays at the speed it was spoken at: at its own length.
                Clip* audioClip = makeClip(VideoAudioTrack, audio->length, false, track, level, start, audio->length);
                if (videoClip)
                    rules.link(videoClip, audioClip, 0);
                trackEnd[track] = start + audio->length;
                clips.push_back(audioClip);
            }
            for (Clip* clip : clips)
                rules.handleClipInserted(clip);
            if (!filesToSelect.isEmpty()) {
                auto selection = selectionChange();
                for (Clip* clip : clips) {
                    if (filesToSelect.contains(clip->file))
                        selection.select(clip);
                }
            }
        }
        pendingFiles = waiting;
        for (auto file = filePositions.begin(); file != filePositions.end();)
            file = waiting.contains(file.key()) ? std::next(file) : filePositions.erase(file);
        for (auto file = fileTracks.begin(); file != fileTracks.end();)
            file = waiting.contains(file.key()) ? std::next(file) : fileTracks.erase(file);
        for (const Media::File* file : QList<const Media::File*>(filesToSelect)) {
            if (!waiting.contains(file))
                filesToSelect.removeAll(file);
        }
    }
    dropClipsNotIn(batch, made);
    if (!waiting.isEmpty())
        clipAddScheduler.post();
}

} // namespace Timeline
