// Copy, cut and paste of clips through each timeline's own clipboard.
#include "logic/State/Controller.h"
#include "logic/State/Engine.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <glog/logging.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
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

// Where a paste goes: at the position asked for, except inside the overlap of two video clips, where pasted video
// goes to the start of the later one, without a split.
struct PasteSpot
{
    qint64 at = 0;
    bool inTransition = false;
};

PasteSpot pasteSpot(const Timeline::Object& timeline, const Controller::Timings& copied, qint64 position)
{
    const bool hasVideo = std::any_of(copied.begin(), copied.end(),
        [](const Timeline::ClipTiming& timing) { return timing.track == Timeline::VideoTrack; });
    const std::set<const Timeline::Clip*> covering = timeline.clipsAt(Timeline::VideoTrack, position);
    if (!hasVideo || covering.size() != 2)
        return { position, false };
    long long later = 0;
    for (const Timeline::Clip* clip : covering)
        later = std::max(later, timeline.clips.at(clip).timestamp);
    return { later, true };
}

// The placements of a paste by clipboard id, the links to make between pasted clips, and the end of the pasted
// video block (none when no video is pasted).
struct Pasted
{
    Controller::Timings timings;
    Controller::Links links;
    std::optional<long long> videoEnd;
};

// Video clips follow one another from `at` in their copied order, each overlapping the next by its transition, their
// slaves with them at their offsets. Gives the copied start of the first, the reference of the other tracks.
std::optional<long long> placeVideo(const Clipboard& board, Controller::Timings& work, qint64 at, Pasted& pasted)
{
    QList<qint64> videos;
    for (auto entry = work.begin(); entry != work.end(); ++entry) {
        if (entry.value().track == Timeline::VideoTrack)
            videos << entry.key();
    }
    if (videos.isEmpty())
        return std::nullopt;
    std::stable_sort(
        videos.begin(), videos.end(), [&work](qint64 a, qint64 b) { return work[a].timestamp < work[b].timestamp; });
    const long long ref = work[videos.first()].timestamp;
    std::multimap<qint64, qint64> slavesByMaster; // the copied links by the id of their master
    for (auto link = board.links.begin(); link != board.links.end(); ++link)
        slavesByMaster.emplace(link.value().first, link.key());
    long long cursor = at;
    for (qint64 id : videos) {
        Timeline::ClipTiming video = work.take(id);
        video.timestamp = cursor;
        pasted.timings.insert(id, video);
        pasted.videoEnd = std::max(pasted.videoEnd.value_or(blockEnd(video)), blockEnd(video));
        const auto [first, last] = slavesByMaster.equal_range(id);
        for (auto slave = first; slave != last; ++slave) {
            if (!work.contains(slave->second))
                continue;
            const auto link = board.links.value(slave->second);
            Timeline::ClipTiming timing = work.take(slave->second);
            timing.timestamp = cursor + link.second;
            pasted.timings.insert(slave->second, timing);
            pasted.links.insert(slave->second, link);
        }
        cursor += video.duration - video.transitionDuration;
    }
    return ref;
}

// The clips left in `work` keep their distance to the reference, the earliest of them when there is none yet; those
// of the tracks tied to the video come first.
void placeOthers(const Timeline::Object& timeline, Controller::Timings& work, qint64 at, std::optional<long long> ref,
    Pasted& pasted)
{
    for (const bool tied : { true, false }) {
        QList<qint64> ids;
        for (auto entry = work.begin(); entry != work.end(); ++entry) {
            const Timeline::TrackType track = entry.value().track;
            if (!tied || (track >= Timeline::VideoAudioTrack && track <= Timeline::TitleTrack))
                ids << entry.key();
        }
        if (ids.isEmpty())
            continue;
        if (!ref) {
            ref = work[ids.first()].timestamp;
            for (qint64 id : ids)
                ref = std::min(*ref, work[id].timestamp);
        }
        // A linked sound that would start past the end of the video becomes free.
        const long long videoEnd = tied ? std::max(timeline.trackDuration(timeline.trackTiming(Timeline::VideoTrack)),
                                       pasted.videoEnd.value_or(std::numeric_limits<long long>::min()))
                                        : 0;
        for (qint64 id : ids) {
            Timeline::ClipTiming timing = work.take(id);
            timing.timestamp += at - *ref;
            if (tied && timing.track == Timeline::LinkedAudioTrack && timing.timestamp > videoEnd)
                timing.track = Timeline::FreeAudioTrack;
            pasted.timings.insert(id, timing);
        }
    }
}

