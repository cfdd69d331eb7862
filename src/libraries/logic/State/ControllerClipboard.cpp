// Copy, cut and paste of clips through each timeline's own clipboard.
#include "logic/State/Controller.h"
#include "logic/State/Engine.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <set>

namespace State {

namespace {

long long blockEnd(const Timeline::ClipTiming& timing)
{
    return timing.timestamp + timing.duration - timing.transitionDuration;
}

// The clips on the timeline that follow a master, by their master: one walk of the links, where a walk for each master
// copied made a copy of many linked clips quadratic.
std::multimap<const Timeline::Clip*, const Timeline::Clip*> placedSlaves(const Timeline::Object& timeline)
{
    std::multimap<const Timeline::Clip*, const Timeline::Clip*> slaves;
    for (const auto& [slave, link] : timeline.links) {
        if (timeline.clips.count(slave))
            slaves.emplace(link.master, slave);
    }
    return slaves;
}

} // namespace

void Controller::splitVideoAt(const Timeline::Object* timeline, qint64 position)
{
    const std::set<const Timeline::Clip*> covering = timeline->clipsAt(Timeline::VideoTrack, position);
    if (covering.size() != 1)
        return;
    const Timeline::Clip* clip = *covering.begin();
    // The timeline's owner splits the clip, or refuses, before the request returns.
    splitClips(timeline, { { clip, position - timeline->clips.at(clip).timestamp } });
}

void Controller::copy(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    const Clipboard old = found->clipboard;
    Clipboard& board = found->clipboard;
    board.clear();

    std::set<const Timeline::Clip*> chosen;
    QList<QPair<const Timeline::Clip*, QPair<const Timeline::Clip*, qint64>>> slaveLinks;
    const std::multimap<const Timeline::Clip*, const Timeline::Clip*> slavesByMaster = placedSlaves(*timeline);
    const std::set<const Timeline::Clip*> selected = SelectionView::selection().selected;
    for (const Timeline::Clip* clip : selected) {
        const auto placement = timeline->clips.find(clip);
        // A clip of another timeline is not ours to copy; a video clip's own audio comes only with its video.
        if (placement == timeline->clips.end() || placement->second.track == Timeline::VideoAudioTrack)
            continue;
        const auto [first, last] = slavesByMaster.equal_range(clip);
        for (auto slave = first; slave != last; ++slave) {
            chosen.insert(slave->second);
            slaveLinks.append({ slave->second, { clip, timeline->links.at(slave->second).offset } });
        }
        chosen.insert(clip);
    }
    for (const Timeline::Clip* clip : chosen) {
        if (clip->file && !fileInfoByFile.count(clip->file))
            rememberFile(clip->file);
        if (!clipInfoByClip.count(clip))
            rememberClip(clip);
        const qint64 id = clipId(clip);
        Timeline::Clip detached(*clip);
        detached.timeline = nullptr;
        detached.file = nullptr;
        QByteArray archive;
        QMap<QString, QByteArray> encoded; // stays empty: the pictures are kept as they are
        WriteBundle(archive, encoded, &detached, &board.pictures);
        board.clips.insert(id, archive);
        board.timings.insert(id, timeline->clips.at(clip));
        retainClip(id);
    }
    for (const auto& [slave, link] : slaveLinks)
        board.links.insert(clipId(slave), qMakePair(clipId(link.first), link.second));
    // References of the new content are taken first, so a clip copied twice keeps its record.
    FileSweep sweep(*this);
    for (qint64 id : old.clips.keys())
        releaseClip(id);
    updateState(timeline);
}

void Controller::cut(const Timeline::Object* timeline)
{
    copy(timeline);
    const Engine* found = engine(timeline);
    if (!found || found->clipboard.clips.isEmpty())
        return;
    auto chain = TimelineView::change(timeline);
    for (qint64 id : found->clipboard.clips.keys()) {
        if (const ClipInfo* info = clipInfo(id); info && info->clip)
            chain.value->clips.erase(info->clip);
    }
}

void Controller::paste(const Timeline::Object* timeline, qint64 position)
{
    const Engine* found = engine(timeline);
    if (!found || found->clipboard.clips.isEmpty())
        return;
    const Clipboard board = found->clipboard;
    qint64 at = position;
    Timings work = board.timings;
    Timings placed;
    Links newLinks;
    bool hasRef = false;
    qint64 ref = 0;

    bool hasVideo = false;
    for (const auto& timing : work)
        hasVideo = hasVideo || timing.track == Timeline::VideoTrack;
    // Inside the overlap of two video clips the paste goes to the start of the later one, without a split.
    const std::set<const Timeline::Clip*> covering = timeline->clipsAt(Timeline::VideoTrack, at);
    const bool inTransition = hasVideo && covering.size() == 2;
    if (inTransition) {
        at = 0;
        for (const Timeline::Clip* clip : covering)
            at = std::max(at, static_cast<qint64>(timeline->clips.at(clip).timestamp));
    }

    // Video clips follow one another from the paste position in their copied order, their slaves with them.
    QList<qint64> videos;
    for (auto entry = work.begin(); entry != work.end(); ++entry) {
        if (entry.value().track == Timeline::VideoTrack)
            videos << entry.key();
    }
    std::stable_sort(
        videos.begin(), videos.end(), [&work](qint64 a, qint64 b) { return work[a].timestamp < work[b].timestamp; });
    std::multimap<qint64, qint64> slavesByMaster; // the copied links by the id of their master
    for (auto link = board.links.begin(); link != board.links.end(); ++link)
        slavesByMaster.emplace(link.value().first, link.key());
    qint64 cursor = at;
    qint64 videoBlockEnd = 0;
    bool placedVideo = false;
    for (qint64 id : videos) {
        if (!hasRef) {
            ref = work[id].timestamp;
            hasRef = true;
        }
        Timeline::ClipTiming timing = work.take(id);
        timing.timestamp = cursor;
        placed.insert(id, timing);
        videoBlockEnd = placedVideo ? std::max(videoBlockEnd, blockEnd(timing)) : blockEnd(timing);
        placedVideo = true;
        const auto [first, last] = slavesByMaster.equal_range(id);
        for (auto slave = first; slave != last; ++slave) {
            const qint64 slaveId = slave->second;
            if (!work.contains(slaveId))
                continue;
            const auto link = board.links.value(slaveId);
            Timeline::ClipTiming timing = work.take(slaveId);
            timing.timestamp = cursor + link.second;
            placed.insert(slaveId, timing);
            newLinks.insert(slaveId, link);
        }
        cursor += timing.duration - timing.transitionDuration;
    }

    // Clips of the tracks tied to the video keep their distance to the reference.
    QList<qint64> tied;
    for (auto entry = work.begin(); entry != work.end(); ++entry) {
        if (entry.value().track >= Timeline::VideoAudioTrack && entry.value().track <= Timeline::TitleTrack)
            tied << entry.key();
    }
    if (!tied.isEmpty()) {
        if (!hasRef) {
            ref = work[tied.first()].timestamp;
            for (qint64 id : tied)
                ref = std::min(ref, static_cast<qint64>(work[id].timestamp));
            hasRef = true;
        }
        qint64 videoEnd = timeline->trackDuration(timeline->trackTiming(Timeline::VideoTrack));
        if (placedVideo)
            videoEnd = std::max(videoEnd, videoBlockEnd);
        for (qint64 id : tied) {
            Timeline::ClipTiming timing = work.take(id);
            timing.timestamp += at - ref;
            if (timing.track == Timeline::LinkedAudioTrack && timing.timestamp > videoEnd)
                timing.track = Timeline::FreeAudioTrack;
            placed.insert(id, timing);
        }
    }
    if (!work.isEmpty()) {
        if (!hasRef) {
            ref = work.first().timestamp;
            for (const auto& timing : work)
                ref = std::min(ref, static_cast<qint64>(timing.timestamp));
        }
        for (auto entry = work.begin(); entry != work.end(); ++entry) {
            Timeline::ClipTiming timing = entry.value();
            timing.timestamp += at - ref;
            placed.insert(entry.key(), timing);
        }
        work.clear();
    }

    // Every clip reads back before anything changes: a clipboard that does not read back pastes nothing.
    Serialize::ObjectStorage storage;
    const QMap<QString, QByteArray> encoded; // none: the clipboard keeps its pictures as they are
    QMap<qint64, Timeline::Clip*> made;
    for (auto entry = placed.begin(); entry != placed.end(); ++entry) {
        Timeline::Clip* clip
            = ReadBundleAs<Timeline::Clip>(board.clips.value(entry.key()), encoded, storage, &board.pictures);
        if (!clip) {
            LOG(ERROR) << "State::Controller: the clipboard does not read back; nothing is pasted";
            for (Timeline::Clip* done : made)
                delete done;
            return;
        }
        made.insert(entry.key(), clip);
    }
    for (auto entry = made.begin(); entry != made.end(); ++entry) {
        Timeline::Clip* clip = entry.value();
        clip->timeline = timeline;
        const ClipInfo* info = clipInfo(entry.key());
        if (info && info->clip) {
            clip->file = info->clip->file;
        } else if (info && info->fileId) {
            const auto file = fileInfos.find(info->fileId);
            if (file != fileInfos.end()) {
                // A file that left the project comes back as a record of each pasted clip's own.
                clip->file = file->second.file
                    ? file->second.file
                    : ReadBundleAs<Media::File>(file->second.archive, file->second.images, storage);
            }
        }
    }

    if (placedVideo && !inTransition)
        splitVideoAt(timeline, at);

    {
        auto chain = TimelineView::change(timeline);
        Timeline::Object& content = *chain.value;
        if (placedVideo) {
            const qint64 shift = std::max<qint64>(0, videoBlockEnd);
            for (auto& [clip, timing] : content.clips) {
                if (timing.track == Timeline::VideoTrack && timing.timestamp >= at)
                    timing.timestamp += shift;
            }
        }
        for (auto entry = made.begin(); entry != made.end(); ++entry)
            content.clips[entry.value()] = placed.value(entry.key());
        for (auto link = newLinks.begin(); link != newLinks.end(); ++link)
            content.addLink(made.value(link.value().first), made.value(link.key()), link.value().second);
    }
    if (!made.isEmpty()) {
        auto selection = SelectionView::selectionChange();
        for (const Timeline::Clip* clip : SelectionView::selection().selected)
            selection.unselect(clip);
        for (const Timeline::Clip* clip : made)
            selection.select(clip);
    }
}

} // namespace State