Pasted placePasted(const Timeline::Object& timeline, const Clipboard& board, qint64 at)
{
    Controller::Timings work = board.timings;
    Pasted pasted;
    const std::optional<long long> ref = placeVideo(board, work, at, pasted);
    placeOthers(timeline, work, at, ref, pasted);
    return pasted;
}

// Every pasted clip read back from its archive, by clipboard id; none when one does not read back, so that a clipboard
// that does not read back pastes nothing.
QMap<qint64, Timeline::Clip*> readPasted(
    const Clipboard& board, const Controller::Timings& placed, Serialize::ObjectStorage& storage)
{
    const QMap<QString, QByteArray> encoded; // none: the clipboard keeps its pictures as they are
    QMap<qint64, Timeline::Clip*> made;
    for (auto entry = placed.begin(); entry != placed.end(); ++entry) {
        Timeline::Clip* clip
            = ReadBundleAs<Timeline::Clip>(board.clips.value(entry.key()), encoded, storage, &board.pictures);
        if (!clip) {
            LOG(ERROR) << "State::Controller: the clipboard does not read back; nothing is pasted";
            qDeleteAll(made);
            return {};
        }
        made.insert(entry.key(), clip);
    }
    return made;
}

// The media file of a pasted clip: the live copied clip's, else its remembered file; a file that left the project
// comes back as a record of each pasted clip's own. None for a clip without a file, such as a title.
const Media::File* pastedFile(
    const Controller::ClipInfo* info, const Controller::FileInfo* file, Serialize::ObjectStorage& storage)
{
    if (info && info->clip)
        return info->clip->file;
    if (!info || !info->fileId || !file)
        return nullptr;
    return file->file ? file->file : ReadBundleAs<Media::File>(file->archive, file->images, storage);
}

// Puts the pasted clips into `content`, the video clips that start at `at` or later moved behind the pasted video,
// and links the pasted slaves to their masters.
void insertPasted(Timeline::Object& content, const QMap<qint64, Timeline::Clip*>& made, const Pasted& pasted, qint64 at)
{
    if (pasted.videoEnd) {
        const long long shift = std::max<long long>(0, *pasted.videoEnd);
        for (auto& [clip, timing] : content.clips) {
            if (timing.track == Timeline::VideoTrack && timing.timestamp >= at)
                timing.timestamp += shift;
        }
    }
    for (auto entry = made.begin(); entry != made.end(); ++entry)
        content.clips[entry.value()] = pasted.timings.value(entry.key());
    for (auto link = pasted.links.begin(); link != pasted.links.end(); ++link)
        content.addLink(made.value(link.value().first), made.value(link.key()), link.value().second);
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
    const PasteSpot spot = pasteSpot(*timeline, board.timings, position);
    const Pasted pasted = placePasted(*timeline, board, spot.at);

    Serialize::ObjectStorage storage;
    const QMap<qint64, Timeline::Clip*> made = readPasted(board, pasted.timings, storage);
    if (made.isEmpty())
        return;
    for (auto entry = made.begin(); entry != made.end(); ++entry) {
        const ClipInfo* info = clipInfo(entry.key());
        const auto file = info ? fileInfos.find(info->fileId) : fileInfos.end();
        entry.value()->file = pastedFile(info, file == fileInfos.end() ? nullptr : &file->second, storage);
        entry.value()->timeline = timeline;
    }

    if (pasted.videoEnd && !spot.inTransition)
        splitVideoAt(timeline, spot.at);
    insertPasted(*TimelineView::change(timeline).value, made, pasted, spot.at);

    auto selection = SelectionView::selectionChange();
    for (const Timeline::Clip* clip : SelectionView::selection().selected)
        selection.unselect(clip);
    for (const Timeline::Clip* clip : made)
        selection.select(clip);
}

} // namespace State
